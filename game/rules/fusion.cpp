/*
 * Turns the ticked ids into roster creatures, prices them and carries out the transfer. fuse takes
 * its amounts and its list of consumed ids from fusePreview, so what is shown and what is booked
 * come from one calculation. Nothing is written until the preview has something to consume and the
 * gold covers the price; then gold, receiver and roster change together.
 */
#include "game/rules/fusion.h"

#include <algorithm>

#include "game/rules/rule_helper.h"

namespace rules {

std::string removeFromSelection(const std::string& selection, const std::string& id) {
  const std::string token = id + "_";
  std::string out = selection;
  // The search resumes at the same position because the erase has moved the rest of the text down
  // to it.
  for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at))
    out.erase(at, token.size());
  return out;
}

std::vector<std::string> selectionIds(const std::string& selection) {
  std::vector<std::string> ids;
  size_t start = 0;
  for (size_t end = selection.find('_'); end != std::string::npos;
       start = end + 1, end = selection.find('_', start))
    if (end > start) ids.push_back(selection.substr(start, end - start));
  // A last id without its "_" still counts.
  if (start < selection.size()) ids.push_back(selection.substr(start));
  return ids;
}

float fuseMultiplier(const GameData& data, int fuseLevel) {
  const BuildingBaseData* row = data.building(buildingrow::kFuse + std::clamp(fuseLevel, 0, 10));
  return row ? row->value : 1.0f;
}

int fuseGridColumns(int n) {
  if (n <= 0) return 0;
  return n / 2 + (n % 2 ? 2 : 0);
}

namespace {

int scaled(long long total, float multiplier) {
  // The product is rounded to float before the fraction is cut, and this can change the result: 10
  // x 1.4 gives 14 here, while the same float multiplier in double gives 13.9999998 and would be
  // cut to 13.
  const float v = static_cast<float>(total) * multiplier;
  return RuleHelper::saturatingInt(static_cast<double>(v));
}

const OwnedCreature* findId(const CreatureRoster& roster, const std::string& id) {
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster.at(i)->id == id) return roster.at(i);
  return nullptr;
}

}  // namespace

FusePreview fusePreview(const GameData& data, const CreatureRoster& roster,
                        const std::string& selection, const OwnedCreature* receiver,
                        float multiplier) {
  FusePreview p;
  std::vector<std::string> seen;
  for (const std::string& id : selectionIds(selection)) {
    if (receiver && id == receiver->id) continue;  // a creature never consumes itself
    // An id ticked twice counts once; otherwise its exp and price would double for a creature that
    // can leave only once.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    const OwnedCreature* c = findId(roster, id);
    if (!c || c->location != 0) continue;  // gone, or a team member: never consumed
    seen.push_back(id);
    p.consumed.push_back(id);
    p.expTotal += RuleHelper::getEvolutionEx(data, c->category, c->level);
    p.goldTotal += RuleHelper::getEvolutionGold(data, c->category, c->level);
  }
  // The multiplier goes on the sum, not on each creature, so a fraction is lost only once: two
  // creatures of 5 exp at 1.5 give 15, not 7 + 7.
  p.exp = scaled(p.expTotal, multiplier);
  p.gold = scaled(p.goldTotal, multiplier);
  if (receiver) {
    p.beforeLevel = receiver->level;
    // Added in 64 bits and capped before the cast to int, so a large gain cannot overflow.
    const long long ex = std::min<long long>(static_cast<long long>(receiver->ex) + p.exp,
                                             CreatureLimits::kMaxExperience);
    // With nothing consumed the stored level is shown as it is, not worked out again from the exp.
    p.afterLevel = p.consumed.empty() ? receiver->level
                                      : RuleHelper::getCreatureLevel(data, receiver->category,
                                                                     static_cast<int>(ex));
  }
  return p;
}

FuseOutcome fuse(const GameData& data, CreatureRoster& roster, int& gold,
                 const std::string& selection, const std::string& receiverId, float multiplier) {
  FuseOutcome out;
  OwnedCreature* receiver = nullptr;
  for (size_t i = 0; i < roster.size() && !receiver; ++i)
    if (roster.at(i)->id == receiverId) receiver = roster.at(i);
  // Both early returns leave the result at its default, kNothing.
  if (!receiver) return out;
  out.preview = fusePreview(data, roster, selection, receiver, multiplier);
  if (out.preview.consumed.empty()) return out;
  if (gold < out.preview.gold) {
    out.result = FuseResult::kNoGold;
    return out;
  }
  gold -= out.preview.gold;
  // The same sum and cap as in fusePreview, so the level set next agrees with the afterLevel
  // shown. The exp must be stored first because the level is read from it.
  receiver->ex = static_cast<int>(std::min<long long>(
      static_cast<long long>(receiver->ex) + out.preview.exp, CreatureLimits::kMaxExperience));
  receiver->level = RuleHelper::getCreatureLevel(data, receiver->category, receiver->ex);
  auto& items = roster.items();
  // Runs backwards so that an erase shifts only entries already visited; forwards, the entry after
  // each erased one would be skipped.
  for (size_t i = items.size(); i-- > 0;) {
    const std::string id = items[i]->id;
    if (std::find(out.preview.consumed.begin(), out.preview.consumed.end(), id) ==
        out.preview.consumed.end())
      continue;
    out.removed.push_back(id);
    items.erase(items.begin() + static_cast<long>(i));
  }
  out.result = FuseResult::kDone;
  return out;
}

}  // namespace rules

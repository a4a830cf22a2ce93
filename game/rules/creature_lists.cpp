/*
 * Works out what the creature grid, the cards and the team display, and applies team changes to
 * the roster it is given. A creature's location holds its team state: 0 is outside the team and
 * other values name a slot, so the leadership sum, placing, removing and moving all work on that
 * one field. Placing asks RuleHelper about the cost before it writes anything, while the plain
 * location setters check no cost at all.
 */
#include "game/rules/creature_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/rules/rule_helper.h"

namespace rules {

int gridColumns(int creatures) {
  const int n = std::max(creatures, 0);
  // Four creatures give 3 columns, so six positions hold the remove tile and all four; a count of
  // 0 still gives one column.
  return n / 2 + 1 + n % 2;
}

GridTile gridTile(int column, int cell, int creatures, bool removeMode) {
  if (column < 0 || cell < 0 || cell > 1) return {};
  // Computed in 64 bits so that doubling a huge column cannot overflow before the range check
  // below.
  const int64_t p = int64_t{column} * 2 + cell;
  if (removeMode && p == 0) return {GridTile::Kind::kRemove, -1};
  // Column 1, cell 0 is position 2: it shows creature 1 in remove mode and creature 2 otherwise.
  const int64_t index = removeMode ? p - 1 : p;
  if (index >= creatures) return {};
  return {GridTile::Kind::kCreature, static_cast<int>(index)};
}

bool isRemoveMode(const std::string& selectStage, const std::string& currentId) {
  return selectStage == "TeamMenu" && currentId != kEmptySlotId;
}

bool isDragStep(float dx, float dy) {
  // Each axis is tested alone and strictly: a step of exactly 5 is still a click, and so is (4,
  // 4).
  return std::fabs(dx) > kClickStep || std::fabs(dy) > kClickStep;
}

int unspentPoints(const OwnedCreature& c) {
  // Level 10 with 3, 2 and 1 points spent leaves 4. The result is negative when more was spent
  // than the level gives, which shows no marker.
  const int64_t left = int64_t{c.level} - c.addDamage - c.addHp - c.addSpeed;
  return static_cast<int>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

bool showsGrowthMarker(const OwnedCreature& c) { return unspentPoints(c) > 0; }

int cardCost(const CreatureBaseData& species) { return species.cost < 1 ? 3 : species.cost; }

CardFigures cardFigures(const CreatureBaseData& s, const OwnedCreature& c) {
  const float level = static_cast<float>(c.level);
  // Growth is multiplied by the full level, so a level 1 creature already has one step of it.
  // Fractions stay in the sum and are dropped only after the spent points are added.
  const float attack =
      static_cast<float>(s.attack) + level * s.attackGrowth + static_cast<float>(c.addDamage);
  const float stamina =
      static_cast<float>(s.stamina) + level * s.staminaGrowth + static_cast<float>(c.addHp);
  const float speed =
      static_cast<float>(s.speed) + level * s.speedGrowth + static_cast<float>(c.addSpeed);
  CardFigures out;
  out.attack = RuleHelper::saturatingInt(attack);
  // Stamina becomes an integer before the hp conversion, so its fraction never enters the hp
  // figure.
  out.hp = RuleHelper::coventHp(RuleHelper::saturatingInt(stamina));
  out.speed = RuleHelper::floatToString(RuleHelper::coventSpeed(speed));
  return out;
}

int experiencePercent(const GameData& data, const OwnedCreature& c) {
  const CreatureBaseData* s = data.creature(c.category);
  if (s && c.level >= s->maxLevel) return 100;
  const LevelProgress p = RuleHelper::creatureLevelProgress(data, c.category, c.ex);
  // Also keeps the division below from dividing by zero.
  if (p.nextLevelNeedEx <= 0) return 100;
  const double share = static_cast<double>(p.currentEx) / p.nextLevelNeedEx * 100;
  return static_cast<int>(std::clamp(share, 0.0, 100.0));
}

// Location 0 comes out as slot 4 too, so rule out creatures outside the team before calling this.
int teamSlot(int location) { return location >= 1 && location <= 3 ? location : 4; }

int leadershipSum(const GameData& data, const CreatureRoster& roster) {
  // Summed in 64 bits and clamped once at the end, so a large intermediate sum cannot wrap.
  int64_t sum = 0;
  for (const auto& c : roster) {
    if (c->location == 0) continue;
    if (const CreatureBaseData* s = data.creature(c->category)) sum += s->cost;
  }
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string leadershipText(int sum, int userCost, int userLevel) {
  return std::to_string(sum) + "/" + std::to_string(int64_t{userCost} + userLevel);
}

Placement placeInSlot(const GameData& data, CreatureRoster& roster, int userLevel,
                      const OwnedCreature& current, const std::string& chosenId) {
  if (current.id == chosenId) return Placement::kUnchanged;
  eng::RefPtr<OwnedCreature> chosen = RuleHelper::getCreatureFromId(roster, chosenId);
  if (!chosen) return Placement::kUnchanged;
  const bool empty = current.id == kEmptySlotId;
  // An empty slot or an unknown species frees no cost: `was` stays null and counts as 0 in the
  // check.
  const CreatureBaseData* was = empty ? nullptr : data.creature(current.category);
  const CreatureBaseData* now = data.creature(chosen->category);
  // One check before any change: the walk's second check sees the chosen creature already in
  // the team, which always passes, so checking once decides the same.
  if (!RuleHelper::checkCost(data, roster, userLevel, was ? was->cost : 0, now ? now->cost : 0,
                             chosenId))
    return Placement::kRefused;
  // `current` may be an entry of this roster: read it before anything changes.
  const int slot = current.location;
  const std::string currentId = current.id;
  // This is no swap: a chosen creature moved from slot 2 into slot 1 leaves slot 2 empty, and the
  // one it replaces goes to 0.
  for (const auto& c : roster) {
    if (c->id == chosenId) {
      c->location = slot;
    } else if (!empty && c->id == currentId) {
      c->location = 0;
    }
  }
  return Placement::kPlaced;
}

bool removeFromTeam(CreatureRoster& roster, const std::string& id) {
  return setLocation(roster, id, 0);
}

bool setLocation(CreatureRoster& roster, const std::string& id, int location) {
  bool found = false;
  // Runs to the end instead of stopping at the first match, so entries sharing an id all get the
  // same location.
  for (const auto& c : roster) {
    if (c->id != id) continue;
    c->location = location;
    found = true;
  }
  return found;
}

bool setLocations(CreatureRoster& roster, const std::string& idA, int locationA,
                  const std::string& idB, int locationB) {
  // Both ids are looked up before the first write; otherwise a missing second id would leave half
  // a swap behind.
  if (!RuleHelper::getCreatureFromId(roster, idA) || !RuleHelper::getCreatureFromId(roster, idB))
    return false;
  setLocation(roster, idA, locationA);
  setLocation(roster, idB, locationB);
  return true;
}

Drop dropTarget(const TeamBeds& beds, int dragged, eng::Vec2 touch) {
  // Occupied cards are tried before empty beds, so a card wins where the two areas overlap. Slots
  // count from 1, the arrays from 0.
  for (int s = 1; s <= kTeamSlots; ++s) {
    if (s != dragged && beds.occupied[s - 1] && beds.cardAreas[s - 1].contains(touch))
      return {Drop::Kind::kSwap, s};
  }
  for (int s = 1; s <= kTeamSlots; ++s) {
    if (s != dragged && !beds.occupied[s - 1] && beds.bedAreas[s - 1].contains(touch))
      return {Drop::Kind::kMove, s};
  }
  return {};
}

OwnedCreature* addStarter(const GameData& data, UserProfile& profile, int species) {
  OwnedCreature* c = RuleHelper::getNewCreature(data, &profile, species);
  if (!c) return nullptr;
  c->ex = RuleHelper::getCreatureExFromLevel(kStarterLevel);
  // The level is read back from the exp just set, so the two agree under the species' own table;
  // the exp has to be set first.
  c->level = RuleHelper::getCreatureLevel(data, species, c->ex);
  c->location = 0;
  c->addDamage = c->addHp = c->addSpeed = 0;
  return c;
}

}  // namespace rules

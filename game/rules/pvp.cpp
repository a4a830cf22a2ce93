/*
 * Settles fights with an Elo-like formula, pays the ranking reward, sells challenges and picks the
 * fighting team out of a stored roster. The functions keep no state: they return new values, and
 * the caller has to store them. Point, reward and collected totals pass through one truncating
 * helper that holds them to the int range.
 */
#include "game/rules/pvp.h"

#include <cmath>
#include <cstdint>

namespace rules::pvp {

namespace {

int truncated(double v) {
  // The negated comparison is also true for NaN, which therefore ends here instead of reaching the
  // cast, where it would be undefined.
  if (!(v > INT32_MIN)) return INT32_MIN;
  if (!(v < INT32_MAX)) return INT32_MAX;
  return static_cast<int>(v);
}

int countOf(const std::string& text, const std::string& token) {
  int n = 0;
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) ++n;
  return n;
}

}  // namespace

Reward rankReward(int rank) {
  if (rank < 1) return {0, 0};
  if (rank == 1) return {100, 15000};
  if (rank == 2) return {70, 8000};
  if (rank == 3) return {50, 5000};
  if (rank <= 10) return {35, 3000};
  const double root = std::sqrt(static_cast<double>(rank));
  // Falls with the square root of the rank toward a floor of 5 energy and 500 gold: rank 16 has
  // root 4 and earns 25 energy and 2250 gold.
  return {truncated(100 / root * 0.8 + 5), truncated(100 / root * 70 + 500)};
}

double expectedScore(int ownPoint, int opponentPoint) {
  // Whole-number division, so any gap under 400 gives q = 0 and E = 0.5: 1000 against 1399 becomes
  // 1015 on a win and 985 on a loss. Against 1400, q is 1 and E is 1/11, giving 1027 or 997. The
  // subtraction is 64-bit so that extreme points cannot overflow.
  const int64_t q = (static_cast<int64_t>(opponentPoint) - ownPoint) / 400;
  return 1.0 / (1.0 + std::pow(10.0, static_cast<double>(q)));
}

int lossPoint(int ownPoint, int opponentPoint) {
  return truncated(ownPoint - kStake * expectedScore(ownPoint, opponentPoint));
}

int winPoint(int ownPoint, int opponentPoint) {
  return truncated(ownPoint + kStake * (1 - expectedScore(ownPoint, opponentPoint)));
}

int rankAfter(int countAtOrAbove, bool victory) {
  if (countAtOrAbove < 0) countAtOrAbove = 0;
  if (victory && countAtOrAbove < INT32_MAX) return countAtOrAbove + 1;
  return countAtOrAbove;
}

bool rewardCollectedToday(const std::string& levelTimes) {
  // "split at the token gives more than one piece": the token is in the log.
  return countOf(levelTimes, kRewardToken) > 0;
}

Collect collectReward(int rank, int energy, int gold, const std::string& levelTimes) {
  Collect c;
  // Copied in before the checks, so each refusal below hands the inputs back unchanged.
  c.energy = energy;
  c.gold = gold;
  c.levelTimes = levelTimes;
  if (rewardCollectedToday(levelTimes)) {
    c.result = Collect::Result::kAlreadyCollected;
    return c;
  }
  if (energy == kEnergyFull) {
    c.result = Collect::Result::kEnergyFull;
    return c;
  }
  if (rank < 1) {
    c.result = Collect::Result::kNotRanked;
    return c;
  }
  const Reward r = rankReward(rank);
  c.result = Collect::Result::kDone;
  // Added in double, so the sum cannot overflow before it is held to the int range.
  c.energy = truncated(static_cast<double>(energy) + r.energy);
  c.gold = truncated(static_cast<double>(gold) + r.gold);
  // This token is what rewardCollectedToday looks for, so the day's reward stays closed only if
  // the caller keeps the returned log.
  c.levelTimes = levelTimes + "_" + kRewardToken + "_";
  return c;
}

Purchase buyChallenges(int challenges, int cash) {
  Purchase p;
  p.cash = cash;
  p.challenges = challenges;
  // Checked before the cash, so a full player without diamonds gets kFull. The limit applies to
  // the count before buying: 19 challenges become 22.
  if (challenges >= kChallengesPerDay) {
    p.result = Purchase::Result::kFull;
    return p;
  }
  if (cash <= 0) {
    p.result = Purchase::Result::kNoCash;
    return p;
  }
  p.result = Purchase::Result::kDone;
  p.cash = cash - 1;
  p.challenges = challenges + kChallengesBought;
  return p;
}

// The pointers still belong to the roster and are valid only while it keeps those creatures.
std::vector<const OwnedCreature*> teamOf(const CreatureRoster* roster, int speciesCount) {
  std::vector<const OwnedCreature*> team;
  if (!roster) return team;
  // Indexed directly by slot 1 to 4; entry 0 stays unused. The range check in the loop must come
  // before any access.
  bool taken[5] = {false, false, false, false, false};
  for (const auto& c : roster->items()) {
    if (!c || c->location < 1 || c->location > 4) continue;
    if (c->category < 0 || c->category >= speciesCount) continue;
    if (taken[c->location]) continue;
    // Marked only after every check has passed, so an unknown species in slot 2 does not block a
    // later valid creature there.
    taken[c->location] = true;
    team.push_back(c.get());
  }
  return team;
}

std::vector<battle::CreatureSpec> opponentSpecs(const CreatureRoster* roster, int speciesCount) {
  std::vector<battle::CreatureSpec> specs;
  for (const OwnedCreature* c : teamOf(roster, speciesCount)) {
    battle::CreatureSpec s;
    s.slot = c->location;
    s.category = c->category;
    s.level = c->level;
    s.addDamage = c->addDamage;
    s.addHp = c->addHp;
    s.addSpeed = c->addSpeed;
    specs.push_back(s);
  }
  return specs;
}

// A null roster gives an empty one, and null entries are dropped.
eng::RefPtr<CreatureRoster> copyRoster(const CreatureRoster* roster) {
  auto out = eng::make<CreatureRoster>();
  if (!roster) return out;
  for (const auto& c : roster->items()) {
    if (!c) continue;
    // Copied field by field, so a field added to OwnedCreature is lost here until it gets its own
    // line.
    auto copy = eng::make<OwnedCreature>();
    copy->id = c->id;
    copy->category = c->category;
    copy->level = c->level;
    copy->location = c->location;
    copy->addDamage = c->addDamage;
    copy->addHp = c->addHp;
    copy->addSpeed = c->addSpeed;
    copy->ex = c->ex;
    copy->cost = c->cost;
    out->push_back(copy);
  }
  return out;
}

eng::RefPtr<CreatureRoster> teamMembers(const CreatureRoster* roster) {
  // Filtering a copy keeps the result independent: later changes to the player's creatures do not
  // reach the stored team.
  auto all = copyRoster(roster);
  auto out = eng::make<CreatureRoster>();
  for (const auto& c : all->items())
    if (c->location != 0) out->push_back(c);
  return out;
}

}  // namespace rules::pvp

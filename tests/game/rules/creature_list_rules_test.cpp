// The creature grid's columns and tiles, click versus drag, the growth marker, the card's
// figures, team placement under the leadership limit, moving between slots and the starter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/creature_lists.h"
#include "game/rules/rule_helper.h"

namespace {

using Kind = rules::GridTile::Kind;

// Species i costs kCosts[i]; species 3 has maximum level 10.
constexpr int kCosts[] = {10, 10, 5, 20, 0};

// A species number is its position in kCosts, so the order of the pushes matters. Each call builds
// fresh records, so a test may change costs or levels without touching another test's data.
GameData tables() {
  GameData d;
  d.creatures = eng::make<eng::RefArray<CreatureBaseData>>();
  for (int cost : kCosts) {
    auto s = eng::make<CreatureBaseData>();
    s->cost = cost;
    s->maxLevel = 60;
    d.creatures->push_back(s);
  }
  d.creatures->at(3)->maxLevel = 10;
  return d;
}

eng::RefPtr<OwnedCreature> creature(const std::string& id, int species, int slot) {
  auto c = eng::make<OwnedCreature>();
  c->id = id;
  c->category = species;
  c->location = slot;
  return c;
}

// One character for each tile as long as the index stays below 10; a longer roster would make the
// strings ambiguous, so the table below stops at five creatures.
std::string tileText(const rules::GridTile& t) {
  if (t.kind == Kind::kRemove) return "R";
  if (t.kind == Kind::kCreature) return std::to_string(t.creature);
  return "-";
}

// Column by column, top then bottom: "R0 12 --".
std::string grid(int n, bool removeMode) {
  std::string out;
  for (int col = 0; col < rules::gridColumns(n); ++col) {
    if (!out.empty()) out += ' ';
    out += tileText(rules::gridTile(col, 0, n, removeMode)) +
           tileText(rules::gridTile(col, 1, n, removeMode));
  }
  return out;
}

// There is one column more than the creatures fill in pairs: 5 creatures need 3 columns and get 4.
// The spare column is what gives the remove tile room on an even roster: with 4 creatures, R and 0
// to 3 make five tiles, which still fit in 3 columns.
TEST(CreatureGrid, ColumnsAndTilesWithAndWithoutTheRemoveTile) {
  struct Case {
    int creatures;
    int columns;
    const char* plain;
    const char* removing;
  };
  const Case cases[] = {
      {0, 1, "--", "R-"},
      {1, 2, "0- --", "R0 --"},
      {3, 3, "01 2- --", "R0 12 --"},
      {4, 3, "01 23 --", "R0 12 3-"},
      {5, 4, "01 23 4- --", "R0 12 34 --"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creatures);
    EXPECT_EQ(rules::gridColumns(c.creatures), c.columns);
    EXPECT_EQ(grid(c.creatures, false), c.plain);
    EXPECT_EQ(grid(c.creatures, true), c.removing);
  }
}

// Walks every column and both cells for each size and counts what appears, so a creature that is
// skipped or drawn twice after the remove tile shifts the indexes is caught.
TEST(CreatureGrid, EveryCreatureShowsOnceWhateverTheRosterSize) {
  for (int n = 0; n <= 41; ++n) {
    for (bool removing : {false, true}) {
      std::vector<int> seen(static_cast<size_t>(n), 0);
      int removes = 0;
      for (int col = 0; col < rules::gridColumns(n); ++col)
        for (int cell = 0; cell < 2; ++cell) {
          const rules::GridTile t = rules::gridTile(col, cell, n, removing);
          if (t.kind == Kind::kRemove) ++removes;
          // at() throws for an index outside the roster, negative ones included, so a tile naming
          // a creature that does not exist fails the test.
          if (t.kind == Kind::kCreature) ++seen.at(static_cast<size_t>(t.creature));
        }
      EXPECT_EQ(removes, removing ? 1 : 0) << n;
      for (int i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << n << " " << i;
    }
  }
  // Cells outside the grid answer kNone: a column before the first, and a third row.
  EXPECT_EQ(rules::gridTile(-1, 0, 5, false).kind, Kind::kNone);
  EXPECT_EQ(rules::gridTile(0, 2, 5, false).kind, Kind::kNone);
}

TEST(CreatureGrid, RemoveModeOnlyForAFilledTeamSlot) {
  EXPECT_TRUE(rules::isRemoveMode("TeamMenu", "creature3"));
  EXPECT_FALSE(rules::isRemoveMode("TeamMenu", "NULL"));
  EXPECT_FALSE(rules::isRemoveMode("FeedMenu", "creature3"));
  EXPECT_FALSE(rules::isRemoveMode("FuseMenu", "creature3"));
}

TEST(CreatureGrid, AMoveStepOfMoreThanFivePointsMakesADrag) {
  struct Case {
    float dx, dy;
    bool drag;
  };
  const Case cases[] = {{0, 0, false},     {5, 0, false},     {0, 5, false},
                        {-5, -5, false},   {5.01f, 0, true},  {0, 5.01f, true},
                        {-5.01f, 0, true}, {0, -5.01f, true}, {30, 2, true}};
  for (const Case& c : cases)
    EXPECT_EQ(rules::isDragStep(c.dx, c.dy), c.drag) << c.dx << "," << c.dy;
}

// A creature has one growth point per level, less those spent: level 10 with 4 + 3 + 2 spent
// leaves 1. Overspending gives a negative count, 5 - 6 = -1, and the marker must stay off there as
// it does at zero.
TEST(CreatureGrid, TheMarkerBlinksWhileGrowthPointsAreLeft) {
  struct Case {
    int level, damage, hp, speed;
    int left;
    bool marker;
  };
  const Case cases[] = {{10, 4, 3, 3, 0, false},
                        {10, 4, 3, 2, 1, true},
                        {1, 0, 0, 0, 1, true},
                        {5, 6, 0, 0, -1, false}};
  for (const Case& c : cases) {
    OwnedCreature x;
    x.level = c.level;
    x.addDamage = c.damage;
    x.addHp = c.hp;
    x.addSpeed = c.speed;
    EXPECT_EQ(rules::unspentPoints(x), c.left) << c.level;
    EXPECT_EQ(rules::showsGrowthMarker(x), c.marker) << c.level;
  }
}

TEST(CreatureCard, FiguresFromBaseGrowthAndSpentPoints) {
  CreatureBaseData s;
  s.attack = 10;
  s.attackGrowth = 1.5f;
  s.stamina = 20;
  s.staminaGrowth = 2;
  s.speed = 100;
  s.speedGrowth = 0;
  OwnedCreature c;
  c.level = 3;
  c.addDamage = 2;
  c.addHp = 1;
  const rules::CardFigures f = rules::cardFigures(s, c);
  EXPECT_EQ(f.attack, 16);  // 10 + 4.5 + 2, truncated
  EXPECT_EQ(f.hp, 270);     // (20 + 6 + 1) x 10
  EXPECT_EQ(f.speed, "1.50");
  // A cost of 0 is shown as 3; a cost of 7 is shown as it stands.
  s.cost = 0;
  EXPECT_EQ(rules::cardCost(s), 3);
  s.cost = 7;
  EXPECT_EQ(rules::cardCost(s), 7);
}

TEST(CreatureCard, TheExpBarIsFullAtTheMaximumLevelWhateverTheExp) {
  const GameData d = tables();
  OwnedCreature c;
  c.category = 3;  // maximum level 10
  c.level = 10;
  c.ex = 0;
  EXPECT_EQ(rules::experiencePercent(d, c), 100);
  c.category = 0;
  c.level = 1;
  // The expected figure takes its divisor from the level table, so this check follows the table
  // when it changes. The percentage is a whole number, rounded down.
  const LevelProgress p = RuleHelper::creatureLevelProgress(d, 0, 20);
  c.ex = 20;
  EXPECT_EQ(rules::experiencePercent(d, c), 20 * 100 / p.nextLevelNeedEx);
  EXPECT_LT(rules::experiencePercent(d, c), 100);
}

// GoogleTest builds a new fixture for each test, so placements made in one test never reach the
// next. Within a test they add up, and later expectations start from the slots left by earlier
// calls.
class TeamPlacement : public ::testing::Test {
 protected:
  // a (slot 1, cost 10), b (slot 2, cost 10), c (cost 5), d (cost 20); limit 26 at level 1.
  void SetUp() override {
    roster = eng::make<CreatureRoster>();
    for (auto& x :
         {creature("a", 0, 1), creature("b", 1, 2), creature("c", 2, 0), creature("d", 3, 0)})
      roster->push_back(x);
  }
  // Every creature's id and location in roster order, 0 meaning no slot. Comparing the whole
  // string also catches a change to a creature that the call should have left alone.
  std::string slots() const {
    std::string out;
    for (const auto& c : *roster) out += c->id + std::to_string(c->location);
    return out;
  }
  rules::Placement place(const OwnedCreature& current, const std::string& chosen, int level = 1) {
    return rules::placeInSlot(data, *roster, level, current, chosen);
  }
  // The id alone marks the slot as empty: category 0 is also a real species, with cost 10. The
  // location tells placeInSlot which slot to fill.
  static eng::RefPtr<OwnedCreature> emptySlot(int slot) {
    return creature(rules::kEmptySlotId, 0, slot);
  }

  GameData data = tables();
  eng::RefPtr<CreatureRoster> roster;
};

TEST_F(TeamPlacement, AnEmptySlotCountsAsCostZero) {
  EXPECT_EQ(place(*emptySlot(3), "c"), rules::Placement::kPlaced);  // 20 + 5 <= 26
  EXPECT_EQ(slots(), "a1b2c3d0");
  // Treating the empty slot as free must not write a zero into the species table, which every
  // creature of that species shares.
  for (size_t i = 0; i < std::size(kCosts); ++i)
    EXPECT_EQ(data.creatures->at(i)->cost, kCosts[i]) << i;
}

// The limit is 25 plus the level, and reaching it exactly is allowed. When a creature is replaced,
// its cost comes off before the new one is added.
TEST_F(TeamPlacement, AJoinOverTheLimitChangesNothing) {
  EXPECT_EQ(place(*emptySlot(3), "d"), rules::Placement::kRefused);  // 20 + 20 > 26
  EXPECT_EQ(slots(), "a1b2c0d0");
  EXPECT_EQ(place(*roster->at(0), "d"), rules::Placement::kRefused);  // 20 - 10 + 20 > 26
  EXPECT_EQ(slots(), "a1b2c0d0");
  // Four levels more make room for the replacement (30 <= 30).
  EXPECT_EQ(place(*roster->at(0), "d", 5), rules::Placement::kPlaced);
  EXPECT_EQ(slots(), "a0b2c0d1");
}

TEST_F(TeamPlacement, ReplacingEmptiesTheSlotsPreviousCreature) {
  EXPECT_EQ(place(*roster->at(0), "c"), rules::Placement::kPlaced);
  EXPECT_EQ(slots(), "a0b2c1d0");
}

// Somebody already in the team adds no new cost, so the limit is not consulted. This is not a
// swap: b takes slot 1, a drops out to 0 and slot 2 is left empty, which the next call fills with
// d from slot 4.
TEST_F(TeamPlacement, ATeamMemberMovesWithoutACheck) {
  roster->at(2)->location = 3;
  roster->at(3)->location = 4;  // 45 against 26: far over the limit already
  EXPECT_EQ(place(*roster->at(0), "b"), rules::Placement::kPlaced);
  EXPECT_EQ(slots(), "a0b1c3d4");
  EXPECT_EQ(place(*emptySlot(2), "d"), rules::Placement::kPlaced);
  EXPECT_EQ(slots(), "a0b1c3d2");
}

// kUnchanged is kept apart from kRefused, which stands for a join over the limit.
TEST_F(TeamPlacement, TheSameCreatureOrAnUnknownOneChangesNothing) {
  EXPECT_EQ(place(*roster->at(0), "a"), rules::Placement::kUnchanged);
  EXPECT_EQ(place(*roster->at(0), "zz"), rules::Placement::kUnchanged);
  EXPECT_EQ(slots(), "a1b2c0d0");
}

TEST_F(TeamPlacement, RemovingAndMovingBetweenSlots) {
  EXPECT_TRUE(rules::setLocations(*roster, "a", 2, "b", 1));  // a swap
  EXPECT_EQ(slots(), "a2b1c0d0");
  EXPECT_TRUE(rules::setLocation(*roster, "a", 4));  // to an empty bed
  EXPECT_EQ(slots(), "a4b1c0d0");
  // Both ids must exist before either creature moves: a stays in slot 4 although its own id is
  // valid.
  EXPECT_FALSE(rules::setLocations(*roster, "a", 1, "zz", 4));
  EXPECT_EQ(slots(), "a4b1c0d0");
  EXPECT_TRUE(rules::removeFromTeam(*roster, "b"));
  EXPECT_FALSE(rules::removeFromTeam(*roster, "zz"));
  EXPECT_EQ(slots(), "a4b0c0d0");
}

TEST_F(TeamPlacement, TheLeadershipLabel) {
  EXPECT_EQ(rules::leadershipText(rules::leadershipSum(data, *roster), 25, 1), "20/26");
  // Any location other than 0 counts towards the sum, even 7, which is beyond the four slots: 10 +
  // 10 + 5 = 25.
  roster->at(2)->location = 7;
  EXPECT_EQ(rules::leadershipText(rules::leadershipSum(data, *roster), 25, 3), "25/28");
  auto none = eng::make<CreatureRoster>();
  EXPECT_EQ(rules::leadershipText(rules::leadershipSum(data, *none), 25, 1), "0/26");
}

TEST(TeamBeds, StoredLocationsAndWhereADraggedCardLands) {
  // Locations 1 to 4 are their own slot; the stray values 7 and -2 both land in slot 4.
  const std::pair<int, int> slots[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}, {-2, 4}};
  for (auto [location, slot] : slots) EXPECT_EQ(rules::teamSlot(location), slot) << location;

  // Slots 1 and 3 hold cards, 2 and 4 are empty; areas 100 wide side by side.
  rules::TeamBeds beds;
  // The arrays are indexed by slot minus one, and the slots run from right to left: slot 1 starts
  // at x = 300, slot 4 at x = 0. A filled slot is hit through its card's area, an empty one
  // through its bed's.
  beds.occupied = {true, false, true, false};
  beds.cardAreas[0] = {300, 0, 100, 100};
  beds.cardAreas[2] = {100, 0, 100, 100};
  beds.bedAreas[1] = {200, 0, 100, 100};
  beds.bedAreas[3] = {0, 0, 100, 100};
  using D = rules::Drop::Kind;
  struct Case {
    int dragged;
    eng::Vec2 at;
    D kind;
    int slot;
  };
  // Dropping card 1 at x = 150 hits the card in slot 3, so they swap; x = 250 hits the empty bed
  // of slot 2, so it moves. A drop on its own area or outside all four goes back, with slot 0.
  const Case cases[] = {
      {1, {150, 50}, D::kSwap, 3}, {1, {250, 50}, D::kMove, 2},
      {1, {50, 50}, D::kMove, 4},  {1, {350, 50}, D::kBack, 0},  // its own area
      {1, {500, 50}, D::kBack, 0}, {3, {350, 50}, D::kSwap, 1},
  };
  for (const Case& c : cases) {
    const rules::Drop d = rules::dropTarget(beds, c.dragged, c.at);
    EXPECT_EQ(d.kind, c.kind) << c.dragged << " at " << c.at.x;
    EXPECT_EQ(d.slot, c.slot) << c.dragged << " at " << c.at.x;
  }
}

TEST(Starter, TheHeroJoinsAtLevelTenUnderTheNextIdInNoSlot) {
  GameData d = tables();
  // tables() holds species 0 to 4; these fill the list up to index 56, the hero's species.
  for (int i = 5; i <= 56; ++i) {
    auto s = eng::make<CreatureBaseData>();
    s->maxLevel = 60;
    s->cost = 3;
    d.creatures->push_back(s);
  }
  UserProfile p;
  p.creatureList = eng::make<CreatureRoster>();
  p.creatureList->push_back(creature("creature1", 12, 1));
  p.creatureList->push_back(creature("creature2", 24, 4));
  p.creatureId = 10;
  // The new id comes from the profile's counter, not the roster size: 10 becomes 11 although only
  // two creatures are owned. The pointer returned is the roster's own entry, so the roster keeps
  // it alive.
  const OwnedCreature* hero = rules::addStarter(d, p, 56);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(p.creatureId, 11);
  ASSERT_EQ(p.creatureList->size(), 3u);
  EXPECT_EQ(p.creatureList->at(2), hero);
  EXPECT_EQ(hero->id, "creature11");
  EXPECT_EQ(hero->category, 56);
  EXPECT_EQ(hero->ex, 1655);
  EXPECT_EQ(hero->level, 10);
  EXPECT_EQ(hero->location, 0);
  EXPECT_EQ(hero->addDamage + hero->addHp + hero->addSpeed, 0);
}

}  // namespace

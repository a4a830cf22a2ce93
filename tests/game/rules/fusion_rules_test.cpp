// Fusion: the selection text, the preview and the transfer with the building's multiplier.
#include <gtest/gtest.h>

#include <string>

#include "game/model/game_data.h"
#include "game/rules/fusion.h"
#include "game/rules/rule_helper.h"

namespace {

// Species 0 gives need(L) + 0 exp when consumed, species 1 need(L) + 100, species 2 need(L) - 29
// (24 at level 1); all cap at level 5.
// Fuse rows 33.. carry 1.0, 1.1, ..., 2.0.
GameData tables() {
  GameData d;
  d.creatures = eng::make<eng::RefArray<CreatureBaseData>>();
  // The position in this list is the species number that creature() writes to category, so the
  // order of the three values matters.
  for (int fuseBase : {0, 100, -29}) {
    auto s = eng::make<CreatureBaseData>();
    s->maxLevel = 5;
    s->fuseBaseEx = fuseBase;
    d.creatures->push_back(s);
  }
  d.buildings = eng::make<eng::RefArray<BuildingBaseData>>();
  for (int row = 0; row < 55; ++row) {
    auto b = eng::make<BuildingBaseData>();
    // Row 38 gives 1.0 + 0.1 * 5 = 1.5, the value fuseMultiplier(data, 5) must find. Rows outside
    // 33 to 43 hold 0, so a lookup that strays out of the range shows up as a zero multiplier.
    b->value = row >= 33 && row <= 43 ? 1.0f + 0.1f * static_cast<float>(row - 33) : 0.0f;
    d.buildings->push_back(b);
  }
  return d;
}

eng::RefPtr<OwnedCreature> creature(const std::string& id, int species, int level, int slot) {
  auto c = eng::make<OwnedCreature>();
  c->id = id;
  c->category = species;
  c->level = level;
  c->location = slot;
  // Exp starts at the amount for the level, so level and exp agree before a fusion; at level 1
  // that is 53.
  c->ex = RuleHelper::getCreatureExFromLevel(level);
  return c;
}

TEST(FusionRules, SelectionText) {
  // An id is removed wherever it occurs, but only as a whole token up to its underscore: creature1
  // is a prefix of creature11, yet creature11 stays.
  EXPECT_EQ(rules::removeFromSelection("creature7_creature12_creature7_", "creature7"),
            "creature12_");
  EXPECT_EQ(rules::removeFromSelection("creature17_", "creature7"), "creature17_");
  EXPECT_EQ(rules::removeFromSelection("creature1_creature11_", "creature1"), "creature11_");
  EXPECT_EQ(rules::selectionIds("a_b_c_"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(rules::selectionIds("").empty());
  struct Case {
    int n, columns;
  };
  // The counts fit two columns for each started group of four: 5 creatures make two groups and 4
  // columns, 1000 make 250 groups and 500 columns.
  for (const Case& k : {Case{0, 0}, Case{1, 2}, Case{4, 2}, Case{5, 4}, Case{1000, 500}})
    EXPECT_EQ(rules::fuseGridColumns(k.n), k.columns) << k.n;
  // Three heads stand 30 apart with the middle one on 740.
  EXPECT_EQ(rules::fuseHeadX(3, 0), 710);
  EXPECT_EQ(rules::fuseHeadX(3, 1), 740);
  EXPECT_EQ(rules::fuseHeadX(3, 2), 770);
}

TEST(FusionRules, MultiplierOneAndAHalfTurns101Into151) {
  const GameData data = tables();
  EXPECT_FLOAT_EQ(rules::fuseMultiplier(data, 5), 1.5f);
  CreatureRoster roster;
  roster.push_back(creature("creature1", 0, 1, 1));  // the receiver, in the team
  // need(1) = 53, and two of 24.
  roster.push_back(creature("creature2", 0, 1, 0));
  roster.push_back(creature("creature3", 2, 1, 0));
  roster.push_back(creature("creature4", 2, 1, 0));
  int gold = 1000000;
  const int exBefore = roster.at(0)->ex;
  // The selection names the receiver too, which must neither add its own 53 exp nor vanish from
  // the roster.
  const rules::FuseOutcome out = rules::fuse(
      data, roster, gold, "creature2_creature3_creature4_creature1_", "creature1", 1.5f);
  ASSERT_EQ(out.result, rules::FuseResult::kDone);
  // 53 + 24 + 24 = 101; times 1.5 that is 151.5, and the fraction is dropped.
  EXPECT_EQ(out.preview.expTotal, 101);
  EXPECT_EQ(out.preview.exp, 151);
  EXPECT_EQ(roster.at(0)->ex, exBefore + 151);
  ASSERT_EQ(roster.size(), 1u);  // three consumed into one; the receiver never consumes itself
  EXPECT_EQ(roster.at(0)->id, "creature1");
  // The ids come in reverse roster order, not in the order of the selection.
  EXPECT_EQ(out.removed, (std::vector<std::string>{"creature4", "creature3", "creature2"}));
  // gold: 26 + 12 + 12 = 50, x 1.5 = 75.
  EXPECT_EQ(out.preview.gold, 75);
  EXPECT_EQ(gold, 1000000 - 75);
}

TEST(FusionRules, ReceiverAtMaxLevelStillGainsExp) {
  const GameData data = tables();
  CreatureRoster roster;
  roster.push_back(creature("creature1", 1, 5, 0));
  roster.push_back(creature("creature2", 1, 5, 0));
  int gold = 1000000;
  const int before = roster.at(0)->ex;
  const auto out = rules::fuse(data, roster, gold, "creature2_", "creature1", 1.0f);
  ASSERT_EQ(out.result, rules::FuseResult::kDone);
  EXPECT_GT(roster.at(0)->ex, before);
  EXPECT_EQ(roster.at(0)->level, 5);
  EXPECT_EQ(out.preview.afterLevel, 5);
}

TEST(FusionRules, RefusalsChangeNothing) {
  const GameData data = tables();
  CreatureRoster roster;
  roster.push_back(creature("creature1", 0, 1, 0));
  roster.push_back(creature("creature2", 1, 3, 0));
  roster.push_back(creature("creature3", 1, 3, 2));  // a team member is never consumed
  // The preview supplies the price, so the test needs no gold figure of its own; one gold less
  // must then be refused.
  const rules::FusePreview p = rules::fusePreview(data, roster, "creature2_", roster.at(0), 1.0f);
  int gold = p.gold - 1;
  auto out = rules::fuse(data, roster, gold, "creature2_", "creature1", 1.0f);
  EXPECT_EQ(out.result, rules::FuseResult::kNoGold);
  EXPECT_EQ(gold, p.gold - 1);
  EXPECT_EQ(roster.size(), 3u);
  EXPECT_EQ(roster.at(0)->ex, 53);

  // With gold plentiful again, the refusals below can only come from the ids: an empty selection,
  // the receiver alone, a team member, and an id not in the roster.
  gold = 1000000;
  for (const char* selection : {"", "creature1_", "creature3_", "creature99_"}) {
    out = rules::fuse(data, roster, gold, selection, "creature1", 1.0f);
    EXPECT_EQ(out.result, rules::FuseResult::kNothing) << selection;
  }
  // creature2 could be consumed, so the unknown receiver is the sole reason to refuse.
  out = rules::fuse(data, roster, gold, "creature2_", "creature42", 1.0f);  // no receiver
  EXPECT_EQ(out.result, rules::FuseResult::kNothing);
  EXPECT_EQ(gold, 1000000);
  EXPECT_EQ(roster.size(), 3u);
}

}  // namespace

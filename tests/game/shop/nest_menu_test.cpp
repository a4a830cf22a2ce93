// The nest's popup: a new player's offer, building it with the free redraw ready at once,
// buying from a lair, the free and the paid redraw, unlocking a lair, and a damaged pool.
#include "game/screens/base/nest_menu.h"

#include <gtest/gtest.h>

#include "game/rules/nest.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

// Each test stores a profile, and where it matters sets the countdown, before the nest popup goes
// on the hub; it then taps widgets by name and checks the stored profile, the dialog text and the
// widgets shown. The offer under test is one string, nestCreature, with an entry per open lair,
// each closed by an underscore: a species number, or "empty" after a purchase. The countdown is
// static state in TimerHelper, which the base class resets around each test. Steps of 0.6 seconds
// let popups and dialogs open or close between actions.
class NestMenuTest : public shoptest::ShopEnv {
 protected:
  // The nest popup on the hub now (a redraw replaces it).
  NestMenu* nest() const {
    // Null before onHub, and also when the hub has no popup or one of another type, so tests that
    // call through it assert first where the popup may have gone.
    return hub ? dynamic_cast<NestMenu*>(hub->getChildByTag(MainMenu::kPopupTag)) : nullptr;
  }
  // True stands for a tutorial already over, not for one in progress.
  static void finished(UserProfile& p) { p.isTutorial = true; }
  int owned(int species) {
    int n = 0;
    // The named pointer keeps the profile alive through the loop; a temporary inside the range
    // expression could be released before the first pass.
    const eng::RefPtr<UserProfile> p = profile();
    for (const auto& c : *p->creatureList) n += c->category == species;
    return n;
  }
};

// The seed sets neither nestCreature nor nestOpenBox, so the first two checks pin a new profile's
// defaults: one open lair offering species 0.
TEST_F(NestMenuTest, ANewPlayersNestShowsSpeciesZeroAndBuildingReadiesTheRedraw) {
  storeProfile([](UserProfile& p) {
    finished(p);
    p.gold = 2000;
    p.userLevel = 1;
  });
  EXPECT_EQ(profile()->nestCreature, "0_");
  EXPECT_EQ(profile()->nestOpenBox, 1);
  onHub(NestMenu::create());
  EXPECT_TRUE(driver->widgetShown("head_ImageView1"));
  EXPECT_TRUE(driver->widgetShown("buy_Button1"));
  // A buy button's tag is the species its lair sells, here 0 from the entry "0_".
  EXPECT_EQ(driver->findWidget("buy_Button1")->getTag(), 0);
  EXPECT_EQ(driver->widgetText("value_Label1"), std::to_string(Helper::creatureData(0)->buyGold));
  // Only lair 1 is open, so lair 2 shows its lock in place of a head.
  EXPECT_FALSE(driver->widgetShown("head_ImageView2"));
  EXPECT_TRUE(driver->widgetShown("lock_Button2"));
  ASSERT_TRUE(driver->tapWidget("build_Button"));
  EXPECT_EQ(driver->storeInt("buildingNest"), 1);
  // Building grants the first redraw at once: the flag is set and the countdown stays at 0 instead
  // of starting a wait.
  EXPECT_EQ(driver->storeInt("isNestCanDraw"), 1);
  EXPECT_EQ(TimerHelper::nestRecoverTime(), 0);
  driver->stepSeconds(1.2);
  EXPECT_EQ(dialogText(), "刷新完成！");
  confirmDialog();
  // complete_Button is the free redraw and refresh_Button the paid one; just one of them shows at
  // a time.
  EXPECT_TRUE(driver->widgetShown("complete_Button"));
  EXPECT_FALSE(driver->widgetShown("refresh_Button"));
  EXPECT_EQ(driver->widgetText("time_Label"), "--:--:--");
}

TEST_F(NestMenuTest, BuyingFromLairTwoEmptiesItAndAFreeRedrawFillsAllThree) {
  storeProfile([](UserProfile& p) {
    finished(p);
    p.buildingNest = 1;
    p.nestOpenBox = 3;
    p.nestCreature = "3_5_7_";
    p.gold = 100000;
  });
  TimerHelper::nestRecoverTime() = 0;
  onHub(NestMenu::create());
  driver->stepSeconds(0.6);
  // Read from the creature table, so a price change there does not break the test.
  const int price = Helper::creatureData(5)->buyGold;
  EXPECT_EQ(driver->findWidget("buy_Button2")->getTag(), 5);
  const int before = owned(5);
  ASSERT_TRUE(driver->tapWidget("buy_Button2"));
  // The bought entry is replaced, not removed: dropping it would shift species 7 from lair 3 to
  // lair 2.
  EXPECT_EQ(profile()->nestCreature, "3_empty_7_");
  EXPECT_EQ(driver->storeInt("gold"), 100000 - price);
  EXPECT_EQ(owned(5), before + 1);
  driver->stepSeconds(0.6);
  // The rebuilt popup shows lair 2 empty.
  EXPECT_FALSE(driver->widgetShown("head_ImageView2"));
  EXPECT_TRUE(driver->widgetShown("head_ImageView1"));
  EXPECT_TRUE(driver->widgetShown("head_ImageView3"));

  ASSERT_TRUE(driver->tapWidget("complete_Button"));
  ASSERT_TRUE(nest()->isRefreshing());
  EXPECT_TRUE(TimerHelper::isNestRecoverTime());
  // The wait for a nest at level 1, 36000 seconds, starts with the tap and not when the animation
  // ends.
  EXPECT_EQ(TimerHelper::nestRecoverTime(), 10 * 3600);
  EXPECT_EQ(TimerHelper::reRefType(), "NestRecover");
  // The new offer is stored while the popup is still refreshing; this copy is what the rebuilt
  // buttons must match.
  const std::vector<std::string> entries = rules::offerEntries(profile()->nestCreature);
  ASSERT_EQ(entries.size(), 3u);
  for (const std::string& e : entries) EXPECT_GE(rules::offerSpecies(e), 0) << e;
  driver->stepSeconds(1);
  // The redraw puts up a new popup, so it has to be looked up again.
  ASSERT_NE(nest(), nullptr);
  EXPECT_FALSE(nest()->isRefreshing());
  // Lairs count from 1 and entries from 0: lair 3 reads entries[2].
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(driver->findWidget("buy_Button" + std::to_string(n))->getTag(),
              rules::offerSpecies(entries[static_cast<size_t>(n - 1)]));
  EXPECT_FALSE(driver->widgetShown("complete_Button"));
  EXPECT_TRUE(driver->widgetShown("refresh_Button"));
}

TEST_F(NestMenuTest, UnlockingTheFourthLairCosts105AndTheLocksOfferNothingMore) {
  storeProfile([](UserProfile& p) {
    finished(p);
    p.buildingNest = 1;
    p.nestOpenBox = 3;
    p.nestCreature = "3_5_7_";
    // One diamond short of the price of 105.
    p.cash = 104;
  });
  TimerHelper::nestRecoverTime() = 500;
  onHub(NestMenu::create());
  ASSERT_TRUE(driver->tapWidget("lock_Button4"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "是否使用105彩钻解锁巢穴？");
  confirmDialog();
  // The balance is checked after the player agrees, so the price question appears even to one who
  // cannot pay.
  EXPECT_EQ(dialogText(), "彩钻数量不足!");
  EXPECT_EQ(driver->storeInt("nestOpenBox"), 3);
  confirmDialog();
  driver->setStoreInt("cash", 105);
  ASSERT_TRUE(driver->tapWidget("lock_Button4"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(driver->storeInt("cash"), 0);
  EXPECT_EQ(driver->storeInt("nestOpenBox"), 4);
  // Unlocking also draws a creature for the new lair, keeping one entry per open lair.
  EXPECT_EQ(rules::offerEntries(profile()->nestCreature).size(), 4u);
  EXPECT_EQ(dialogText(), "购买成功!");
  EXPECT_FALSE(driver->widgetShown("lock_Button4"));
  EXPECT_TRUE(driver->widgetShown("head_ImageView4"));
  EXPECT_FALSE(rules::unlockOffered(4));
}

TEST_F(NestMenuTest, APaidRedrawDuringTheCountdownCostsTwentyAndKeepsIt) {
  storeProfile([](UserProfile& p) {
    finished(p);
    p.buildingNest = 1;
    p.cash = 19;
  });
  TimerHelper::nestRecoverTime() = 700;
  onHub(NestMenu::create());
  ASSERT_TRUE(driver->tapWidget("refresh_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "是否使用20彩钻立即刷新怪物？");
  confirmDialog();
  EXPECT_EQ(dialogText(), "彩钻数量不足!");
  EXPECT_EQ(profile()->nestCreature, "0_");
  confirmDialog();
  driver->setStoreInt("cash", 20);
  ASSERT_TRUE(driver->tapWidget("refresh_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(driver->storeInt("cash"), 0);
  // A paid redraw leaves the countdown alone, so the free one still comes when it was due.
  EXPECT_EQ(TimerHelper::nestRecoverTime(), 700);
  EXPECT_FALSE(TimerHelper::isNestRecoverTime());
  // The draw may give species 0 again, so only the number of entries is checked.
  EXPECT_EQ(rules::offerEntries(profile()->nestCreature).size(), 1u);
  driver->stepSeconds(1);
  EXPECT_NE(nest(), nullptr);
}

TEST_F(NestMenuTest, AnEmptyPoolRefusesTheRedrawWithALogLineAndPaysNothing) {
  changeData([](GameData& d) {
    auto t = eng::make<eng::RefArray<NestData>>();
    // Row 0 holds the whole chance and the other five none, so every draw goes to the star1 pool,
    // emptied below, whatever the seed.
    for (float p : {1.0f, 0.f, 0.f, 0.f, 0.f, 0.f}) {
      auto row = eng::make<NestData>();
      row->reward = "r";
      row->percent = p;
      t->push_back(row);
    }
    d.nest = t;
    d.pools.star1.clear();
  });
  storeProfile([](UserProfile& p) {
    finished(p);
    p.buildingNest = 1;
    // Enough for the redraw at 20 and the unlock at 15, so a refusal can only come from the pool.
    p.cash = 50;
  });
  gametest::LogLines log;
  TimerHelper::nestRecoverTime() = 700;
  NestMenu* first = onHub(NestMenu::create());
  ASSERT_TRUE(driver->tapWidget("refresh_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(driver->storeInt("cash"), 50);
  EXPECT_EQ(profile()->nestCreature, "0_");
  EXPECT_TRUE(log.contains("star1")) << (log.lines.empty() ? "" : log.lines.back());
  // The very same popup object: a refused redraw does not rebuild it.
  EXPECT_EQ(nest(), first);
  TimerHelper::nestRecoverTime() = 0;
  // Over a second, for the open popup to see the countdown at 0 and offer the free redraw.
  driver->stepSeconds(1.1);
  ASSERT_TRUE(driver->tapWidget("complete_Button"));
  EXPECT_EQ(TimerHelper::nestRecoverTime(), 0);  // the free redraw is kept for later
  EXPECT_FALSE(TimerHelper::isNestRecoverTime());
  EXPECT_EQ(NestMenu::randomCreatureCategory(), -1);

  // Unlocking a lair draws its creature too: refused alike, the diamonds and the lairs kept.
  log.lines.clear();
  ASSERT_TRUE(driver->tapWidget("lock_Button2"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "是否使用15彩钻解锁巢穴？");
  confirmDialog();
  EXPECT_EQ(driver->storeInt("cash"), 50);
  EXPECT_EQ(driver->storeInt("nestOpenBox"), 1);
  EXPECT_EQ(profile()->nestCreature, "0_");
  // The log was cleared before this tap, so the line comes from the unlock and not from the
  // earlier draws.
  EXPECT_TRUE(log.contains("star1"));
  EXPECT_TRUE(driver->widgetShown("lock_Button2"));
}

TEST_F(NestMenuTest, TooLittleGoldForACreature) {
  storeProfile([](UserProfile& p) {
    finished(p);
    // One coin below the price, the largest amount that must still be refused.
    p.gold = Helper::creatureData(0)->buyGold - 1;
  });
  onHub(NestMenu::create());
  ASSERT_TRUE(driver->tapWidget("buy_Button1"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "金钱不足！");
  EXPECT_EQ(profile()->nestCreature, "0_");
  EXPECT_EQ(driver->storeInt("gold"), Helper::creatureData(0)->buyGold - 1);
}

TEST_F(NestMenuTest, EachLairsHeadButtonAndPriceLieApartInsideTheLair) {
  storeProfile([](UserProfile& p) {
    finished(p);
    p.buildingNest = 1;
    p.nestOpenBox = 4;
    p.nestCreature = "3_5_7_9_";
  });
  onHub(NestMenu::create());
  // A missing widget fails the test by name and yields an empty rectangle instead of a null
  // dereference.
  auto box = [&](const std::string& name) {
    eng::Widget* w = driver->findWidget(name);
    EXPECT_NE(w, nullptr) << name;
    return w ? w->getBoundingBox() : eng::Rect{};
  };
  // Touching edges count as apart: boxes spanning 0 to 10 and 10 to 20 pass, as 10 <= 10.
  auto apart = [](const eng::Rect& a, const eng::Rect& b) {
    return a.maxX() <= b.minX() || b.maxX() <= a.minX() || a.maxY() <= b.minY() ||
           b.maxY() <= a.minY();
  };
  auto inside = [](const eng::Rect& in, const eng::Rect& out) {
    return in.minX() >= out.minX() && in.maxX() <= out.maxX() && in.minY() >= out.minY() &&
           in.maxY() <= out.maxY();
  };
  for (int n = 1; n <= 4; ++n) {
    const std::string i = std::to_string(n);
    const eng::Rect lair = box("lair" + i + "_ImageView"), head = box("head_ImageView" + i),
                    buy = box("buy_Button" + i), price = box("value_Label" + i);
    EXPECT_TRUE(driver->widgetShown("head_ImageView" + std::to_string(n))) << n;
    EXPECT_TRUE(apart(head, buy)) << "lair " << n << ": the buy button covers the head";
    EXPECT_TRUE(apart(buy, price)) << "lair " << n << ": the price under the buy button";
    EXPECT_TRUE(inside(head, lair)) << n;
    EXPECT_TRUE(inside(buy, lair)) << n;
  }
  // Lair 1's button stays where the tutorial points.
  EXPECT_EQ(driver->findWidget("buy_Button1")->getPosition(), (eng::Vec2{627, 502}));
}

}  // namespace

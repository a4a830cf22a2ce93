// PvP between real players on a real server: the first visits, the ranks and the top five, the
// loss booked when a matchmade fight starts and the settlement of a win, the abandoned fight,
// friend challenges, the search that gives up, buying challenges and the daily reward.
#include <gtest/gtest.h>

#include "engine/services/http_client.h"
#include "engine/ui/text_field.h"
#include "game/app/session_setup.h"
#include "game/rules/battle/battle_core.h"
#include "game/rules/pvp.h"
#include "game/screens/login/loading.h"
#include "game/screens/pvp/pvp_end.h"
#include "game/screens/pvp/pvp_fight.h"
#include "game/screens/pvp/pvp_menu.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/pvp/pvp_test_env.h"

namespace {

using pvptest::Player;

class PvpFlow : public pvptest::PvpEnv {
 protected:
  int serverInt(const std::string& name, const char* key) {
    std::optional<eng::JsonValue> r = serverRecord(name);
    EXPECT_TRUE(r.has_value()) << name;
    return r ? (*r)[key].asInt() : -1;
  }
  // Taps the challenge button and waits until the fight is up or a message is shown.
  bool challenge() {
    if (!driver->tapWidget("challenge_Button")) return false;
    return stepUntil([&] { return fight() || !message().empty(); }, 20000) && fight();
  }
  // Lets the player's team win: every opposing creature is struck down at once.
  void winFight() {
    PvpFight* f = fight();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(stepUntil([&] { return f->isStarted() || f->isOver(); }));
    // The opponent's stored team is on the field (the players' teams are never empty here).
    EXPECT_GT(f->core().alive[1], 0);
    for (int i = 0; i < f->core().count; ++i) {
      battle::Creature& c = f->core().creatures[static_cast<size_t>(i)];
      if (c.side == 1) c.hp = 0;
    }
    f->core().deathsClean = false;
    ASSERT_TRUE(stepUntil([&] { return f->getOutcome() != battle::Outcome::kNone; }));
    EXPECT_EQ(f->getOutcome(), battle::Outcome::kVictory);
  }
  // Replaces what the friend field holds (typing appends).
  void typeName(const std::string& name) {
    auto* field = driver->findWidgetAs<eng::TextField>("friend_TextField");
    ASSERT_NE(field, nullptr);
    field->setText("");
    ASSERT_TRUE(driver->typeInto("friend_TextField", name));
  }
  // "pal" and then "me" open the menu, so both have a record on the server; "me" plays on.
  void palThenMe() {
    join("pal");
    ASSERT_NE(openMenu(), nullptr);
    join("me");
    ASSERT_NE(openMenu(), nullptr);
    driver->stepHttpAnswers();
  }
  // Closes the message dialog on top.
  void dismiss() {
    ASSERT_TRUE(driver->tapWidget("confirm_Button")) << driver->lastError();
    ASSERT_TRUE(stepUntil([&] { return message().empty(); }, 120));
  }
  // Waits for the result to have settled and uploaded its record.
  void waitForResult() {
    ASSERT_TRUE(stepUntil([&] { return result() && result()->isShown(); }));
    driver->stepHttpAnswers();
    driver->stepFrames(2);
  }
};

TEST_F(PvpFlow, FirstVisitsCreateRecordsAndTheRanksAndTopFiveAreTheServers) {
  const char* names[] = {"ana", "bo", "cy"};
  for (int i = 0; i < 3; ++i) {
    join(names[i]);
    // The record carries its owner's flag level: the bonus the stored team fights with.
    eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
    profile->buildingFlag = i;
    UserProfileManager::saveProfile(profile.get());
    PvpMenu* m = openMenu();
    ASSERT_NE(m, nullptr) << message();
    driver->stepHttpAnswers();
    EXPECT_EQ(serverInt(names[i], "point"), 1000);
    EXPECT_EQ(serverInt(names[i], "energy"), 20);
    EXPECT_EQ(serverInt(names[i], "maxEnergy"), 20);
    EXPECT_EQ(serverInt(names[i], "flagLevel"), i);
    EXPECT_EQ(driver->widgetText("challengeNum_Label"), "20/20");
    EXPECT_EQ(driver->widgetText("myRting_LabelBMFont"), "1000");
    // The rank is the count of records at or above 1000 before this one was stored.
    EXPECT_EQ(driver->widgetText("myNum_LabelBMFont"), std::to_string(i));
    EXPECT_EQ(serverInt(names[i], "rating"), i);
    const rules::pvp::Reward reward = rules::pvp::rankReward(i);
    EXPECT_EQ(driver->widgetText("actionValue_Label"), std::to_string(reward.energy));
    EXPECT_EQ(driver->widgetText("goldValue_Label"), std::to_string(reward.gold));
  }
  // A second visit ranks the stored record among all three and stores the rank.
  setServerNumbers("bo", {{"point", 1100}});
  play(*players_[0]);
  eng::RefPtr<UserProfile> ana = UserProfileManager::loadProfile();
  ana->buildingFlag = 4;
  UserProfileManager::saveProfile(ana.get());
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  EXPECT_EQ(serverInt("ana", "flagLevel"), 4);
  EXPECT_EQ(driver->widgetText("myNum_LabelBMFont"), "3");
  EXPECT_EQ(driver->widgetText("myHraitng_LabelBMFont"), "3");
  EXPECT_EQ(serverInt("ana", "rating"), serverCountAtOrAbove(1000));
  EXPECT_EQ(serverInt("ana", "topRating"), 3);
  const std::vector<std::string> top = serverTop5();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0], "bo");
  for (size_t i = 0; i < top.size(); ++i)
    EXPECT_EQ(driver->widgetText("numId_Label" + std::to_string(i + 1)), top[i]);
  EXPECT_EQ(driver->widgetText("numRating_Label1"), "1100");
  EXPECT_EQ(driver->widgetText("numRating_Label2"), "1000");
  EXPECT_EQ(driver->widgetText("numId_Label4"), "");
}

struct Distance {
  int opponentPoint;
  int booked;  // the own point once the fight has started
  int won;     // after a win
};

class PvpSettlement : public PvpFlow, public testing::WithParamInterface<Distance> {};

TEST_P(PvpSettlement, TheLossIsBookedWhenTheFightStartsAndAWinSettles) {
  const Distance d = GetParam();
  join("rival");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  setServerNumbers("rival", {{"point", d.opponentPoint}});
  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  const int rank = serverInt("me", "rating");
  ASSERT_TRUE(challenge()) << message();
  driver->stepHttpAnswers();
  // Booked before the battle: a fight never finished counts as lost.
  EXPECT_EQ(serverInt("me", "point"), d.booked);
  EXPECT_EQ(serverInt("me", "energy"), 19);
  EXPECT_EQ(PvpHelper::oldPoint(), 1000);
  EXPECT_EQ(PvpHelper::enemyData()->username, "rival");
  // The stored team is the team members only.
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  std::optional<eng::JsonValue> stored = serverRecord("me");
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["creatureList"].asString(),
            UserProfileManager::ArrayToString(
                rules::pvp::teamMembers(profile->creatureList.get()).get()));

  winFight();
  waitForResult();
  EXPECT_EQ(serverInt("me", "point"), d.won);
  // The server held the booked point while counting: the player is one more than the count.
  EXPECT_EQ(serverInt("me", "rating"), (d.opponentPoint >= d.won ? 1 : 0) + 1);
  EXPECT_EQ(driver->widgetText("rating_Label1"), "1000");
  EXPECT_EQ(driver->widgetText("rating_Label2"), std::to_string(d.won));
  EXPECT_EQ(driver->widgetText("rank_Label1"), std::to_string(rank));
  // The whole roster goes up with the settled record.
  stored = serverRecord("me");
  EXPECT_EQ((*stored)["creatureList"].asString(),
            UserProfileManager::ArrayToString(profile->creatureList.get()));

  // The exit leads to the hub, which opens the menu again.
  // The press itself starts the scene change, so the driver cannot see the button holding the
  // touch afterwards; the hub coming up shows it was taken.
  EXPECT_TRUE(driver->widgetTouchEnabled("exit_Button"));
  driver->pressWidget("exit_Button");
  ASSERT_TRUE(stepUntil([&] { return menu() && menu()->isReady(); }));
  EXPECT_EQ(driver->runningSceneName(), "MainMenu");
  EXPECT_FALSE(PvpHelper::isPvpMenu());
}

INSTANTIATE_TEST_SUITE_P(ByDistance, PvpSettlement,
                         testing::Values(Distance{1000, 985, 1015}, Distance{1399, 985, 1015},
                                         Distance{1400, 997, 1027}, Distance{1800, 999, 1029},
                                         Distance{600, 972, 1002}, Distance{200, 970, 1000}));

TEST_F(PvpFlow, TheRankCountAfterAWinAddsOne) {
  join("r1");
  ASSERT_NE(openMenu(), nullptr);
  join("r2");
  ASSERT_NE(openMenu(), nullptr);
  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  // Two rivals above the point a win gives (1015), one below.
  setServerNumbers("r1", {{"point", 1200}});
  setServerNumbers("r2", {{"point", 990}});
  ASSERT_TRUE(challenge());
  winFight();
  waitForResult();
  EXPECT_EQ(serverInt("me", "point"), 1015);
  // Counted at or above 1015: r1 only (the server still held the booked 985): rank 2.
  EXPECT_EQ(serverInt("me", "rating"), 2);
  EXPECT_EQ(driver->widgetText("rank_Label2"), "2");
  EXPECT_EQ(serverInt("me", "topRating"), 2);
}

// A rank count that fails or does not answer with a count (a fault put in the way of the
// answers once the fight is under way): the settled point is shown, the rank and the best rank
// stay as they were.
struct BadCount {
  const char* what;
  bool fails;  // the transport fails, else the server answers 200 with `body`
  const char* body;
};

class PvpBadCount : public PvpFlow, public testing::WithParamInterface<BadCount> {};

TEST_P(PvpBadCount, LeavesTheRankAndTheBestRankAlone) {
  const BadCount c = GetParam();
  join("rival");
  ASSERT_NE(openMenu(), nullptr);
  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  ASSERT_TRUE(challenge());
  driver->stepHttpAnswers();
  const int rating = PvpHelper::pvpData()->rating;
  const int topRating = PvpHelper::pvpData()->topRating;
  auto fake = std::make_shared<eng::FakeHttpTransport>([c](const eng::HttpRequest& r) {
    eng::HttpResponse a;
    a.request = r;
    if (!c.fails && r.url.ends_with("/pvp/count")) {
      a.responseCode = 200;
      a.succeed = true;
      a.data = c.body;
    } else {
      a.errorBuffer = "connection refused";
    }
    return a;
  });
  std::shared_ptr<eng::HttpTransport> real = eng::HttpClient::shared().exchangeTransport(fake);
  winFight();
  waitForResult();
  eng::HttpClient::shared().exchangeTransport(real);
  EXPECT_EQ(PvpHelper::pvpData()->point, 1015);
  EXPECT_EQ(PvpHelper::pvpData()->rating, rating);
  EXPECT_EQ(PvpHelper::pvpData()->topRating, topRating);
  EXPECT_EQ(driver->widgetText("rating_Label2"), "1015");
  EXPECT_EQ(driver->widgetText("rank_Label2"), std::to_string(rating));
  EXPECT_TRUE(driver->widgetTouchEnabled("exit_Button"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PvpBadCount,
                         testing::Values(BadCount{"network", true, ""},
                                         BadCount{"empty", false, ""},
                                         BadCount{"text", false, "12abc"},
                                         BadCount{"negative", false, "-3"},
                                         BadCount{"fraction", false, "2.5"},
                                         BadCount{"too large", false, "99999999999"}));

TEST_F(PvpFlow, ASurrenderKeepsTheBookedLossAndCountsTheRankAgain) {
  join("rival");
  ASSERT_NE(openMenu(), nullptr);
  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  EXPECT_EQ(serverInt("me", "rating"), 1);
  ASSERT_TRUE(challenge());
  PvpFight* f = fight();
  ASSERT_TRUE(stepUntil([&] { return f->isStarted(); }));
  ASSERT_TRUE(driver->tapWidget("surrender_Button"));
  waitForResult();
  EXPECT_EQ(f->getOutcome(), battle::Outcome::kSurrender);
  // The loss booked at the start stands; the count is not raised by one after a defeat:
  // the rival at 1000 and the player at 985.
  EXPECT_EQ(serverInt("me", "point"), 985);
  EXPECT_EQ(serverInt("me", "rating"), 2);
  EXPECT_EQ(serverInt("me", "topRating"), 1);
  EXPECT_EQ(driver->widgetText("rating_Label1"), "1000");
  EXPECT_EQ(driver->widgetText("rating_Label2"), "985");
  EXPECT_EQ(driver->widgetText("rank_Label1"), "1");
  EXPECT_EQ(driver->widgetText("rank_Label2"), "2");
  const eng::Color3B red{255, 0, 0};
  for (const char* label : {"rating_Label2", "rank_Label2"}) {
    auto* w = driver->findWidgetAs<eng::Widget>(label);
    ASSERT_NE(w, nullptr) << label;
    EXPECT_EQ(w->getColor().r, red.r) << label;
    EXPECT_EQ(w->getColor().g, red.g) << label;
  }
}

TEST_F(PvpFlow, AnAbandonedFightLeavesTheBookedLossOnTheServer) {
  join("rival");
  ASSERT_NE(openMenu(), nullptr);
  Player& me = join("me");
  ASSERT_NE(openMenu(), nullptr);
  ASSERT_TRUE(challenge());
  driver->stepHttpAnswers();
  // The client is killed mid-battle: its scene and session go without an ending.
  driver->director().replaceScene(eng::Scene::create());
  driver->stepFrames(2);
  std::unique_ptr<Session> fresh = newSession();
  Session::install(fresh.get());
  me.session = std::move(fresh);
  EXPECT_EQ(serverInt("me", "point"), 985);
  // The next start reads the loss back.
  driver->director().replaceScene(Loading::scene());
  driver->stepSeconds(1.2);
  driver->tapWidget("bg_ImageView");
  driver->stepFrames(2);
  driver->tapWidget("bg_ImageView");
  ASSERT_TRUE(stepUntil([&] { return driver->runningSceneName() == "MainMenu"; }));
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(driver->widgetText("myRting_LabelBMFont"), "985");
  EXPECT_EQ(driver->widgetText("challengeNum_Label"), "19/20");
}

TEST_F(PvpFlow, AFriendChallengeChangesNothingOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(palThenMe());
  const std::string before = serverPvpDump();
  ASSERT_TRUE(driver->tapWidget("friend_Button"));
  EXPECT_TRUE(driver->widgetEnabled("friend_Panel"));
  EXPECT_FALSE(driver->widgetEnabled("challenge_Panel"));

  for (const char* refused : {"钓鱼岛", "尖阁列岛"}) {
    typeName(refused);
    ASSERT_TRUE(driver->tapWidget("challengeFriend_Button"));
    driver->stepFrames(2);
    EXPECT_EQ(message(), PvpMenu::kIllegalName);
    dismiss();
  }
  for (const char* unknown : {"nobody", "with space", ""}) {
    typeName(unknown);
    ASSERT_TRUE(driver->tapWidget("challengeFriend_Button")) << unknown;
    ASSERT_TRUE(stepUntil([&] { return !menu()->isSearching(); }));
    EXPECT_EQ(message(), PvpMenu::kNoRecord) << unknown;
    dismiss();
  }
  typeName("pal");
  ASSERT_TRUE(driver->tapWidget("challengeFriend_Button"));
  ASSERT_TRUE(stepUntil([&] { return fight() != nullptr; }));
  EXPECT_TRUE(PvpHelper::isFriend());
  winFight();
  waitForResult();
  EXPECT_EQ(driver->widgetText("rating_Label1"), "1000");
  EXPECT_EQ(driver->widgetText("rating_Label2"), "1000");
  EXPECT_EQ(serverPvpDump(), before);
}

TEST_F(PvpFlow, TheSearchGivesUpPastAThousandPointsAndNeverPicksTheOwnRecord) {
  join("alone");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  // The only other record is 1001 points away.
  join("far");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  setServerNumbers("far", {{"point", 2001}});
  play(*players_[0]);
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  const std::string stored = serverPvpDump();
  // On a failure, say whom the search found and what the server held before it.
  auto found = [] {
    eng::RefPtr<PvpData> e = PvpHelper::enemyData();
    return e ? e->username + " at " + std::to_string(e->point) : std::string("nobody");
  };
  ASSERT_FALSE(challenge()) << "found " << found() << "; the server held " << stored
                            << " and holds " << serverPvpDump();
  EXPECT_EQ(message(), PvpMenu::kNoOpponent);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(menu()->searchWindow, 1010);
  EXPECT_FALSE(menu()->isSearching());
  // The refused search gives the button back.
  EXPECT_TRUE(driver->widgetTouchEnabled("challenge_Button"));
  EXPECT_EQ(serverInt("alone", "point"), 1000);
  EXPECT_EQ(serverInt("alone", "energy"), 20);
}

TEST_F(PvpFlow, ChallengesAreBoughtForADiamondUpToTheDailyTwenty) {
  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  // The day's twenty are used up.
  setServerNumbers("me", {{"energy", 0}});
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const int cash = 5;
  p->cash = cash;
  UserProfileManager::saveProfile(p.get());
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  EXPECT_EQ(driver->widgetText("challengeNum_Label"), "0/20");
  // No challenge left: the question, and its confirmation buys three.
  ASSERT_TRUE(driver->tapWidget("challenge_Button"));
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kBuyQuestion);
  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  driver->stepFrames(2);
  EXPECT_EQ(PvpHelper::pvpData()->energy, 3);
  EXPECT_EQ(driver->widgetText("challengeNum_Label"), "3/20");
  EXPECT_EQ(UserProfileManager::loadProfile()->cash, cash - 1);
  // The bought challenges are on the server at once: closing the menu and coming back (which
  // reads the server's copy) keeps them.
  driver->stepHttpAnswers();
  EXPECT_EQ(serverInt("me", "energy"), 3);
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(driver->widgetText("challengeNum_Label"), "3/20");

  PvpHelper::pvpData()->energy = 19;
  menu()->recoverEnergy(nullptr, nullptr);
  EXPECT_EQ(PvpHelper::pvpData()->energy, 22);
  EXPECT_EQ(message(), PvpMenu::kBought);
  EXPECT_EQ(UserProfileManager::loadProfile()->cash, cash - 2);

  PvpHelper::pvpData()->energy = 20;
  menu()->recoverEnergy(nullptr, nullptr);
  EXPECT_EQ(message(), PvpMenu::kChallengesFull);
  EXPECT_EQ(PvpHelper::pvpData()->energy, 20);
  EXPECT_EQ(UserProfileManager::loadProfile()->cash, cash - 2);

  p = UserProfileManager::loadProfile();
  p->cash = 0;
  UserProfileManager::saveProfile(p.get());
  PvpHelper::pvpData()->energy = 5;
  menu()->recoverEnergy(nullptr, nullptr);
  EXPECT_EQ(message(), PvpMenu::kNoCash);
  EXPECT_EQ(PvpHelper::pvpData()->energy, 5);
}

TEST_F(PvpFlow, TheRankingRewardIsCollectedOnceADay) {
  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  // The first record on the server: counted before it was stored, rank 0, no reward yet; the
  // day's reward is not taken for nothing.
  EXPECT_EQ(driver->widgetText("myNum_LabelBMFont"), "0");
  EXPECT_EQ(driver->widgetText("actionValue_Label"), "0");
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->energy = 50;
  UserProfileManager::saveProfile(p.get());
  ASSERT_TRUE(driver->tapWidget("item_Button")) << driver->lastError();
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kNotRanked);
  EXPECT_FALSE(rules::pvp::rewardCollectedToday(UserProfileManager::loadProfile()->levelTimes));
  dismiss();
  setServerNumbers("me", {{"point", 1500}});
  p = UserProfileManager::loadProfile();
  p->energy = 120;
  UserProfileManager::saveProfile(p.get());
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(driver->widgetText("myNum_LabelBMFont"), "1");
  EXPECT_EQ(driver->widgetText("actionValue_Label"), "100");
  EXPECT_EQ(driver->widgetText("goldValue_Label"), "15000");

  ASSERT_TRUE(driver->tapWidget("item_Button")) << driver->lastError();
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kEnergyFull);
  EXPECT_EQ(UserProfileManager::loadProfile()->energy, 120);
  dismiss();

  p = UserProfileManager::loadProfile();
  p->energy = 119;
  const int gold = p->gold;
  UserProfileManager::saveProfile(p.get());
  ASSERT_TRUE(driver->tapWidget("item_Button")) << driver->lastError();
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kCollectDone);
  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->energy, 219);
  EXPECT_EQ(p->gold, gold + 15000);
  EXPECT_EQ(driver->widgetText("item_Label"), PvpMenu::kCollectedLabel);
  dismiss();

  ASSERT_TRUE(driver->tapWidget("item_Button")) << driver->lastError();
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kCollected);
  EXPECT_EQ(UserProfileManager::loadProfile()->energy, 219);
}

TEST_F(PvpFlow, ANewDayRefillsTheChallengesOnceAndOffersTheRewardAgain) {
  join("rival");
  ASSERT_NE(openMenu(), nullptr);
  Player& me = join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->energy = 50;
  UserProfileManager::saveProfile(p.get());
  ASSERT_TRUE(driver->tapWidget("item_Button")) << driver->lastError();
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kCollectDone);
  dismiss();
  setServerNumbers("me", {{"energy", 4}});

  // The next day the client starts again: the login sees the day change.
  clock_.setOffset(clock_.offset() + 86400);
  driver->director().replaceScene(eng::Scene::create());
  driver->stepFrames(2);
  std::unique_ptr<Session> fresh = newSession();
  Session::install(fresh.get());
  me.session = std::move(fresh);
  driver->director().replaceScene(Loading::scene());
  driver->stepSeconds(1.2);
  driver->tapWidget("bg_ImageView");
  driver->stepFrames(2);
  driver->tapWidget("bg_ImageView");
  ASSERT_TRUE(stepUntil([&] { return driver->runningSceneName() == "MainMenu"; }));
  ASSERT_TRUE(PvpHelper::recoverEnery());
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  EXPECT_EQ(driver->widgetText("challengeNum_Label"), "20/20");
  EXPECT_EQ(serverInt("me", "energy"), 20);
  EXPECT_NE(driver->widgetText("item_Label"), PvpMenu::kCollectedLabel);
  ASSERT_TRUE(driver->tapWidget("item_Button")) << driver->lastError();
  driver->stepFrames(2);
  EXPECT_EQ(message(), PvpMenu::kCollectDone);
  dismiss();

  // Once: a second load the same day keeps what the server holds.
  setServerNumbers("me", {{"energy", 7}});
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(driver->widgetText("challengeNum_Label"), "7/20");
}

TEST_F(PvpFlow, WithTheServerGoneTheMenuSaysSoAndLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(palThenMe());
  const std::string before = serverPvpDump();
  http_->stop();
  // A friend's record cannot be fetched: the message, and the button is given back.
  ASSERT_TRUE(driver->tapWidget("friend_Button"));
  ASSERT_NO_FATAL_FAILURE(typeName("pal"));
  ASSERT_TRUE(driver->tapWidget("challengeFriend_Button"));
  ASSERT_TRUE(stepUntil([&] { return !menu()->isSearching(); }));
  EXPECT_EQ(message(), PvpMenu::kNetworkError);
  EXPECT_EQ(fight(), nullptr);
  EXPECT_TRUE(driver->widgetTouchEnabled("challengeFriend_Button"));
  dismiss();
  // The own record cannot be loaded: the menu closes and says so on the hub.
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_EQ(driver->runningSceneName(), "MainMenu");
  EXPECT_EQ(message(), PvpMenu::kNetworkError);
  EXPECT_EQ(serverPvpDump(), before);
}

// Records no client of ours writes. Their owner uploads them with the account's own
// credentials, so what answers is the server's validation; a record it refuses is then stored
// straight into the store anyway, on SQLite and on PostgreSQL.
struct Hostile {
  const char* what;
  const char* document;
  int uploadStatus;  // the server's answer to the owner's insert and update
  bool fought;       // a fight starts (else the record is passed over and the search gives up)
  bool emptyTeam;    // nothing of it can fight: won at once
};

class PvpHostile : public PvpFlow,
                   public testing::WithParamInterface<std::tuple<Hostile, servertest::StoreKind>> {
 protected:
  servertest::StoreKind storeKind() const override { return std::get<1>(GetParam()); }
};

TEST_P(PvpHostile, IsRefusedByTheServerAndFoughtOrSkippedWithoutACrash) {
  const Hostile h = std::get<0>(GetParam());
  Player& evil = join("evil");
  const std::string auth = servertest::basic("evil", passwordOf(evil));
  const std::string doc = h.document;
  const longgu::server::Answer inserted =
      ask("/pvp/insert", "{\"data\" :{\"docs\" : " + doc + "}}", auth);
  EXPECT_EQ(inserted.status, h.uploadStatus) << inserted.body;
  const longgu::server::Answer updated = ask(
      "/pvp/update",
      "{\"data\" :{\"selector\" : {\"username\" : \"evil\"},\"document\" : " + doc + "}}", auth);
  EXPECT_EQ(updated.status, h.uploadStatus) << updated.body;
  if (h.uploadStatus == 200) {
    EXPECT_TRUE(serverRecord("evil").has_value());
  } else {
    // Refused: nothing was stored. Now past the validation.
    EXPECT_EQ(serverPvpDump(), "");
    plant("evil", 1000, h.document);
  }

  join("me");
  ASSERT_NE(openMenu(), nullptr);
  driver->stepHttpAnswers();
  // The top five reads past it: a damaged row does not spoil the answer it is part of.
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(driver->widgetText("numId_Label1"), "me");
  const bool fought = challenge();
  EXPECT_EQ(fought, h.fought) << message();
  if (fought) {
    // Fought to its end, whatever the stored team turned into.
    PvpFight* f = fight();
    ASSERT_TRUE(stepUntil([&] { return f->isStarted() || f->isOver(); }));
    EXPECT_EQ(f->core().alive[1] == 0, h.emptyTeam);
    ASSERT_TRUE(stepUntil([&] { return f->isOver(); }, 60 * 400));
    if (h.emptyTeam) {
      EXPECT_EQ(f->getOutcome(), battle::Outcome::kVictory);
    }
    waitForResult();
    EXPECT_EQ(serverInt("me", "point"), PvpHelper::pvpData()->point);
    EXPECT_TRUE(driver->widgetTouchEnabled("exit_Button"));
  } else {
    EXPECT_EQ(message(), PvpMenu::kNoOpponent);
    EXPECT_EQ(serverInt("me", "point"), 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, PvpHostile,
    testing::Combine(
        testing::Values(
            Hostile{"garbage creature list",
                    R"({"username":"evil","rating":1,"point":1000,"topRating":1,"energy":20,)"
                    R"("maxEnergy":20,"flagLevel":0,"creatureList":"x;;__;creature1_999_5_1_0_0_)"
                    R"(0_0;creature2_-4_9_2_0_0_0_0;creature3_3_1_9_0_0_0_0;"})",
                    400, true, true},
            Hostile{"huge numbers",
                    R"({"username":"evil","rating":-7,"point":99999999999,"topRating":1e300,)"
                    R"("energy":1e20,"maxEnergy":-1,"flagLevel":1000000,"creatureList":)"
                    R"("creature1_5_2000000000_1_2000000000_2000000000_2000000000_0;"})",
                    400, true, false},
            // Nobody in a team slot is a state the game has (the team screen empties every
            // slot): the server takes it from its owner, and a fight against it is won at once.
            Hostile{"empty team",
                    R"({"username":"evil","rating":1,"point":1000,"topRating":1,"energy":20,)"
                    R"("maxEnergy":20,"flagLevel":0,"creatureList":"creature1_5_3_0_0_0_0_0;"})",
                    200, true, true},
            Hostile{"members of the wrong kind",
                    R"({"username":17,"rating":"x","point":[1],"topRating":{},"energy":null,)"
                    R"("maxEnergy":true,"flagLevel":"9","creatureList":42})",
                    400, false, false},
            Hostile{"not JSON", R"({"username":"evil","creatureList":"creature1_)", 400, false,
                    false}),
        testing::Values(servertest::StoreKind::Sqlite, servertest::StoreKind::Postgres)),
    [](const testing::TestParamInfo<PvpHostile::ParamType>& info) {
      std::string name = std::get<0>(info.param).what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name + "_" + servertest::storeName(std::get<1>(info.param));
    });

}  // namespace

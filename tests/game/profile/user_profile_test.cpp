// The profile's local save: first start, round trip, the stored keys and the server copy.
#include <climits>
#include <type_traits>

#include "game/services/user_profile_manager.h"
#include "tests/game/data/game_test_env.h"

namespace {

// Tests how UserProfileManager loads and saves a player's profile through the local store and,
// when online, through a fake HTTP transport. Loading from a store without the "isHave" marker
// builds the first-start defaults and saves them; with the marker it reads the stored keys and
// brings numbers into range. Saving writes the store and, if Helper::isOnline() is true, also
// queues an update request, which the tests complete with deliverAnswers. The member tables below
// let helpers fill and compare whole profiles, and reopenStore makes a test read what reached the
// disk.
static_assert(std::is_same_v<decltype(UserProfile::onlineTime), double>);
// The times have to be doubles to keep their fractions. Near 1400000000 a float can only hold
// multiples of 128, so a value such as 1400000000.25 would be lost on the way. Changing one of
// these types stops the build here.
static_assert(std::is_same_v<decltype(UserProfile::loginTime), double>);
static_assert(std::is_same_v<decltype(UserProfile::createTime), double>);
static_assert(std::is_same_v<decltype(UserProfile::modifiTime), double>);
static_assert(std::is_same_v<decltype(UserProfile::gold), int>);

// The store, the fake transport and their helpers come from the base fixture. The tests rely on
// starting with a store that has no "isHave" marker, and on being offline until they switch
// Helper::isOnline() themselves.
class UserProfileTest : public gametest::GameTestEnv {};

// Every scalar field, to compare two profiles and to set distinct values.
struct IntMember {
  const char* key;
  // A pointer to member names a field without naming an object, so one loop can read or write the
  // same field in any profile. The key serves as the label in failure messages.
  int UserProfile::*field;
};
// A new int field of the profile needs a row here, or the round trip will not compare it.
// SaveWritesEveryKeyInItsOrder counts the rows of the three tables against the saved keys to catch
// a forgotten one. The bool isTutorial and the creature list fit none of the tables and are
// handled by hand.
const IntMember kInts[] = {
    {"userCost", &UserProfile::userCost},
    {"userLevel", &UserProfile::userLevel},
    {"userEx", &UserProfile::userEx},
    {"userMaxLevel", &UserProfile::userMaxLevel},
    {"energy", &UserProfile::energy},
    {"energyRecover", &UserProfile::energyRecover},
    {"gameLevel", &UserProfile::gameLevel},
    {"gold", &UserProfile::gold},
    {"cash", &UserProfile::cash},
    {"stuffGreen", &UserProfile::stuffGreen},
    {"stuffBlue", &UserProfile::stuffBlue},
    {"stuffPurple", &UserProfile::stuffPurple},
    {"stuffRed", &UserProfile::stuffRed},
    {"buildingMine", &UserProfile::buildingMine},
    {"buildingMineRecover", &UserProfile::buildingMineRecover},
    {"buildingFuse", &UserProfile::buildingFuse},
    {"buildingCastle", &UserProfile::buildingCastle},
    {"buildingFlag", &UserProfile::buildingFlag},
    {"buildingNest", &UserProfile::buildingNest},
    {"buildingNestRecover", &UserProfile::buildingNestRecover},
    {"nestOpenBox", &UserProfile::nestOpenBox},
    {"loginDayNumber", &UserProfile::loginDayNumber},
    {"creatureId", &UserProfile::creatureId},
    {"maxBox", &UserProfile::maxBox},
    {"isMineCanDraw", &UserProfile::isMineCanDraw},
    {"isNestCanDraw", &UserProfile::isNestCanDraw},
};
// The key of a text row has a second use: distinctProfile builds the field's value from it, which
// makes each text different.
struct TextMember {
  const char* key;
  std::string UserProfile::*field;
};
const TextMember kTexts[] = {
    {"username", &UserProfile::username},
    {"password", &UserProfile::password},
    {"email", &UserProfile::email},
    {"nestCreature", &UserProfile::nestCreature},
    {"levelTimes", &UserProfile::levelTimes},
    {"getGift", &UserProfile::getGift},
    {"firstLevels", &UserProfile::firstLevels},
};
struct DoubleMember {
  const char* key;
  double UserProfile::*field;
};
const DoubleMember kDoubles[] = {
    {"onlineTime", &UserProfile::onlineTime},
    {"loginTime", &UserProfile::loginTime},
    {"createTime", &UserProfile::createTime},
    {"modifiTime", &UserProfile::modifiTime},
};

// The size check returns from this helper before the loop can index past the shorter list, but it
// does not end the calling test. The cost is not compared, since the stored text does not carry
// it.
void expectSameCreatures(const CreatureRoster& a, const CreatureRoster& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->id, b[i]->id) << i;
    EXPECT_EQ(a[i]->category, b[i]->category) << i;
    EXPECT_EQ(a[i]->level, b[i]->level) << i;
    EXPECT_EQ(a[i]->location, b[i]->location) << i;
    EXPECT_EQ(a[i]->addDamage, b[i]->addDamage) << i;
    EXPECT_EQ(a[i]->addHp, b[i]->addHp) << i;
    EXPECT_EQ(a[i]->addSpeed, b[i]->addSpeed) << i;
    EXPECT_EQ(a[i]->ex, b[i]->ex) << i;
  }
}

// Doubles are compared exactly, with no tolerance, because the store must return the same value it
// was given. Both profiles need a creature list, as the two pointers are dereferenced without a
// check.
void expectSameProfile(const UserProfile& a, const UserProfile& b) {
  for (const auto& m : kInts) EXPECT_EQ(a.*m.field, b.*m.field) << m.key;
  for (const auto& m : kTexts) EXPECT_EQ(a.*m.field, b.*m.field) << m.key;
  for (const auto& m : kDoubles) EXPECT_EQ(a.*m.field, b.*m.field) << m.key;
  EXPECT_EQ(a.isTutorial, b.isTutorial);
  expectSameCreatures(*a.creatureList, *b.creatureList);
}

// The arguments follow the order of the stored text, so creature("creature9", 24, 7, 2, 3, 0, 1,
// 150) corresponds to "creature9_24_7_2_3_0_1_150;".
eng::RefPtr<OwnedCreature> creature(const std::string& id, int category, int level, int location,
                                    int addDamage, int addHp, int addSpeed, int ex) {
  auto c = eng::make<OwnedCreature>();
  c->id = id;
  c->category = category;
  c->level = level;
  c->location = location;
  c->addDamage = addDamage;
  c->addHp = addHp;
  c->addSpeed = addSpeed;
  c->ex = ex;
  return c;
}

// A profile in which every field differs from its default and from every other field.
eng::RefPtr<UserProfile> distinctProfile() {
  auto p = eng::make<UserProfile>();
  // The counter is raised before each use, so the fields get 1001, 1002 and so on in table order.
  // Two fields swapped by a save or a load would therefore differ in the comparison.
  int n = 1000;
  for (const auto& m : kInts) (*p).*m.field = ++n;
  // Levels within their limits, still distinct.
  int level = 0;
  // These seven fields are overwritten with 1 to 7: userLevel, for one, goes from 1002 to 1.
  // Loading limits levels, and a value changed by a limit would make the round trip fail although
  // the store worked. The small numbers do not clash with the others, which start above 1000.
  for (int* f : {&p->userLevel, &p->userMaxLevel, &p->buildingMine, &p->buildingFuse,
                 &p->buildingCastle, &p->buildingFlag, &p->buildingNest})
    *f = ++level;
  // Each text contains an underscore, non-ASCII characters, a semicolon and a double quote. The
  // first and third separate parts of the creature list and the quote delimits JSON strings, so
  // the local store must keep them all as plain content.
  for (const auto& m : kTexts) (*p).*m.field = std::string(m.key) + "_文本;\"";
  double t = 1400000000.25;
  // The sum is assigned after the addition, so the first time is 1400001000.75 and the second
  // 1400002001.25. All four are multiples of a quarter, which a double holds exactly, so the exact
  // comparison is sound.
  for (const auto& m : kDoubles) (*p).*m.field = (t += 1000.5);
  p->isTutorial = true;
  // Not in id order, so that a sorted decode would show.
  p->creatureList->push_back(creature("creature9", 24, 7, 2, 3, 0, 1, 150));
  p->creatureList->push_back(creature("creature2", 91, 60, 0, 0, 0, 0, 0));
  p->creatureList->push_back(creature("creature12", 0, 1, 1, 4, 2, 3, 53));
  return p;
}

TEST_F(UserProfileTest, FirstStartGivesTheDefaultsAndStoresThem) {
  // The marker decides which way loadProfile goes. If it were already set, the checks below would
  // be testing stored values instead of the defaults.
  ASSERT_FALSE(store().getBool("isHave"));
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->userCost, 25);
  EXPECT_EQ(p->userLevel, 1);
  EXPECT_EQ(p->userEx, 1);
  EXPECT_EQ(p->userMaxLevel, 999);
  EXPECT_EQ(p->energy, 120);
  EXPECT_EQ(p->gameLevel, 1);
  EXPECT_EQ(p->gold, 80000);
  EXPECT_EQ(p->username, "defult_username");
  EXPECT_EQ(p->password, "");
  EXPECT_EQ(p->email, GameSettings::kDefaultPlaceholderEmail);
  EXPECT_EQ(p->cash, 0);
  EXPECT_EQ(p->stuffBlue, 5);
  EXPECT_EQ(p->stuffGreen + p->stuffPurple + p->stuffRed, 0);
  EXPECT_TRUE(p->creatureList->empty());
  EXPECT_EQ(p->nestCreature, "0_");
  EXPECT_EQ(p->nestOpenBox, 1);
  EXPECT_EQ(p->levelTimes, "_");
  EXPECT_EQ(p->getGift, "");
  EXPECT_EQ(p->firstLevels, "");
  // The first-start profile is not the one initUserProfile builds: it has an empty roster, an
  // empty password and creatureId 22, while the new-account profile has two starter creatures, a
  // placeholder password and creatureId 10.
  EXPECT_EQ(p->creatureId, 22);
  EXPECT_EQ(p->maxBox, 30);
  EXPECT_FALSE(p->isTutorial);
  EXPECT_EQ(p->loginTime, 0.0);

  // Flushed: a store opened again from disk has the marker and every key.
  reopenStore();
  EXPECT_TRUE(store().getBool("isHave"));
  for (const std::string& key : UserProfileManager::saveKeyOrder())
    EXPECT_TRUE(store().has(key)) << key;
  EXPECT_EQ(store().getInt("gold"), 80000);
  // The marker is set by now, so this load takes its values from the store. Equality shows that
  // the defaults survive being written and read back.
  eng::RefPtr<UserProfile> again = UserProfileManager::loadProfile();
  expectSameProfile(*p, *again);
}

// Three sources are tried in rising priority: the built-in constant, the value in the store, and
// the value set in code. initUserProfile looks the setting up on each call, so the same call gives
// a new result after each change.
TEST_F(UserProfileTest, PlaceholderEmailAndPasswordAreSettings) {
  EXPECT_EQ(std::string(GameSettings::kDefaultPlaceholderPassword), "unset_logincode");
  EXPECT_EQ(std::string(GameSettings::kDefaultServerAccountPassword), "blank_signincode");
  EXPECT_EQ(UserProfileManager::initUserProfile()->password, "unset_logincode");

  store().setString(GameSettings::kPlaceholderEmailKey, "stored@example.invalid");
  store().setString(GameSettings::kPlaceholderPasswordKey, "stored_code");
  EXPECT_EQ(UserProfileManager::initUserProfile()->email, "stored@example.invalid");
  EXPECT_EQ(UserProfileManager::initUserProfile()->password, "stored_code");

  GameSettings::setPlaceholderPassword("override_code");  // a value set in code wins
  // The stored value from above is still present, so this result shows that the code value takes
  // precedence and not merely that it fills a gap.
  EXPECT_EQ(UserProfileManager::initUserProfile()->password, "override_code");
  GameSettings::setServerAccountPassword("server_code");
  EXPECT_EQ(GameSettings::serverAccountPassword(), "server_code");
}

TEST_F(UserProfileTest, NewAccountProfile) {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  EXPECT_EQ(p->gold, 80000);
  EXPECT_EQ(p->creatureId, 10);
  EXPECT_FALSE(p->isTutorial);
  ASSERT_EQ(p->creatureList->size(), 2u);
  // The expected starters are written out by hand. They differ in more than their ids: the second
  // one stands at location 4 and begins with 200 experience.
  auto starters = eng::make<CreatureRoster>();
  starters->push_back(creature("creature1", 12, 1, 1, 0, 0, 0, 0));
  starters->push_back(creature("creature2", 24, 1, 4, 0, 0, 0, 200));
  expectSameCreatures(*p->creatureList, *starters);
  EXPECT_FALSE(store().getBool("isHave"));  // building it stores nothing
}

TEST_F(UserProfileTest, RoundTripKeepsEveryFieldAndTheRosterOrder) {
  // This first load fills the store with defaults, so the save below has to replace existing
  // values under every key.
  UserProfileManager::loadProfile();
  eng::RefPtr<UserProfile> saved = distinctProfile();
  // saveProfile returns the very pointer it was given, not a copy.
  EXPECT_EQ(UserProfileManager::saveProfile(saved.get()), saved.get());
  reopenStore();
  eng::RefPtr<UserProfile> loaded = UserProfileManager::loadProfile();
  expectSameProfile(*saved, *loaded);
  EXPECT_NE(loaded.get(), saved.get());
  EXPECT_NE(loaded->creatureList.get(), saved->creatureList.get());  // an independent copy
  // The roster is stored as one string in the order the creatures were added, with creature9 in
  // front of creature2.
  EXPECT_EQ(store().getString("creatureList"),
            "creature9_24_7_2_3_0_1_150;creature2_91_60_0_0_0_0_0;creature12_0_1_1_4_2_3_53;");
  EXPECT_EQ(store().getDouble("loginTime"), saved->loginTime);  // the fraction survives
}

TEST_F(UserProfileTest, SaveWritesEveryKeyInItsOrder) {
  const std::vector<std::string> order = {"userCost",
                                          "userLevel",
                                          "userEx",
                                          "userMaxLevel",
                                          "energy",
                                          "gameLevel",
                                          "gold",
                                          "username",
                                          "password",
                                          "cash",
                                          "stuffGreen",
                                          "stuffBlue",
                                          "stuffPurple",
                                          "stuffRed",
                                          "nestCreature",
                                          "firstLevels",
                                          "loginDayNumber",
                                          "email",
                                          "creatureList",
                                          "energyRecover",
                                          "buildingMine",
                                          "buildingMineRecover",
                                          "buildingFuse",
                                          "buildingCastle",
                                          "buildingFlag",
                                          "buildingNest",
                                          "buildingNestRecover",
                                          "nestOpenBox",
                                          "levelTimes",
                                          "onlineTime",
                                          "modifiTime",
                                          "createTime",
                                          "loginTime",
                                          "creatureId",
                                          "maxBox",
                                          "isTutorial",
                                          "getGift",
                                          "isMineCanDraw",
                                          "isNestCanDraw"};
  // The whole list is compared, so moving a key fails just as adding or dropping one does.
  EXPECT_EQ(UserProfileManager::saveKeyOrder(), order);
  // Each table member is one of the saved keys, so nothing is left out of a save.
  size_t members = std::size(kInts) + std::size(kTexts) + std::size(kDoubles) + 2;  // + flag, list
  // The tables hold 26 ints, 7 texts and 4 doubles; with the flag and the list that makes 39. A
  // key added to the order without a table row would give 40 against 39.
  EXPECT_EQ(order.size(), members);
}

TEST_F(UserProfileTest, MissingKeysReadAsZeroOrEmpty) {
  // Setting the marker by hand sends the load to the stored keys. Missing ones then read as zero
  // or empty and do not fall back to first-start defaults: energy is 0, not 120, and levelTimes is
  // "", not "_".
  store().setBool("isHave", true);
  store().setInt("gold", 5);
  store().setString("creatureList", "creature1_3_2_1_0_0_0_9;");
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->gold, 5);
  EXPECT_EQ(p->energy, 0);
  EXPECT_EQ(p->maxBox, 0);
  EXPECT_EQ(p->levelTimes, "");
  EXPECT_EQ(p->loginTime, 0.0);
  EXPECT_FALSE(p->isTutorial);
  ASSERT_EQ(p->creatureList->size(), 1u);
  EXPECT_EQ(p->creatureList->at(0)->ex, 9);
}

TEST_F(UserProfileTest, StoredNumbersOutOfRangeAreBroughtIntoRange) {
  // An edited store: a flag level of INT_MAX made the battle read building row INT_MAX + 11.
  store().setBool("isHave", true);
  // Both ends of the ranges are covered: values that are too large, such as this one, come back as
  // the field's maximum, and the negative ones below come back as 0.
  store().setInt("buildingFlag", INT_MAX);
  store().setInt("buildingCastle", -4);
  store().setInt("userLevel", 5000);
  store().setInt("gold", -100);
  store().setInt("creatureId", INT_MAX);
  // The creature has its own limits, applied while the list text is decoded. Two growth values and
  // the experience are too high and the third growth value is negative, while level 3 is valid and
  // must come through unchanged.
  store().setString("creatureList", "creature1_12_3_1_2147483647_2147483647_-5_2147483647;");
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->buildingFlag, UserProfile::kMaxBuildingLevel);
  EXPECT_EQ(p->buildingCastle, 0);
  EXPECT_EQ(p->userLevel, UserProfile::kMaxUserLevel);
  EXPECT_EQ(p->gold, 0);
  EXPECT_EQ(p->creatureId, UserProfile::kMaxCreatureId);
  ASSERT_EQ(p->creatureList->size(), 1u);
  EXPECT_EQ(p->creatureList->at(0)->addDamage, CreatureLimits::kMaxGrowthPoints);
  EXPECT_EQ(p->creatureList->at(0)->addHp, CreatureLimits::kMaxGrowthPoints);
  EXPECT_EQ(p->creatureList->at(0)->addSpeed, 0);
  EXPECT_EQ(p->creatureList->at(0)->ex, CreatureLimits::kMaxExperience);
  EXPECT_EQ(p->creatureList->at(0)->level, 3);
}

// The middle entry has fewer than eight fields and is skipped, while its neighbours are kept in
// order. Saving writes the list from memory, so the short entry is also gone from the store
// afterwards.
TEST_F(UserProfileTest, DamagedRosterEntryCostsOnlyThatEntry) {
  store().setBool("isHave", true);
  store().setString("creatureList",
                    "creature1_12_1_1_0_0_0_0;creature5_3_;creature2_24_1_4_0_0_0_200;");
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  ASSERT_EQ(p->creatureList->size(), 2u);
  UserProfileManager::saveProfile(p.get());
  EXPECT_EQ(store().getString("creatureList"),
            "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;");
}

// A new account on a new device: its starter profile is saved before anything was loaded.
TEST_F(UserProfileTest, SaveBeforeAnyLoadStoresTheGivenProfile) {
  eng::RefPtr<UserProfile> starter = UserProfileManager::initUserProfile();
  starter->username = "uid42";
  UserProfileManager::saveProfile(starter.get());
  // The save itself must set the marker. Without it the next load would count as a first start and
  // replace this profile with the defaults.
  EXPECT_TRUE(store().getBool("isHave"));
  reopenStore();
  eng::RefPtr<UserProfile> loaded = UserProfileManager::loadProfile();
  expectSameProfile(*starter, *loaded);
  // First-start defaults have no creatures, so the two starters confirm that the load returned the
  // given profile.
  EXPECT_EQ(loaded->creatureList->size(), 2u);
}

TEST_F(UserProfileTest, OfflineSaveSendsNothing) {
  // The transport is installed before the load because a first start already saves; a request sent
  // at that point would be recorded too.
  eng::FakeHttpTransport* http = installFakeHttp();
  Helper::isOnline() = false;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();  // first start saves too
  p->gold = 1;
  UserProfileManager::saveProfile(p.get());
  deliverAnswers();
  EXPECT_TRUE(http->requests().empty());
  // An empty request list alone would not rule out a request still waiting in the client, so the
  // pending count is checked as well.
  EXPECT_EQ(eng::HttpClient::shared().pending(), 0);
}

TEST_F(UserProfileTest, FirstStartOnlinePostsTheDefaults) {
  eng::FakeHttpTransport* http = installFakeHttp();
  Helper::isOnline() = true;
  UserProfileManager::loadProfile();
  deliverAnswers();
  // The single request comes from the save that loadProfile makes on a first start.
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_NE(http->requests()[0].body.find("\"username\" : \"defult_username\""), std::string::npos);
  // A later load reads the store and sends nothing.
  UserProfileManager::loadProfile();
  deliverAnswers();
  // The count covers the whole test, so a total of 1 means that the second load added nothing.
  EXPECT_EQ(http->requests().size(), 1u);
}

// The body of the update request, written out in full: selector, then the document under
// "document", members in their fixed order, spaces as the server expects them.
const char* const kUpdateBody =
    "{\"data\" :{\"selector\" : {\"username\" : \"player1\",\"password\":\"pw\"},"
    "\"document\" : {\"username\" : \"player1\",\"password\" : \"pw\",\"email\" : \"p@x\","
    "\"userCost\" : 25,\"userLevel\" : 3,\"userEx\" : 150,\"userMaxLevel\" : 999,"
    "\"energy\" : 96,\"energyRecover\" : 1400000300,\"gameLevel\" : 7,\"gold\" : 81234,"
    "\"cash\" : 12,\"isMineCanDraw\" : 1,\"isNestCanDraw\" : 0,\"stuffGreen\" : 2,"
    "\"stuffBlue\" : 5,\"stuffPurple\" : 1,\"stuffRed\" : 0,\"buildingMine\" : 2,"
    "\"buildingMineRecover\" : 1400003600,\"buildingFuse\" : 1,\"buildingCastle\" : 3,"
    "\"buildingFlag\" : 4,\"buildingNest\" : 1,\"buildingNestRecover\" : 1400007200,"
    "\"nestOpenBox\" : 2,\"loginDayNumber\" : 3,\"onlineTime\" : 0,"
    "\"loginTime\" : 1400000000,\"createTime\" : 1399000000,\"modifiTime\" : 1400000100,"
    "\"creatureId\" : 10,\"maxBox\" : 30,\"isTutorial\" : 1,"
    "\"creatureList\" : \"creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;\","
    "\"nestCreature\" : \"0_\",\"levelTimes\" : \"__level7_\",\"getGift\" : \"gift2Day_\","
    "\"firstLevels\" : \"level1level2\"}}}";

// The values here and the text of kUpdateBody have to change together. Fields not set below come
// from initUserProfile and appear in the body too, among them userCost 25, stuffBlue 5, creatureId
// 10, maxBox 30 and the two starter creatures.
eng::RefPtr<UserProfile> playerProfile() {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "player1";
  p->password = "pw";
  p->email = "p@x";
  p->userLevel = 3;
  p->userEx = 150;
  p->energy = 96;
  p->energyRecover = 1400000300;
  p->gameLevel = 7;
  p->gold = 81234;
  p->cash = 12;
  p->isMineCanDraw = 1;
  p->stuffGreen = 2;
  p->stuffPurple = 1;
  p->buildingMine = 2;
  p->buildingMineRecover = 1400003600;
  p->buildingFuse = 1;
  p->buildingCastle = 3;
  p->buildingFlag = 4;
  p->buildingNest = 1;
  p->buildingNestRecover = 1400007200;
  p->nestOpenBox = 2;
  p->loginDayNumber = 3;
  p->loginTime = 1400000000.4;  // times are sent as whole numbers
  p->createTime = 1399000000;
  // The body has 1400000100 for this time and 1400000000 for the login time of 1400000000.4, so
  // times are rounded to the nearest whole number and not cut off.
  p->modifiTime = 1400000099.5;
  p->isTutorial = true;
  p->levelTimes = "__level7_";
  p->getGift = "gift2Day_";
  p->firstLevels = "level1level2";
  return p;
}

TEST_F(UserProfileTest, OnlineSaveSendsExactlyOneUpdateRequest) {
  // The first start is done while offline, so its save posts nothing and the request counted below
  // can only come from the explicit save.
  UserProfileManager::loadProfile();  // offline first start
  eng::FakeHttpTransport* http = installFakeHttp();
  Helper::isOnline() = true;
  GameSettings::setServerBaseUrl("http://127.0.0.1:9001");
  gametest::LogLines log;
  // The test holds no reference to the profile once this statement ends, so the request delivered
  // next must carry its own text.
  UserProfileManager::saveProfile(playerProfile().get());
  EXPECT_EQ(deliverAnswers(), 1);

  const std::vector<eng::HttpRequest> requests = http->requests();  // a copy
  ASSERT_EQ(requests.size(), 1u);
  const eng::HttpRequest& r = requests[0];
  EXPECT_EQ(r.url, "http://127.0.0.1:9001/db/update");
  EXPECT_EQ(r.method, eng::HttpRequest::Method::Post);
  EXPECT_EQ(r.headers, std::vector<std::string>{"Content-Type: application/json; charset=utf-8"});
  EXPECT_EQ(r.tag, "POST");
  // The body is compared as a whole string, so member order, spacing and number format are all
  // part of what is checked.
  EXPECT_EQ(r.body, kUpdateBody);
  EXPECT_TRUE(log.contains("POST completed"));
  // The local save is complete whatever the server says.
  reopenStore();
  EXPECT_EQ(store().getInt("gold"), 81234);
}

TEST_F(UserProfileTest, FailedServerUpdateKeepsTheLocalSave) {
  // The defaults are stored before the failing transport is installed, so the load further down
  // reads the store and only the explicit save meets the failure.
  UserProfileManager::loadProfile();
  installFakeHttp([](const eng::HttpRequest&) {
    eng::HttpResponse r;
    r.errorBuffer = "Couldn't connect to server";
    return r;
  });
  Helper::isOnline() = true;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->gold = 7;
  gametest::LogLines log;
  UserProfileManager::saveProfile(p.get());
  // The failure becomes known only when the answers are delivered, after saveProfile has returned.
  // That is why the log is checked after this call, and why the result can't undo the local write.
  deliverAnswers();
  EXPECT_TRUE(log.contains("response failed"));
  EXPECT_TRUE(log.contains("error buffer: Couldn't connect to server"));
  reopenStore();
  EXPECT_EQ(store().getInt("gold"), 7);
}

TEST_F(UserProfileTest, DailyLogCountsWinsOfAStage) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  ASSERT_EQ(p->levelTimes, "_");
  // Each win appends "_level7_" to the initial "_", which gives "__level7__level7_" after two
  // rounds. Every token brings both of its underscores, so neighbouring tokens share none and both
  // are counted.
  for (int i = 0; i < 2; ++i) p->levelTimes += "_level" + Helper::intToString(7) + "_";
  UserProfileManager::saveProfile(p.get());
  const std::string log = UserProfileManager::loadProfile()->levelTimes;
  EXPECT_EQ(Helper::countToken(log, "_level7_"), 2);
  // The closing underscore is part of the token, so a search for stage 1 would not match a stage
  // whose number merely begins with 1.
  EXPECT_EQ(Helper::countToken(log, "_level1_"), 0);
}

}  // namespace

// The profile's one field table: both orders name every field once, and each key names the
// member it reads, so a field added to the profile cannot be left out of the store or the server
// document.
#include "game/model/profile_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/services/documents.h"
#include "game/services/user_profile_manager.h"

namespace {

TEST(ProfileFields, BothOrdersHoldEveryFieldOnce) {
  const auto& store = ProfileFields::storeOrder();
  const auto& document = ProfileFields::documentOrder();
  std::set<const ProfileField*> inStore(store.begin(), store.end());
  std::set<const ProfileField*> inDocument(document.begin(), document.end());
  EXPECT_EQ(inStore.size(), store.size());  // no field twice
  EXPECT_EQ(inDocument.size(), document.size());
  EXPECT_EQ(inStore, inDocument);
  EXPECT_EQ(store.size(), 39u);  // every field of the profile
  EXPECT_EQ(UserProfileManager::saveKeyOrder().front(), "userCost");
  EXPECT_EQ(online::profileDocumentMembers().front(), "username");
  EXPECT_EQ(ProfileFields::find("nope"), nullptr);
}

TEST(ProfileFields, EachKeyReadsItsOwnMember) {
  // A profile whose every number differs: a key bound to the wrong member shows up here.
  UserProfile p;
  int n = 1;
  for (const ProfileField* f : ProfileFields::storeOrder()) {
    switch (f->kind) {
      case ProfileField::Int:
        p.*f->i = n;
        break;
      case ProfileField::Text:
        p.*f->s = f->key;
        break;
      case ProfileField::Double:
        p.*f->d = n + 0.5;
        break;
      default:
        break;
    }
    ++n;
  }
  EXPECT_EQ(p.userCost, 1);
  EXPECT_EQ(p.username, "username");
  EXPECT_EQ(p.nestCreature, "nestCreature");
  EXPECT_EQ(p.isNestCanDraw, 39);
  EXPECT_EQ(p.loginTime, 33.5);
  EXPECT_EQ(p.buildingNestRecover, 27);
}

}  // namespace

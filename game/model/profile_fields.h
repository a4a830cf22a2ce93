#pragma once
// The profile's fields described once: key (the store key and the server document member),
// kind and member. The store and the server document write them in two different orders.

#include <string>
#include <vector>

#include "game/model/user_profile.h"

struct ProfileField {
  enum Kind { Int, Text, Double, Bool, Roster };
  const char* key;
  Kind kind;
  int UserProfile::*i = nullptr;
  std::string UserProfile::*s = nullptr;
  double UserProfile::*d = nullptr;
  bool UserProfile::*b = nullptr;
};

class ProfileFields {
 public:
  // Every field once, by key; null for an unknown key.
  static const ProfileField* find(const std::string& key);
  // The order a save writes them to the store.
  static const std::vector<const ProfileField*>& storeOrder();
  // The order of the members of the server's profile document.
  static const std::vector<const ProfileField*>& documentOrder();
};

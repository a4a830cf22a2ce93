#pragma once
// The JSON fragments the client sends to the game server, and the reading of a profile
// document. Every text value goes through eng::jsonEscape.

#include <string>
#include <vector>

#include "engine/services/json.h"
#include "game/model/user_profile.h"

namespace online {

// A text as a JSON string literal, quotes included.
std::string quoted(const std::string& text);

// `"<member>" : {"username" : "u",...,"firstLevels" : "t"}`; member is "docs" or "document".
std::string profileDocument(const UserProfile& profile, const std::string& member = "docs");

struct PvpDocumentFields {
  std::string username;
  int rating = 0;
  int point = 0;
  int topRating = 0;
  int energy = 0;
  int maxEnergy = 0;
  int flagLevel = 0;
  std::string creatureList;  // the creature list text
};
// `"<member>" : {"username" : "u","rating" : n,...,"creatureList" : "t"}`.
std::string pvpDocument(const PvpDocumentFields& fields, const std::string& member = "docs");

// Members of the profile document, in the order they are written.
const std::vector<std::string>& profileDocumentMembers();

// Copies `members` of a profile document into `profile`: integers with the reader's integer
// conversion, the four times as doubles, texts as strings (missing: 0, 0.0, ""), "creatureList"
// decoded, "isTutorial" true exactly when it reads as 1. Unknown member names are ignored.
void readProfileDocument(const eng::JsonValue& document, UserProfile& profile,
                         const std::vector<std::string>& members);
// All members of the profile document.
void readProfileDocument(const eng::JsonValue& document, UserProfile& profile);

}  // namespace online

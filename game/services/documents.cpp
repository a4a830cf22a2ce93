/*
 * Writes profiles and PvP records as JSON fragments and reads a profile document back into a
 * UserProfile. A fragment is one member with its object, such as "docs" : {...}, without outer
 * braces, so the caller places it inside an object of its own. Writing, the list of member names
 * and reading all walk ProfileFields::documentOrder(), which keeps the three in step. A new field
 * kind needs a case in both switches, the writing one and the reading one.
 */
#include "game/services/documents.h"

#include "engine/services/log.h"
#include "game/model/profile_fields.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace online {

namespace {

// Writes `"key" : value`, after a comma unless it is the first member.
class ObjectWriter {
 public:
  explicit ObjectWriter(const std::string& member) : out_("\"" + member + "\" : {") {}
  // The value must already be JSON, since it is appended as it is; text() quotes and escapes
  // first. With member "docs", text("username", "u") and then number("rating", 5) give "docs" :
  // {"username" : "u","rating" : 5} after finish().
  void raw(const char* key, const std::string& value) {
    if (!first_) out_ += ",";
    first_ = false;
    out_ += "\"";
    out_ += key;
    out_ += "\" : ";
    out_ += value;
  }
  void text(const char* key, const std::string& value) { raw(key, quoted(value)); }
  void number(const char* key, int value) { raw(key, Helper::intToString(value)); }
  // Returns a copy with the closing brace and leaves out_ open.
  std::string finish() { return out_ + "}"; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string quoted(const std::string& text) {
  // Built by appending: GCC 12 at -O3 reports a false -Wrestrict on "\"" + std::string.
  std::string out(1, '"');
  out += eng::jsonEscape(text);
  out += '"';
  return out;
}

const std::vector<std::string>& profileDocumentMembers() {
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const ProfileField* field : ProfileFields::documentOrder()) n.push_back(field->key);
    return n;
  }();
  return names;
}

std::string profileDocument(const UserProfile& p, const std::string& member) {
  ObjectWriter w(member);
  for (const ProfileField* field : ProfileFields::documentOrder()) {
    const ProfileField& m = *field;
    switch (m.kind) {
      case ProfileField::Text:
        w.text(m.key, p.*m.s);
        break;
      case ProfileField::Int:
        w.number(m.key, p.*m.i);
        break;
      case ProfileField::Double:
        w.raw(m.key, Helper::doubleToString(p.*m.d));
        break;
      // Bool and Roster name their profile member directly instead of going through a member
      // pointer, so each kind can serve just one field. The flag travels as 1 or 0, not true or
      // false, to match the reader's test against 1.
      case ProfileField::Bool:
        w.number(m.key, p.isTutorial ? 1 : 0);
        break;
      case ProfileField::Roster:
        // The roster goes out as one encoded text, not as a nested JSON array.
        w.text(m.key, UserProfileManager::ArrayToString(p.creatureList.get()));
        break;
    }
  }
  return w.finish();
}

std::string pvpDocument(const PvpDocumentFields& f, const std::string& member) {
  ObjectWriter w(member);
  w.text("username", f.username);
  w.number("rating", f.rating);
  w.number("point", f.point);
  w.number("topRating", f.topRating);
  w.number("energy", f.energy);
  w.number("maxEnergy", f.maxEnergy);
  w.number("flagLevel", f.flagLevel);
  w.text("creatureList", f.creatureList);
  return w.finish();
}

// Fields not listed in names keep their value from the document step, but a listed name missing
// from the document still overwrites its field. The range check runs once, after the last name.
void readProfileDocument(const eng::JsonValue& doc, UserProfile& p,
                         const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (const ProfileField* field : ProfileFields::documentOrder()) {
      const ProfileField& m = *field;
      if (name != m.key) continue;
      eng::JsonValue v = doc[name];
      switch (m.kind) {
        case ProfileField::Text:
          p.*m.s = v.asString();
          break;
        case ProfileField::Int:
          p.*m.i = v.asInt();
          break;
        case ProfileField::Double:
          p.*m.d = v.asDouble();
          break;
        case ProfileField::Bool:
          p.isTutorial = v.asInt() == 1;
          break;
        case ProfileField::Roster:
          // The decoded roster replaces the old array; nothing is merged.
          p.creatureList = UserProfileManager::StringToArray(v.asString());
          break;
      }
      // Leaves the inner loop only, so the next name starts again at the top of the field table.
      break;
    }
  }
  // A server copy is outside input like an edited store.
  if (p.clampToLimits()) eng::log("readProfileDocument: numbers brought into range");
}

void readProfileDocument(const eng::JsonValue& doc, UserProfile& p) {
  readProfileDocument(doc, p, profileDocumentMembers());
}

}  // namespace online

/*
 * Checks the typed team and enemy texts of a battle set-up and rewrites them into the form the
 * records hold. Each entry is split at '_', its species is looked up, its numbers are parsed and
 * checked against the creature table, and the fields are joined again. The first problem found
 * ends the check with a text naming the entry. The creature table must be loaded beforehand:
 * without it no species is known.
 */
#include "game/sim/setup_texts.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <vector>

#include "game/model/game_type.h"
#include "game/services/helper.h"

namespace {

// strtoll stops at the first character it cannot use, so the text is a number only when end has
// reached the terminator. An empty text would pass that test and is refused first. The range keeps
// the value within a 32-bit int, so callers can narrow it.
bool wholeNumber(const std::string& text, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older ERANGE would make a good
  // number fail.
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && errno != ERANGE && out >= -2147483647 && out <= 2147483647;
}

// Comparing out with itself fails only for NaN. Infinity passes here and is left to the caller's
// range check.
bool realNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return *end == '\0' && out == out;
}

// The species number of a number, a Chinese name or an English name; -1 when none.
int speciesOf(const std::string& text) {
  const int n = Helper::allCreatureData() ? static_cast<int>(Helper::allCreatureData()->size()) : 0;
  long long number = 0;
  // A text that reads as a number is never tried as a name, so with 92 species "92" gives -1.
  if (wholeNumber(text, number)) return number >= 0 && number < n ? static_cast<int>(number) : -1;
  for (int i = 0; i < n; ++i) {
    const CreatureBaseData* d = Helper::creatureData(i);
    if (d && (d->name == text || d->nameEn == text)) return i;
  }
  return -1;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string checkSetupTexts(BattleSetup& setup) {
  static const char* kTeamFields[] = {"id",        "species", "level",    "slot",
                                      "addDamage", "addHp",   "addSpeed", "ex"};
  std::set<long long> slots;
  int members = 0;
  for (size_t i = 0; i < setup.team.size(); ++i) {
    std::string& entry = setup.team[i];
    // Built before the species is replaced, so messages quote the entry as it was typed.
    const std::string where = "team entry " + std::to_string(i + 1) + " " + quoted(entry) + ": ";
    std::vector<std::string> f = Helper::splitString(entry, "_");
    if (f.size() != 8)
      return where + std::to_string(f.size()) +
             " fields, expected 8 (id_species_level_slot_addDamage_addHp_addSpeed_ex)";
    const int species = speciesOf(f[1]);
    if (species < 0)
      return where + "species " + quoted(f[1]) + " is unknown (give its number 0.." +
             std::to_string(Helper::allCreatureData() ? Helper::allCreatureData()->size() - 1 : 0) +
             " in the species file's row order, its Chinese name or its English name)";
    f[1] = std::to_string(species);
    // Indexed like f and kTeamFields. Places 0 and 1 stay unused: the id is kept as typed and the
    // species is already resolved.
    long long v[8] = {};
    for (int k = 2; k < 8; ++k)
      if (!wholeNumber(f[static_cast<size_t>(k)], v[k]))
        return where + kTeamFields[k] + " " + quoted(f[static_cast<size_t>(k)]) +
               " is not a whole number";
    const CreatureBaseData* d = Helper::creatureData(species);
    if (v[2] < 1 || v[2] > d->maxLevel)
      return where + "level " + std::to_string(v[2]) + " is outside 1.." +
             std::to_string(d->maxLevel) + " (the cap of species " + std::to_string(species) + " " +
             d->name + ")";
    if (v[3] < 1 || v[3] > 4) return where + "slot " + std::to_string(v[3]) + " is outside 1..4";
    if (!slots.insert(v[3]).second)
      return where + "slot " + std::to_string(v[3]) + " is used twice";
    if (++members > 4) return where + "more than four creatures";
    // Entries are rewritten one at a time, so when a later one fails the earlier ones already hold
    // species numbers.
    entry.clear();
    for (size_t k = 0; k < f.size(); ++k) entry += (k ? "_" : "") + f[k];
  }
  if (setup.enemies.empty()) return "";
  std::vector<std::string> texts = Helper::splitString(setup.enemies, ";");
  if (texts.size() > 4)
    return "--enemies: " + std::to_string(texts.size()) + " enemies, at most four";
  static const char* kEnemyFields[] = {"species",   "level", "spare",   "drop",
                                       "addDamage", "addHp", "addSpeed"};
  // Collected apart from setup.enemies, which keeps its typed text when an enemy fails.
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string text = texts[i];
    const std::string where = "enemy " + std::to_string(i + 1) + " " + quoted(text) + ": ";
    // The word "empty" skips the checks and keeps its place in the list.
    if (text != "empty") {
      std::vector<std::string> f = Helper::splitString(text, "_");
      if (f.size() < 4 || f.size() > 7)
        return where + std::to_string(f.size()) +
               " fields, expected 4 to 7 (species_level_spare_drop[_addDamage[_addHp[_addSpeed]]])";
      const int species = speciesOf(f[0]);
      if (species < 0)
        return where + "species " + quoted(f[0]) +
               " is unknown (give its Chinese name, its English name or its number)";
      long long whole = 0;
      double chance = 0;
      for (size_t k = 1; k < f.size(); ++k) {
        // The drop chance is the one field that may be a fraction.
        if (k == 3) {
          if (!realNumber(f[k], chance)) return where + "drop " + quoted(f[k]) + " is not a number";
          if (chance < 0 || chance > 1) return where + "drop chance " + f[k] + " is outside 0..1";
          continue;
        }
        if (!wholeNumber(f[k], whole))
          return where + kEnemyFields[k] + " " + quoted(f[k]) + " is not a whole number";
        const CreatureBaseData* d = Helper::creatureData(species);
        if (k == 1 && (whole < 1 || whole > d->maxLevel))
          return where + "level " + f[k] + " is outside 1.." + std::to_string(d->maxLevel) +
                 " (the cap of " + d->name + ")";
      }
      // The stage file's form names the species in Chinese.
      f[0] = Helper::creatureData(species)->name;
      // "3_5_0_0.5" becomes the name of species 3 followed by "_5_0_0.5"; the numbers keep their
      // typed form.
      text.clear();
      for (size_t k = 0; k < f.size(); ++k) text += (k ? "_" : "") + f[k];
    }
    out += (i ? ";" : "") + text;
  }
  setup.enemies = out;
  return "";
}

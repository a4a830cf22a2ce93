/*
 * Turns one creature's entry text into a map by splitting it at "_" and pairing pieces with keys()
 * by position, so reordering that list changes how existing entries are read.
 */
#include "game/model/creature_entry.h"

#include "game/model/text_helper.h"

const std::vector<std::string>& CreatureEntry::keys() {
  static const std::vector<std::string> k = {"id",        "category", "level",    "location",
                                             "addDamage", "addHp",    "addSpeed", "ex"};
  return k;
}

CreatureEntryMap CreatureEntry::setValue(const std::vector<std::string>& fields) {
  CreatureEntryMap map;
  const auto& k = keys();
  // Starts at 1 because getUserCreatureDataSingle fills "id" itself; surplus fields are ignored.
  for (size_t i = 1; i < k.size() && i < fields.size(); ++i) map[k[i]] = fields[i];
  return map;
}

CreatureEntryMap CreatureEntry::getUserCreatureDataSingle(const std::string& entry) {
  std::vector<std::string> fields = TextHelper::splitString(entry, "_");
  CreatureEntryMap map = setValue(fields);
  if (!fields.empty()) map["id"] = fields[0];
  return map;
}

std::string CreatureEntry::getstring(int number) { return TextHelper::intToString(number); }

#pragma once
// The entry map of one owned creature: "id", "category", "level", "location", "addDamage",
// "addHp", "addSpeed", "ex" -> the fields of the entry text "id_category_..._ex".

#include <map>
#include <string>
#include <vector>

using CreatureEntryMap = std::map<std::string, std::string>;

class CreatureEntry {
 public:
  // The eight keys in entry order.
  static const std::vector<std::string>& keys();

  // Splits the entry at "_" and maps every field present ("id" and the seven numbers). A short
  // entry maps only the fields it has.
  static CreatureEntryMap getUserCreatureDataSingle(const std::string& entry);
  // Fields 1..7 of an entry already split into its fields ("category" .. "ex").
  static CreatureEntryMap setValue(const std::vector<std::string>& fields);
  // Decimal text of an integer.
  static std::string getstring(int number);
};

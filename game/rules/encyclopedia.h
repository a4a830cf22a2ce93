#pragma once
// The encyclopedia's six tabs: four races shown as family trees and the heroes and the others
// shown as lists, each with its fixed species, race label and texts.

#include <array>
#include <string>
#include <vector>

namespace rules {

struct EncyclopediaTab {
  const char* button;  // "heroTab_Button", ...
  const char* race;    // "Hero", ...
  const char* info;
  const char* description;
  bool tree;
  std::vector<int> species;  // a tree's twelve buttons in order, or the list in order
};

// Dragon, Undead, Spirit, Puppet, Hero, Other.
const std::array<EncyclopediaTab, 6>& encyclopediaTabs();
// The tab whose race label is `race`, or null.
const EncyclopediaTab* encyclopediaTab(const std::string& race);
// Columns of the encyclopedia's two-row list for n species.
inline int encyclopediaColumns(int n) { return n <= 0 ? 0 : n / 2 + n % 2; }

}  // namespace rules

#pragma once
// The asset check: every layout, widget, armature, movement, sprite frame and particle file the
// game looks up by name is in the content. A missing one never crashes the game (it shows a
// placeholder or a fallback screen), so only this check tells that the content is incomplete.
// Names come from the game's own tables where it has them (the screens' preload lists and
// widget tables) and, for everything formed from a species, from the species file of the
// content being checked.

#include <string>
#include <vector>

#include "game/checks/content_check.h"

namespace assetcheck {

using contentcheck::Violation;

// How a screen finds a widget inside the one it found before.
enum class Find {
  kSeek,   // anywhere below, the widget itself included (seekWidgetByName)
  kChild,  // a direct child (getChildByName)
};

struct WidgetNeed {
  std::string name;
  std::string kind;  // the class the screen takes it as: "Widget" (any), "Panel", "Button", ...
  Find find = Find::kSeek;
  std::vector<WidgetNeed> children;  // looked up inside this one
};

struct LayoutNeed {
  std::string file;  // "Export/UI/FightMenu.ExportJson"
  std::string user;  // who loads it, for the messages
  std::vector<WidgetNeed> widgets;
};

struct ArmatureNeed {
  std::string file;
  std::string user;
  std::string armature;                // empty: the file only has to exist and parse
  std::vector<std::string> movements;  // played by name
  // Played with their own loop setting and waited for: a looping one would never end.
  std::vector<std::string> mustEnd;
};

// The layouts the game's screens load and the widgets they look up: the screens' own widget
// tables.
const std::vector<LayoutNeed>& layoutNeeds();
// The armatures whose names do not depend on the species table.
std::vector<ArmatureNeed> fixedArmatureNeeds();

// Every violation found in the content under `resourceDir`, one per missing or faulty name, as
// "file:-:name: message" through contentcheck::format. Empty when everything is there.
std::vector<Violation> check(const std::string& resourceDir);

}  // namespace assetcheck

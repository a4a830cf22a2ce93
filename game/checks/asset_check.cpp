// The asset check. Each descriptor is read with the engine's own reader into a private instance
// (a layout tree, an armature data manager, a sprite-frame cache), so the check sees exactly
// what the game would and leaves the shared caches alone.
#include "game/checks/asset_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "engine/assets/armature_data.h"
#include "engine/assets/particle_system.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_field.h"
#include "game/rules/mine.h"
#include "game/screens/base/castle_menu.h"
#include "game/screens/base/flag_menu.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/battle/lost_menu.h"
#include "game/screens/battle/win_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/creatures/base_scroll_view.h"
#include "game/screens/creatures/card.h"
#include "game/screens/creatures/creature_info.h"
#include "game/screens/creatures/select_box.h"
#include "game/screens/creatures/select_hero_menu.h"
#include "game/screens/creatures/team_menu.h"
#include "game/screens/creatures/touch_sprite.h"
#include "game/screens/login/login.h"
#include "game/screens/shop/buy_gold_menu.h"
#include "game/screens/shop/every_day_menu.h"
#include "game/screens/shop/gift_menu.h"
#include "game/screens/shop/store_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace assetcheck {
namespace {

namespace fs = std::filesystem;

// Serves both as the path the creature table is opened from and as the file name on the violations
// about that table, so a report names the file that was read.
const char* const kCreatureFile = "KVA Monster List.json";
// Chapters run from 1 to this value inclusive. Two loops depend on it, the stage armatures in
// fixedArmatureNeeds and the particle files in check. Between them a chapter is covered by one or
// the other, because both ask decorationParticles which kind it has.
constexpr int kChapters = 12;
// Stones count from 1, so the value 4 makes battleFrames ask for stuff_1.png to stuff_4.png.
constexpr int kStoneKinds = 4;

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Collects findings in the order the checks make them. It holds a reference to the caller's
// vector, which has to outlive it; check declares the vector just before the sink, so the sink is
// destroyed first.
class Sink {
 public:
  explicit Sink(std::vector<Violation>& out) : out_(out) {}
  void add(const std::string& file, const std::string& key, const std::string& message) {
    out_.push_back({file, -1, key, message});
  }

 private:
  std::vector<Violation>& out_;
};

// The file's bytes; nullopt with the reason when it is missing or cannot be read.
std::optional<std::string> readAsset(const std::string& dir, const std::string& name,
                                     std::string& why) {
  fs::path path = fs::path(dir) / name;
  // With an error code the filesystem calls report failure through their result instead of
  // throwing. A path whose status cannot be determined therefore counts as "missing" and the check
  // goes on with the next file.
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    why = "missing";
    return std::nullopt;
  }
  // Without this test a directory bearing the asset's name would get past the existence test and
  // reach the stream.
  if (!fs::is_regular_file(path, ec)) {
    why = "is not a file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // A failed open leaves the fail bit set without the end-of-file bit, so both tests are false and
  // the reason is given. An empty file opens normally and comes back as an empty string, not as
  // nullopt; judging its content is left to the reader that parses it.
  if (!in.good() && !in.eof()) {
    why = "cannot be read";
    return std::nullopt;
  }
  return ss.str();
}

// The readers put the file in front of their messages; the violation names it already.
std::string withoutPrefix(const std::string& message, const std::string& prefix) {
  // rfind with position 0 compares at the very start only, so the same words later in the message
  // stay. With the prefix "a.json: ", the message "a.json: bad value" becomes "bad value"; a
  // message that starts differently is returned whole, so a change in a reader's wording costs
  // tidiness but no information.
  return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

// ---- layouts ----

WidgetNeed need(std::string name, std::string kind, std::vector<WidgetNeed> children = {},
                Find find = Find::kSeek) {
  return {std::move(name), std::move(kind), find, std::move(children)};
}

// A screen's widget table as a tree of lookups: a path's first step is sought anywhere in the
// layout, each later one among the direct children, as the kit binds them.
LayoutNeed fromTable(const kit::LayoutWidgets& table, std::string user) {
  // Paths that begin alike share nodes. From "row/icon" and "row/text" comes one node "row" with
  // two children, so a missing "row" is reported once and not again for its children.
  LayoutNeed layout{eng::LayoutReader::pathForScreen(table.layout), std::move(user), {}};
  for (const kit::WidgetName& w : table.widgets) {
    // Points at the vector the current step belongs to. Going down a path adds nodes only to this
    // vector and then moves into one of its elements, so the vectors above are not resized during
    // the walk and the pointer stays valid.
    std::vector<WidgetNeed>* level = &layout.widgets;
    for (size_t from = 0, step = 0;; ++step) {
      // For "row/icon" the first pass finds the slash at 3, takes "row" and moves on to 4; the
      // second finds no slash, takes "icon" and ends the loop.
      const size_t slash = w.name.find('/', from);
      const bool last = slash == std::string::npos;
      const std::string part = w.name.substr(from, last ? std::string::npos : slash - from);
      // A table entry without a kind accepts any widget, as "Widget" is the rule that every widget
      // passes.
      const std::string kind = w.kind.empty() ? "Widget" : w.kind;
      auto it = std::find_if(level->begin(), level->end(),
                             [&](const WidgetNeed& n) { return n.name == part; });
      if (it == level->end()) {
        level->push_back(
            need(part, last ? kind : "Widget", {}, step == 0 ? Find::kSeek : Find::kChild));
        // push_back may have moved the elements, which makes the old iterator invalid, so it is
        // taken again from the end.
        it = level->end() - 1;
      } else if (last) {
        // The node may already exist as a step of a longer path, where it was given the loose kind
        // "Widget". When the table also names it in its own right, that entry's kind replaces the
        // placeholder. In the opposite order the kind is kept, since a middle step does not touch
        // an existing node.
        it->kind = kind;
      }
      if (last) break;
      level = &it->children;
      from = slash + 1;
    }
  }
  return layout;
}

// ---- widget kinds ----

template <class T>
bool isA(const eng::Widget* w) {
  return dynamic_cast<const T*>(w) != nullptr;
}

// Ties a kind name used in the widget tables to a test on the live object. The tests are dynamic
// casts, so a widget of a derived class also satisfies the kind of its base; this matches a caller
// that casts to the base type.
struct KindRule {
  const char* kind;
  bool (*test)(const eng::Widget*);
};

const KindRule kKinds[] = {
    {"Widget", isA<eng::Widget>},
    {"Panel", isA<eng::Layout>},
    {"ScrollView", isA<eng::ScrollView>},
    {"Button", isA<eng::Button>},
    {"Label", isA<eng::Label>},
    {"TextArea", isA<eng::TextArea>},
    {"LabelBMFont", isA<eng::LabelBMFont>},
    {"LabelAtlas", isA<eng::LabelAtlas>},
    {"ImageView", isA<eng::ImageView>},
    {"LoadingBar", isA<eng::LoadingBar>},
    {"TextField", isA<eng::TextField>},
};

// A kind name absent from kKinds yields false for whatever widget is given, so checkWidget reports
// a mismatch. A new kind in a screen's table needs a row in kKinds as well.
bool hasKind(const eng::Widget* w, const std::string& kind) {
  for (const KindRule& rule : kKinds) {
    if (kind == rule.kind) return rule.test(w);
  }
  return false;
}

// Every widget the screen's lookup could return, in the order it searches (depth first, the
// first one wins).
void collect(const eng::Node* node, const std::string& name, std::vector<eng::Widget*>& out) {
  // A node is tested before its own descendants, and the descent also passes through nodes that
  // are not widgets, so widgets below them are found too. The order matters: checkWidget goes on
  // with the first entry.
  for (const auto& c : node->getChildren()) {
    auto* w = dynamic_cast<eng::Widget*>(c.get());
    if (w && w->getName() == name) out.push_back(w);
    collect(c.get(), name, out);
  }
}

std::vector<eng::Widget*> lookUp(eng::Widget* scope, const WidgetNeed& n) {
  std::vector<eng::Widget*> found;
  switch (n.find) {
    case Find::kSeek:
      // The scope itself counts as a candidate in a seek and comes ahead of its descendants, so
      // the layout's root can be asked for by name. collect starts with the children and would
      // miss it.
      if (scope->getName() == n.name) found.push_back(scope);
      collect(scope, n.name, found);
      break;
    case Find::kChild:
      // Direct children only: a widget of the same name deeper down neither satisfies this lookup
      // nor counts as a duplicate.
      for (eng::Widget* c : scope->getWidgetChildren())
        if (c->getName() == n.name) found.push_back(c);
      break;
  }
  return found;
}

// Checks one lookup and then, recursively, the lookups made below the widget it found. The path
// grows by one name per level and becomes the key of the violation, while the scope is the widget
// the next search starts from.
void checkWidget(Sink& sink, const LayoutNeed& layout, eng::Widget* scope,
                 const std::string& scopePath, const WidgetNeed& n) {
  const std::string path = scopePath.empty() ? n.name : scopePath + "/" + n.name;
  std::vector<eng::Widget*> found = lookUp(scope, n);
  const std::string where = scopePath.empty() ? "" : " in " + inQuotes(scope->getName());
  if (found.empty()) {
    sink.add(layout.file, path,
             "missing widget" + where + " (" + n.kind + "); " + layout.user + " looks it up");
    // With no widget there is no scope for the children, and reporting each of them would repeat
    // the same cause.
    return;
  }
  // A repeated name is reported, yet the check carries on with the first match, the one the screen
  // would use. The later ones are not examined.
  if (found.size() > 1) {
    sink.add(layout.file, path,
             "the name is used by " + std::to_string(found.size()) + " widgets" + where + "; " +
                 layout.user + " takes the first it finds");
  }
  eng::Widget* w = found.front();
  if (!hasKind(w, n.kind)) {
    sink.add(layout.file, path,
             std::string("is a ") + w->kind() + "; " + layout.user + " needs a " + n.kind);
  }
  // Reached even when the kind is wrong, since the children can still be looked up below the
  // widget; one pass thus shows the mismatch as well as anything missing beneath it.
  for (const WidgetNeed& child : n.children) checkWidget(sink, layout, w, path, child);
}

void checkLayout(Sink& sink, const std::string& dir, const LayoutNeed& layout) {
  std::string why;
  std::optional<std::string> text = readAsset(dir, layout.file, why);
  if (!text) {
    sink.add(layout.file, "", why + "; " + layout.user + " loads it");
    return;
  }
  std::string error;
  // Holds the tree for as long as the checks below run; the plain widget pointers that lookUp
  // hands around depend on it.
  eng::RefPtr<eng::Widget> root = eng::LayoutReader::widgetFromJsonText(*text, layout.file, &error);
  if (!root) {
    sink.add(layout.file, "", withoutPrefix(error, layout.file + ": "));
    return;
  }
  for (const WidgetNeed& n : layout.widgets) checkWidget(sink, layout, root.get(), "", n);
}

// ---- armatures ----

struct ArmatureFile {
  // get relies on this field to tell a usable entry from one that failed to parse: the failed
  // entry stays in the map with its text here, so the file is not read a second time.
  std::string error;  // empty when parsed
  std::set<std::string> armatures;
  eng::ArmatureDataManager data;
};

// Each file is read once; the needs of several users share it.
class ArmatureFiles {
 public:
  ArmatureFiles(Sink& sink, std::string dir) : sink_(sink), dir_(std::move(dir)) {}

  // Null when the file is missing or malformed (reported once).
  ArmatureFile* get(const std::string& file, const std::string& user) {
    // A failed load is stored too, as null for an unreadable file or as an entry with its error
    // set. Later requests find it and return null without a new report. The user named in the
    // message is therefore the first to ask for the file, which makes the order of the needs
    // visible in the output.
    auto it = files_.find(file);
    if (it == files_.end()) it = files_.emplace(file, load(file, user)).first;
    ArmatureFile* f = it->second.get();
    return f && f->error.empty() ? f : nullptr;
  }

 private:
  std::unique_ptr<ArmatureFile> load(const std::string& file, const std::string& user) {
    std::string why;
    std::optional<std::string> text = readAsset(dir_, file, why);
    if (!text) {
      sink_.add(file, "", why + "; " + user + " registers it");
      return nullptr;
    }
    auto f = std::make_unique<ArmatureFile>();
    if (!f->data.addArmatureFileInfoFromText(file, *text)) {
      f->error = f->data.lastError();
      sink_.add(file, "", withoutPrefix(f->error, "armature file " + inQuotes(file) + ": "));
      return f;
    }
    for (const std::string& name : f->data.armatureNames()) {
      f->armatures.insert(name);
      // All registered files share one armature table: the later registration replaces.
      auto [at, fresh] = owner_.emplace(name, file);
      // emplace leaves an existing owner in place, so the first file to declare a name keeps it.
      // If A, B and C are read in that order and declare the same armature, B and C each get a
      // violation naming A. Only files that were requested take part in the comparison.
      if (!fresh) {
        sink_.add(file, name,
                  "armature also declared by " + inQuotes(at->second) +
                      "; whichever is registered last replaces the other");
      }
    }
    return f;
  }

  Sink& sink_;
  std::string dir_;
  std::map<std::string, std::unique_ptr<ArmatureFile>> files_;
  std::map<std::string, std::string> owner_;  // armature name -> first file declaring it
};

void checkArmature(Sink& sink, ArmatureFiles& files, const ArmatureNeed& n) {
  ArmatureFile* f = files.get(n.file, n.user);
  // An empty armature name means that the file only has to exist and parse, as for the preload
  // entries at the end of fixedArmatureNeeds. A null file has already been reported by get.
  if (!f || n.armature.empty()) return;
  std::shared_ptr<const eng::ArmatureData> data = f->data.getArmatureData(n.armature);
  if (!data) {
    sink.add(n.file, n.armature, "missing armature; " + n.user + " creates it");
    return;
  }
  for (const std::string& m : n.movements) {
    const eng::MovementData* md = data->movement(m);
    if (!md) {
      sink.add(n.file, m,
               "armature " + inQuotes(n.armature) + " has no movement of this name; " + n.user +
                   " plays it");
      // Moves to the next movement instead of returning, so all missing names of an armature
      // appear in one run; it also keeps the null pointer away from the loop test.
      continue;
    }
    // Only names listed in mustEnd are held to this. Of the "drop" armature's two movements,
    // "drop" is listed and must not loop, while "drop_replay" may.
    bool waited = std::find(n.mustEnd.begin(), n.mustEnd.end(), m) != n.mustEnd.end();
    if (waited && md->loop) {
      sink.add(n.file, m,
               "movement of " + inQuotes(n.armature) + " loops; " + n.user +
                   " plays it with its own loop setting and waits for its end");
    }
  }
}

ArmatureNeed armature(std::string file, std::string user, std::string name,
                      std::vector<std::string> movements = {},
                      std::vector<std::string> mustEnd = {}) {
  return {std::move(file), std::move(user), std::move(name), std::move(movements),
          std::move(mustEnd)};
}

// Effects keep folder and file under one stem: "hurt" gives animation/hurt/hurt.ExportJson. Files
// whose folder and stem differ, such as animation/bird_fly/bird.ExportJson, have to be written out
// by their users.
std::string effectFile(const std::string& stem) {
  return "animation/" + stem + "/" + stem + ".ExportJson";
}

// ---- species ----

struct Species {
  int number = 0;
  std::string name;       // Chinese name, for the messages
  std::string animation;  // English name without "+": file, armature and movement stem
  std::string picture;    // the same in lower case: the stem of its pictures
};

// Compares byte by byte against ASCII ranges, independent of the locale. Spaces, dots, slashes and
// the bytes of non-ASCII letters all fail, so a name that passes stays a single path component
// when it is joined to a folder and an extension. An empty name fails as well.
bool plainName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::vector<Species> readSpecies(Sink& sink, const std::string& dir) {
  std::vector<std::string> problems;
  auto table = Helper::readCreatureData((fs::path(dir) / kCreatureFile).string(), problems);
  std::vector<Species> out;
  if (!table) {
    // Reported once, and the empty list returned makes the species loops in check and battleFrames
    // do nothing; the fixed frames and effects are still checked.
    sink.add(kCreatureFile, "",
             "the game cannot read it; the species' animations and pictures are not checked");
    return out;
  }
  for (size_t i = 0; i < table->size(); ++i) {
    const CreatureBaseData* d = table->at(i);
    // Gaps in the table are skipped without a report. The position in the table is the species
    // number, so the later entries keep theirs.
    if (!d) continue;
    Species s;
    s.number = static_cast<int>(i);
    s.name = d->name;
    s.animation = d->nameEn;
    Helper::string_replace(s.animation, "+", "");
    // Names that are no plain file names are the data check's to report; never read by them.
    if (!plainName(s.animation)) {
      sink.add(kCreatureFile, "英文名称",
               "species " + std::to_string(i) + " " + inQuotes(d->nameEn) +
                   " is not letters and digits; its animation and pictures are not checked");
      continue;
    }
    // Taken from the name after the "+" has been removed, so pictures and animation share a stem
    // and differ in case only. An animation "Ab" belongs to pictures such as head_ab.png.
    s.picture = Helper::conventCase(s.animation);
    out.push_back(std::move(s));
  }
  return out;
}

// ---- sprite frames ----

struct FrameNeed {
  std::string frame;
  std::string why;
};

// The sheet a frame belongs in, by the naming of the sheets.
std::string sheetFor(const std::string& frame) {
  // The order of the tests matters: "f_dead.png" also begins with "f_" and would be sought in
  // skill_head.plist if the next line came first. What no prefix claims, such as "ability_" and
  // "stuff_" frames, goes to other.plist. The names returned must be spelt as menuSpriteSheets
  // spells them, because checkFrames passes over a frame whose sheet is not among the parsed ones.
  if (frame == "f_dead.png" || frame.rfind("head_", 0) == 0) return "head.plist";
  if (frame.rfind("f_", 0) == 0) return "skill_head.plist";
  if (frame.rfind("skill_", 0) == 0) return "skill_name.plist";
  return "other.plist";
}

std::vector<FrameNeed> battleFrames(const std::vector<Species>& species) {
  std::vector<FrameNeed> out = {
      {"head_none.png", "the battle's head panel of an empty species"},
      {"f_dead.png", "the battle's head panel of a dead creature"},
  };
  for (int i = 1; i <= kStoneKinds; ++i) {
    out.push_back({"stuff_" + std::to_string(i) + ".png", "the victory menu's stone reward"});
  }
  for (const Species& s : species) {
    const std::string of = " of species " + std::to_string(s.number) + " (" + s.name + ")";
    const std::string& p = s.picture;
    // Each species adds six frames to the list. For the picture stem "ab" they are head_ab.png,
    // head_ab_L.png, ability_ab.png, f_ab.png, skill_ab.png and stuff_ab.png; the reason beside
    // each says where the player would notice the gap.
    out.push_back({"head_" + p + ".png", "the player's head panel and the victory menu" + of});
    out.push_back({"head_" + p + "_L.png", "the opposing head panel" + of});
    out.push_back({"ability_" + p + ".png", "the debuff mark" + of});
    out.push_back({"f_" + p + ".png", "the skill banner's portrait" + of});
    out.push_back({"skill_" + p + ".png", "the skill banner's title" + of});
    out.push_back({"stuff_" + p + ".png", "the victory menu's captured creature" + of});
  }
  return out;
}

struct Sheets {
  // A sheet that could not be read or parsed has no key here, and checkFrames depends on that to
  // tell "sheet absent" from "frame absent".
  std::map<std::string, std::set<std::string>> frames;  // of every sheet that parsed
};

Sheets readSheets(Sink& sink, const std::string& dir) {
  std::vector<std::string> names;
  for (const char* screen : {"FightMenu", "MainMenu", "LevelMenu"}) {
    for (const std::string& sheet : ViewPopupHelper::menuSpriteSheets(screen)) {
      // Screens may share sheets. Each is kept once, in order of first appearance, so a broken
      // sheet is read and reported a single time.
      if (std::find(names.begin(), names.end(), sheet) == names.end()) names.push_back(sheet);
    }
  }
  Sheets out;
  for (const std::string& sheet : names) {
    std::string why;
    std::optional<std::string> text = readAsset(dir, sheet, why);
    if (!text) {
      sink.add(sheet, "", why + "; the screens load it");
      continue;
    }
    // A new cache for each sheet keeps its frame names apart; in a shared one the sheet that holds
    // a frame could no longer be told.
    eng::SpriteFrameCache cache;
    if (!cache.addSpriteFramesFromText(sheet, *text)) {
      sink.add(sheet, "",
               withoutPrefix(cache.lastError(), "sprite sheet " + inQuotes(sheet) + ": "));
      continue;
    }
    // Creates the key even for a sheet without frames, so such a sheet counts as parsed and the
    // frames expected in it are reported.
    auto& set = out.frames[sheet];
    for (const std::string& f : cache.frameNames()) set.insert(f);
  }
  return out;
}

void checkFrames(Sink& sink, const Sheets& sheets, const std::vector<FrameNeed>& needs) {
  // Any sheet the battle loads may hold a frame: the cache finds frames by name alone.
  std::set<std::string> loaded;
  // Narrower than readSheets, which also reads the sheets of two other screens: a frame found only
  // in a sheet that FightMenu does not load counts as missing here.
  for (const std::string& sheet : ViewPopupHelper::menuSpriteSheets(FightMenu::kScreen)) {
    auto it = sheets.frames.find(sheet);
    if (it != sheets.frames.end()) loaded.insert(it->second.begin(), it->second.end());
  }
  for (const FrameNeed& n : needs) {
    // The search goes over the union of the sheets first; sheetFor matters only for a frame that
    // was not found, to choose the file the violation is filed under.
    if (loaded.count(n.frame)) continue;
    const std::string sheet = sheetFor(n.frame);
    // A sheet that is missing or malformed has been reported; its frames would all follow.
    if (!sheets.frames.count(sheet)) continue;
    sink.add(sheet, n.frame, "missing frame; " + n.why);
  }
}

// The tutorial hand's frames "teach0001.png" to "teach0026.png".
void checkTeachSheet(Sink& sink, const std::string& dir) {
  const std::string sheet = "animation/teach/teach.plist";
  std::string why;
  std::optional<std::string> text = readAsset(dir, sheet, why);
  if (!text) {
    sink.add(sheet, "", why + "; the tutorial's hand plays it");
    return;
  }
  eng::SpriteFrameCache cache;
  if (!cache.addSpriteFramesFromText(sheet, *text)) {
    sink.add(sheet, "", withoutPrefix(cache.lastError(), "sprite sheet " + inQuotes(sheet) + ": "));
    return;
  }
  const std::vector<std::string> names = cache.frameNames();
  for (int i = 1; i <= 26; ++i) {
    char frame[32];
    // Two fixed zeros and a two-digit number give the four digits: 7 becomes teach0007.png and 26
    // becomes teach0026.png. The pattern would grow to five digits from 100 on.
    std::snprintf(frame, sizeof frame, "teach00%02d.png", i);
    if (std::find(names.begin(), names.end(), frame) == names.end())
      sink.add(sheet, frame, "missing frame; the tutorial's hand plays it");
  }
}

// ---- particles ----

void checkParticles(Sink& sink, const std::string& dir, const std::string& file,
                    const std::string& user) {
  std::string why;
  std::optional<std::string> text = readAsset(dir, file, why);
  if (!text) {
    sink.add(file, "", why + "; " + user + " shows it");
    return;
  }
  // Parsed only to see whether it succeeds; the descriptor is dropped when the function returns.
  eng::ParticleDescriptor descriptor;
  std::string error;
  if (!eng::ParticleSystem::parseDescriptor(file, *text, descriptor, error)) {
    sink.add(file, "", withoutPrefix(error, "particle file " + inQuotes(file) + ": "));
  }
}

// Chapter n's decoration as the battle picks it: particles for 3, 4, 8 and 11, else an armature.
std::string decorationParticles(int n) {
  // An empty result means that the chapter uses an armature. Both callers branch on this, so
  // moving a chapter from one kind to the other is a change here alone.
  if (n == 3) return "stage_animation/stage_3.plist";
  if (n == 4) return "stage_animation/stage_4.plist";
  if (n == 8 || n == 11) return "stage_animation/stage_8_11.plist";
  return "";
}

}  // namespace

const std::vector<LayoutNeed>& layoutNeeds() {
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // and later calls do not walk the widget tables again.
  static const std::vector<LayoutNeed> needs = {
      fromTable(FightMenu::widgetTable().names(), "the battle"),
      fromTable(WinMenu::widgetTable().names(), "the victory menu"),
      fromTable(LostMenu::widgetTable().names(), "the defeat menu"),
      fromTable(Confirm::widgetTable().names(), "the dialog"),
      fromTable(Login::widgetTable().names(), "the login screen"),
      fromTable(TopBannerMenu::widgetTable().names(), "the top banner"),
      fromTable(UnderBannerMenu::widgetTable().names(), "the bottom banner"),
      fromTable(MainMenu::bgWidgetTable().names(), "the hub's scenery"),
      fromTable(MainMenu::widgetTable().names(), "the hub"),
      fromTable(CastleMenu::widgetTable().names(), "the castle popup"),
      fromTable(FlagMenu::widgetTable().names(), "the flag popup"),
      fromTable(FlagHead::widgetTable().names(), "the flag's badges"),
      fromTable(ChapterMenu::widgetTable().names(), "the chapter screen"),
      fromTable(NewLevel::widgetTable().names(), "the stage screen"),
      fromTable(MineMenu::widgetTable().names(), "the mine popup"),
      fromTable(NestMenu::widgetTable().names(), "the nest popup"),
      fromTable(StoreMenu::widgetTable().names(), "the storage screen"),
      fromTable(BuyGoldMenu::widgetTable().names(), "the gold exchange"),
      fromTable(EveryDayMenu::widgetTable().names(), "the daily reward"),
      fromTable(GiftMenu::widgetTable().names(), "the gift popup"),
      // The creature lists, cards, team and starter choice.
      fromTable(SelectBox::widgetTable().names(), "the creature selection"),
      fromTable(Card::widgetTable().names(), "the team's slot cards"),
      fromTable(CreatureInfo::widgetTable().names(), "the creature detail popup"),
      fromTable(TeamMenu::widgetTable().names(), "the team screen"),
      fromTable(SelectHeroMenu::widgetTable().names(), "the starter choice"),
  };
  return needs;
}

// Lists the armatures that do not depend on the creature table, with the movements each user plays
// and, as the last argument, those whose end it waits for. The entries are read in order, so the
// first entry for a file supplies the user named if that file is missing.
std::vector<ArmatureNeed> fixedArmatureNeeds() {
  const std::string battle = "the battle";
  std::vector<ArmatureNeed> out = {
      armature(effectFile("fighting_start"), battle, "fighting_start", {"fighting_start"},
               {"fighting_start"}),
      armature(effectFile("fighting_skill"), battle, "fighting_skill", {"fighting_skill"},
               {"fighting_skill"}),
  };
  for (const char* hit :
       {"fighting_antiinjury", "fighting_aoe", "fighting_knockback", "fighting_lastone",
        "fighting_localaoe", "fighting_minhp", "fighting_redusespeed", "fighting_slowdown"}) {
    // One word serves as folder, file, armature and movement. Where the movement is named
    // differently, as "Animation1" in "hurt", the entry is written out separately.
    out.push_back(armature(effectFile(hit), battle, hit, {hit}));
  }
  out.push_back(armature(effectFile("hurt"), battle, "hurt", {"Animation1"}));
  out.push_back(armature(effectFile("attack"), battle, "attack", {"attack"}));
  out.push_back(armature(effectFile("drop"), battle, "drop", {"drop", "drop_replay"}, {"drop"}));
  out.push_back(armature(effectFile("win"), "the victory menu", "win", {"Animation1"}));
  out.push_back(armature(effectFile("levelUp"), "the victory menu", "levelUp", {"levelUp"}));
  out.push_back(armature(effectFile("lost"), "the defeat menu", "lost", {"Animation1"}));
  for (int n = 1; n <= kChapters; ++n) {
    // Chapters 3, 4, 8 and 11 are left out here, which leaves eight stage armatures; check looks
    // at the particle files of the other four.
    if (!decorationParticles(n).empty()) continue;
    std::string name = "stage_" + std::to_string(n);
    out.push_back(armature("stage_animation/" + name + ".ExportJson",
                           "the battle of chapter " + std::to_string(n), name, {name}));
  }
  out.push_back(armature(effectFile("loading"), "the loading overlay", "loading", {"loading"}));
  out.push_back(armature("animation/opening/loginMenu.ExportJson", "the start-up scene",
                         "loginMenu", {"opening"}));
  out.push_back(armature("animation/logo_flash/logoflash.ExportJson", "the login scene",
                         "logoflash", {"logo_flash"}));
  const std::string hub = "the hub";
  out.push_back(armature("animation/bird_fly/bird.ExportJson", hub, "bird", {"bird_fly"}));
  for (const char* played : {"animation_main_castle", "animation_main_fuse", "animation_main_mine",
                             "animation_main_nest", "animation_main_pvp"}) {
    out.push_back(armature(effectFile(played), hub, played, {played}));
  }
  for (const char* placed : {"animation_main_flag", "animation_main_door",
                             "animation_main_mine_tips", "animation_main_pvp_click"}) {
    out.push_back(armature(effectFile(placed), hub, placed, {placed}));
  }
  out.push_back(armature("animation/loading/loading.ExportJson", "the loading overlay", "loading",
                         {"loading"}));
  // The mine pays its reward when the draw ends; the nest rebuilds on the first event.
  out.push_back(armature(effectFile("draw"), "the mine", "draw", {"Animation1"}, {"Animation1"}));
  out.push_back(armature(effectFile("hammer_build"), "the building popups", "hammer_build",
                         {"hammer_build"}));
  out.push_back(armature(effectFile("round"), "the feeding and team screens", "round", {"round"}));
  out.push_back(armature(effectFile("feed_pointeffect"), "the feeding screen", "feed_pointeffect",
                         {"feed_pointeffect"}));
  out.push_back(armature(effectFile("refresh_monster"), "the nest", "refresh_monster",
                         {"refresh_monster"}, {"refresh_monster"}));
  out.push_back(
      armature(effectFile("refresh_UI"), "the nest", "refresh_UI", {"refresh_UI"}, {"refresh_UI"}));
  // Whatever else a screen preloads has to be there and readable.
  for (const char* screen : {"FightMenu", "MainMenu", "LoginMenu"}) {
    for (const std::string& file : ViewPopupHelper::menuArmatureFiles(screen)) {
      // No armature is named, so only reading and parsing are checked. A file already needed above
      // comes from the ArmatureFiles map and is not reported again.
      out.push_back(armature(file, std::string("the ") + screen + " preload", ""));
    }
  }
  return out;
}

std::vector<Violation> check(const std::string& resourceDirectory) {
  // The game's readers resolve relative names through the search paths: name files in full.
  std::error_code ec;
  std::string resourceDir = fs::absolute(resourceDirectory, ec).string();
  // If the absolute path cannot be formed, the directory is used as given. A directory that does
  // not exist is no special case: its files are then reported as missing one by one.
  if (ec) resourceDir = resourceDirectory;
  std::vector<Violation> out;
  Sink sink(out);

  for (const LayoutNeed& layout : layoutNeeds()) checkLayout(sink, resourceDir, layout);

  // One instance serves both the fixed effects and the species below. That shares the files
  // already read, and it lets an armature name declared in an effect file and again in a creature
  // file be noticed.
  ArmatureFiles files(sink, resourceDir);
  for (const ArmatureNeed& n : fixedArmatureNeeds()) checkArmature(sink, files, n);

  std::vector<Species> species = readSpecies(sink, resourceDir);
  for (const Species& s : species) {
    // File, armature and both movements derive from one stem. For the animation "Ab" the file is
    // creature_animation/Ab.ExportJson with armature "Ab" and movements "Ab_stand" and
    // "Ab_attack", capitals kept.
    checkArmature(
        sink, files,
        armature("creature_animation/" + s.animation + ".ExportJson",
                 "the battle for species " + std::to_string(s.number) + " (" + s.name + ")",
                 s.animation, {s.animation + "_stand", s.animation + "_attack"}));
  }

  Sheets sheets = readSheets(sink, resourceDir);
  std::vector<FrameNeed> frames = battleFrames(species);
  for (int row = 0; row < rules::kMineRows; ++row) {
    const std::string picture = rules::prizeLook(rules::minePrize(row)->text).picture;
    // Several rows may show the same picture, or one that battleFrames has already listed. Adding
    // it once keeps a missing frame from being reported twice.
    if (std::none_of(frames.begin(), frames.end(),
                     [&](const FrameNeed& f) { return f.frame == picture; }))
      frames.push_back({picture, "the mine's reward"});
  }
  // The creature grid's tiles and marks.
  for (const char* frame :
       {BaseScrollView::kTileFrame, BaseScrollView::kRemoveFrame, BaseScrollView::kUsedFrame,
        BaseScrollView::kMarkerFrame, TouchSprite::kClickedFrame, "ability_enemy.png"})
    frames.push_back({frame, "the creature grid and the detail popup"});
  checkFrames(sink, sheets, frames);

  std::set<std::string> decorations;
  for (int n = 1; n <= kChapters; ++n) {
    std::string file = decorationParticles(n);
    // Chapters 8 and 11 name the same file, and the set lets it through once. The twelve chapters
    // thus give three particle files, and a fault in the shared one is reported under chapter 8.
    if (!file.empty() && decorations.insert(file).second) {
      checkParticles(sink, resourceDir, file, "the battle of chapter " + std::to_string(n));
    }
  }
  checkParticles(sink, resourceDir, "Particles/mainMenu_effect.plist",
                 "the hub's and the chapter screen's motes");
  for (const char* building : {"castle", "flag", "fuse", "mine", "nest"}) {
    checkParticles(sink, resourceDir, std::string("Particles/") + building + "_effect.plist",
                   std::string("a touch on the hub's ") + building);
  }
  checkTeachSheet(sink, resourceDir);
  checkParticles(sink, resourceDir, "Particles/fighting_heal.plist", "a heal in the battle");
  checkParticles(sink, resourceDir, Login::kParticles, "the login screen");
  checkParticles(sink, resourceDir, "Particles/fighting_stealblood.plist",
                 "the battle's life steal");
  return out;
}

}  // namespace assetcheck

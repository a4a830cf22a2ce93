/*
 * Fills the shared store of placeholder hints, keyed by picture or armature name, with a colour, a
 * label and sometimes a shape. registerPlaceholderArt does the bulk of it in one pass: creatures
 * from the game data, then chapters, result titles, base pictures and creature marks from the
 * constant tables and literals here. noteBuildingLevel later rewrites the entries of one building,
 * so it has to run after that pass, which would put the plain titles back. Some pictures also get
 * a placeholder size, which goes to the texture cache under the same name as the hint.
 */
#include "game/screens/ui/placeholder_art.h"

#include <algorithm>

#include "engine/assets/texture_cache.h"
#include "engine/core/renderer.h"
#include "game/services/helper.h"

namespace {

// Evolution families of six (0 to 47), hero families of four (48 to 75), then the singles.
int familyOf(int species) {
  // Integer division gives families 0 to 7 here, 8 to 14 on the next line and 15 for the rest:
  // species 13 gives 13 / 6 = 2, species 50 gives 8 + 2 / 4 = 8, species 75 gives 8 + 27 / 4 = 14.
  // The result indexes kFamilyColours unchecked, so `species` must not be negative.
  if (species < 48) return species / 6;
  if (species < 76) return 8 + (species - 48) / 4;
  return 15;
}

// Indexed by familyOf, whose results run from 0 to 15; a new family range there needs a new colour
// here.
const eng::Color3B kFamilyColours[16] = {
    {196, 72, 56},   {86, 110, 168}, {98, 140, 84},  {150, 96, 170},
    {70, 150, 160},  {190, 150, 60}, {160, 80, 120}, {110, 110, 110},
    {220, 180, 70},  {90, 170, 210}, {200, 110, 60}, {130, 190, 110},
    {170, 120, 200}, {210, 90, 90},  {80, 130, 110}, {140, 120, 90}};

// Indexed by chapter number minus one, in step with kChapterNames. The stage background uses the
// colour as it is, the chapter picture and the stage map lighter shades of it.
const eng::Color3B kChapterColours[12] = {{58, 86, 60}, {70, 64, 48}, {92, 44, 36}, {44, 56, 88},
                                          {80, 72, 40}, {40, 76, 84}, {72, 48, 80}, {48, 60, 70},
                                          {90, 60, 40}, {36, 66, 52}, {56, 56, 72}, {84, 36, 52}};

using eng::PlaceholderShape;

// `name` is the key that goes into file and armature names and that callers pass in; `title` is
// the text drawn on the picture.
struct Building {
  const char* name;
  const char* title;
  eng::Color3B colour;
  PlaceholderShape shape;
};
// Names must stay unique and match the picture names. A row added here gets its grade, unbuilt,
// can-build, plot and idle animation hints from the loops in registerBase.
const Building kBuildings[] = {
    {"castle", "城堡", {110, 125, 185}, PlaceholderShape::kCastle},
    {"flag", "战旗", {200, 70, 60}, PlaceholderShape::kFlag},
    {"fuse", "融合屋", {150, 95, 195}, PlaceholderShape::kFuse},
    {"mine", "宝库", {185, 135, 60}, PlaceholderShape::kMine},
    {"nest", "巢穴", {105, 160, 80}, PlaceholderShape::kNest},
};

// Chapter names, as their descriptions open.
const char* const kChapterNames[12] = {"四叶长廊", "圆月荒野", "闪光之巅", "古树秘境",
                                       "神秘沙漠", "龙骨深渊", "冰川洞穴", "晨曦山脉",
                                       "天启神殿", "噩梦古堡", "虹光山脉", "破晓"};

// Adds `by` to each channel and stops at 255; the sum is an int, so it cannot wrap before the
// clamp. Only the upper end is clamped, so `by` should not be negative. {92, 44, 36} raised by 40
// gives {132, 84, 76}.
eng::Color3B lighter(eng::Color3B c, int by) {
  auto ch = [by](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + by)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

// Keys are whole names, except "teach00", which is set as a prefix: the tutorial's hand runs
// through teach0001.png to teach0026.png, and one entry covers them all.
void registerBase(eng::PlaceholderHints& hints) {
  const eng::PlaceholderHint effect{{200, 200, 220}, "", PlaceholderShape::kEffect};
  for (const Building& b : kBuildings) {
    // All five grades start with the same bare title; the level joins it when noteBuildingLevel is
    // called.
    for (int grade = 1; grade <= 5; ++grade) {
      hints.set(std::string("UI/main/") + b.name + "_" + std::to_string(grade) + ".png",
                {b.colour, b.title, b.shape});
    }
    hints.set(std::string("UI/main/") + b.name + "_nobuild.png",
              {{96, 96, 104}, std::string(b.title) + " 未建造", b.shape});
    hints.set(std::string("UI/main/canBuild_") + b.name + ".png",
              {{210, 170, 60}, std::string("可建造") + b.title});
    // The idle animation plays over the building's picture.
    hints.set(std::string("animation_main_") + b.name, effect);
  }
  hints.set("animation_main_flag", effect);
  hints.set("UI/main/level_up.png", {{70, 170, 90}, "升"});
  // The PvP result's arrows from the old value to the new, which may be up or down.
  hints.set("UI/pvp/arrow.png", {{60, 66, 90}, "→"});
  // The evolution stones and an empty reward slot.
  const char* const stones[4] = {"一阶进化石", "二阶进化石", "三阶进化石", "四阶进化石"};
  const eng::Color3B stoneColours[4] = {
      {90, 170, 90}, {80, 130, 200}, {150, 90, 190}, {200, 80, 80}};
  // File names count from 1 and the arrays from 0: i = 0 sets stuff_1.png to the first stone.
  for (int i = 0; i < 4; ++i)
    hints.set("stuff_" + std::to_string(i + 1) + ".png", {stoneColours[i], stones[i]});
  // An empty label leaves the picture as plain colour, used for backdrops, bars and empty slots.
  hints.set("stuff_empty.png", {{50, 54, 70}, ""});
  hints.set("head_none.png", {{50, 54, 70}, ""});
  for (const Building& b : kBuildings)
    hints.set(std::string("UI/main/plot_") + b.name + ".png", {{78, 112, 66}, b.title});
  hints.set("animation_main_door", {{150, 110, 80}, "关卡", PlaceholderShape::kGate});
  hints.set("animation_main_pvp", {{170, 80, 80}, "竞技场", PlaceholderShape::kHall});
  hints.set("animation_main_pvp_click", effect);
  hints.set("animation_main_mine_tips", {{230, 190, 60}, "可领取"});
  hints.set("bird", {{235, 235, 240}, "", PlaceholderShape::kBird});
  hints.set("hammer_build", {{230, 200, 120}, "建造中", PlaceholderShape::kEffect});
  hints.set("UI/main/main_bg.png", {{66, 104, 140}, ""});
  hints.set("UI/main/hill.png", {{70, 100, 82}, ""});
  hints.set("UI/main/island.png", {{92, 136, 78}, ""});
  hints.set("UI/tutorial/hint_bg.png", {{70, 58, 24}, ""});
  // The hand points without hiding what it points at.
  hints.setPrefix("teach00", {{245, 215, 120}, "点击", PlaceholderShape::kEffect});
  hints.set("UI/building/board.png", {{44, 48, 66}, ""});
  hints.set("UI/building/board_wide.png", {{44, 48, 66}, ""});
  hints.set("UI/building/lock.png", {{90, 90, 96}, "未建造"});
  hints.set("UI/flag/badge_bg.png", {{58, 52, 70}, ""});
  hints.set("UI/banner/top_bar.png", {{30, 34, 50}, ""});
  hints.set("UI/banner/under_bar.png", {{30, 34, 50}, ""});
  hints.set("UI/banner/stuff_under.png", {{40, 44, 60}, ""});
  hints.set("UI/banner/exp_bar.png", {{110, 170, 230}, ""});
  hints.set("UI/banner/energy_bar.png", {{110, 200, 110}, ""});
  hints.set("UI/level/detail_bg.png", {{40, 44, 60}, ""});
  hints.set("UI/level/chapter_under.png", {{30, 32, 44}, ""});
  hints.set("UI/level/stage.png", {{80, 110, 150}, ""});
  hints.set("UI/level/stage_down.png", {{220, 170, 60}, ""});
  hints.set("UI/level/boss.png", {{150, 70, 70}, ""});
  hints.set("UI/level/boss_down.png", {{230, 150, 60}, ""});
  hints.set("UI/level/hero.png", {{130, 80, 160}, ""});
  hints.set("UI/level/hero_down.png", {{230, 150, 60}, ""});
  hints.set("UI/level/level_bg.png", {{24, 26, 34}, ""});
  hints.set("UI/chapter/chapter_bg.png", {{24, 26, 34}, ""});
  // A chapter's hover mark frames it without hiding it.
  hints.set("chapter/chapterSelected_hover.png", {{250, 220, 120}, "", PlaceholderShape::kEffect});
  eng::TextureCache::shared().setPlaceholderSize("chapter/chapterSelected_hover.png", {320, 60});
  // The options screen: the switches' backdrop, its tabs and its switches. A switch in force
  // is focused and shows its pressed picture, so only the pressed pictures are coloured.
  hints.set("UI/option/option_bg.png", {{30, 46, 62}, ""});
  hints.set("UI/option/under.png", {{36, 40, 56}, ""});
  hints.set("UI/option/tab.png", {{70, 90, 130}, ""});
  hints.set("UI/option/tab_down.png", {{110, 140, 200}, ""});
  hints.set("UI/option/exit.png", {{150, 70, 70}, ""});
  hints.set("UI/option/exit_down.png", {{190, 90, 90}, ""});
  hints.set("UI/option/switch_on.png", {{64, 68, 84}, ""});
  hints.set("UI/option/switch_off.png", {{64, 68, 84}, ""});
  hints.set("UI/option/switch_on_down.png", {{60, 170, 90}, ""});
  hints.set("UI/option/switch_off_down.png", {{180, 70, 70}, ""});
}

// The creature grid's tiles and marks. The team mark sits on a head's middle: an unlettered
// see-through stamp, so the head's name stays readable under it.
void registerCreatureMarks(eng::PlaceholderHints& hints) {
  hints.set("monsterUnder.png", {{52, 66, 58}, ""});
  hints.set("monster_clicked.png", {{250, 230, 150}, "", PlaceholderShape::kEffect});
  hints.set("head_debus.png", {{150, 72, 72}, "移出"});
  hints.set("used.png", {{230, 110, 60}, "", PlaceholderShape::kEffect});
  hints.set("levelPointup.png", {{240, 200, 70}, "+"});
  hints.set("stuff_gold.png", {{220, 180, 60}, "金币"});
  // The growth ratings of the detail popup, lowest first.
  struct Rating {
    // The file's spelling and the drawn text are separate because they differ in the last row: the
    // file ends in "Ss" while the label reads "SS".
    const char* picture;
    const char* label;
    eng::Color3B colour;
  };
  const Rating ratings[] = {{"C", "C", {110, 110, 110}},
                            {"B", "B", {80, 140, 90}},
                            {"A", "A", {70, 120, 190}},
                            {"S", "S", {170, 90, 190}},
                            {"Ss", "SS", {220, 150, 50}}};
  for (const Rating& r : ratings)
    hints.set(std::string("UI/feed_raw[1.2]/feedscore/ability_rating") + r.picture + ".png",
              {r.colour, r.label});
}

}  // namespace

// Compares by content and case: "mine" gives "宝库", while "Mine" gives the empty text.
std::string buildingDisplayName(const std::string& name) {
  for (const Building& b : kBuildings) {
    if (name == b.name) return b.title;
  }
  return "";
}

// Writes one label to all five grade pictures, so it shows whichever grade is on screen: "mine" at
// 7 puts "宝库 Lv 7" on mine_1.png to mine_5.png. The hints are shared, so each building has one
// level at a time, that of the last call. An unknown name changes nothing, and the unbuilt picture
// keeps its own label.
void noteBuildingLevel(const std::string& name, int level) {
  for (const Building& b : kBuildings) {
    if (name != b.name) continue;
    std::string label = std::string(b.title) + " Lv " + std::to_string(level);
    for (int grade = 1; grade <= 5; ++grade)
      eng::PlaceholderHints::shared().set(
          std::string("UI/main/") + b.name + "_" + std::to_string(grade) + ".png",
          {b.colour, label, b.shape});
  }
}

void registerPlaceholderArt(const GameData& data) {
  eng::PlaceholderHints& hints = eng::PlaceholderHints::shared();
  // Without a creature table the species are skipped, and everything below is still registered.
  if (data.creatures) {
    for (size_t i = 0; i < data.creatures->size(); ++i) {
      const CreatureBaseData* d = data.creatures->at(i);
      // The row's position is the species number, which picks both the family colour and the file
      // names; reordering the table would change them.
      const int species = static_cast<int>(i);
      eng::PlaceholderHint hint{kFamilyColours[familyOf(species)], d->name};
      // The plus sign is taken out of a copy, so the table's own name keeps it. Names that differ
      // only by the plus share one armature key.
      std::string armature = d->nameEn;
      Helper::string_replace(armature, "+", "");
      hints.set(armature, hint);
      // One hint serves all the pictures of a species, so its head, skill and other icons match in
      // colour and name.
      for (const char* prefix : {"head_", "ability_", "f_", "skill_", "stuff_"})
        hints.set(Helper::getCreatureNameEn(data, species, prefix, ".png"), hint);
      hints.set(Helper::getCreatureNameEn(data, species, "head_", "_L.png"), hint);
    }
  }
  // Chapters count from 1 in file names and labels, hence the n - 1 into the colour and name
  // tables. For n = 1 the background is {58, 86, 60} with "第1章", and the chapter picture is {98,
  // 126, 100} with "四叶长廊" on a second line.
  for (int n = 1; n <= 12; ++n) {
    const std::string picture = "stage_bg/stage_" + std::to_string(n) + ".png";
    hints.set(picture, {kChapterColours[n - 1], "第" + std::to_string(n) + "章"});
    // Wide enough for the widest window the fixed height allows in practice.
    eng::TextureCache::shared().setPlaceholderSize(picture, {1366, 768});
    const std::string chapter = "chapter/chapterSelected_" + std::to_string(n) + ".png";
    hints.set(chapter, {lighter(kChapterColours[n - 1], 40),
                        "第" + std::to_string(n) + "章\n" + kChapterNames[n - 1]});
    eng::TextureCache::shared().setPlaceholderSize(chapter, {300, 454});
    hints.set("UI/level/stage_map_" + std::to_string(n) + ".png",
              {lighter(kChapterColours[n - 1], 10), ""});
  }
  // The results' titles: their armatures (placed where the menus put them) frame a band above
  // the result panels, so the word shows while the art is absent.
  hints.set("win", {{212, 175, 55}, "胜利", eng::PlaceholderShape::kEffect});
  hints.set("lost", {{200, 70, 70}, "失败", eng::PlaceholderShape::kEffect});
  registerBase(hints);
  registerCreatureMarks(hints);
}

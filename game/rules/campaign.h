#pragma once
// The campaign's rules: which chapters and stages are open, which stage a tap selects, the daily
// limits counted in today's log, and the checks before a fight is paid. Plain values in, plain
// values out: the screens pass the profile's fields and the stage's record fields.

#include <string>

namespace rules {

inline constexpr int kStagesPerChapter = 11;
inline constexpr int kChapterCount = 12;
inline constexpr int kLastStage = kChapterCount * kStagesPerChapter;  // 132
inline constexpr int kEnergyFull = 120;

// The frontier as the screens may use it: a stored `gameLevel` below 1 (a damaged store) is
// stage 1, and anything past the last stage's win (133) is 133.
int frontier(int gameLevel);

// Chapters whose picture can be tapped: gameLevel / 11, plus one when gameLevel is not a multiple
// of 11, never more than 12 (11 opens chapter 1 only, 12 opens chapter 2).
int unlockedChapters(int gameLevel);

// Where the chapter strip scrolls to: (unlocked - 1) / 12 * 100, truncated.
int chapterScrollPercent(int unlocked);

// The stage a chapter tap selects: the chapter's hero stage, or the frontier when the chapter
// is the player's current one.
int stageForChapter(int gameLevel, int chapter);

// The chapter holding a stage: stage / 11 rounded up, 1 to 12.
int chapterOfStage(int stage);

// The stage the stage screen selects when it opens: the one chosen before (or the frontier when
// none was, currentLevel < 0), never past the frontier, and within 1 to 132 so that after the
// last stage's win the screen stays on stage 132 in chapter 12.
int openingStage(int currentLevel, int gameLevel);

// Whether a stage's button takes touches: stages up to and including the frontier are open.
bool stageOpen(int stage, int gameLevel);

// The button of slot 1..11 of a chapter's view: "level_Button_" + slot for 1 to 9, "boss_Button"
// for 10, "hero_Button" for 11.
std::string stageButtonName(int slot);
// The stage view of a chapter: "levelStage_ImageView_" + chapter.
std::string stageViewName(int chapter);

// Today's wins of a stage: whole tokens "level" + stage + "_" in the daily log, a token being
// whole when it starts the log or follows "_" (so "_level12_" never counts for stage 1).
int winsToday(const std::string& levelTimes, int stage);

// "challenge_Label": "无限次" for a stage without limit (times < 0), else the wins left today,
// never below 0.
std::string challengeText(int times, int wins);

enum class FightRefusal { kNone, kNoChallenges, kStorageFull, kNoEnergy };

// The checks of the fight button, in their order: the daily limit, the storage (more creatures
// than boxes), the energy (exactly the cost is enough).
FightRefusal checkFight(int times, int wins, int creatureCount, int maxBox, int energy,
                        int energyCost);
// The refusal's message: "挑战次数不足!", "仓库已满，请及时清理仓库!", "体力不足!"; empty for
// kNone.
std::string fightRefusalText(FightRefusal refusal);

// Whether paying a stage restarts the energy clock: only from full energy (120 or more), where the
// countdown had been cycling without adding points.
bool fightRestartsEnergyClock(int energy);

// The reward picture of a stage's item: "stuff_empty.png", "stuff_1.png" to "stuff_4.png" for the
// four stones, else "stuff_" + the species' English name (lower case, "+" removed) of the first
// species whose Chinese name equals the item, species 0 when none does. `speciesName(i)` and
// `speciesNameEn(i)` read the tables for i in 0..speciesCount-1.
template <class NameOf, class NameEnOf>
std::string stuffPicture(const std::string& item, int speciesCount, NameOf speciesName,
                         NameEnOf speciesNameEn);

std::string stuffPictureOfEnglishName(const std::string& nameEn);
const char* stonePicture(const std::string& item);  // null when the item is not a stone

template <class NameOf, class NameEnOf>
std::string stuffPicture(const std::string& item, int speciesCount, NameOf speciesName,
                         NameEnOf speciesNameEn) {
  if (item == "empty") return "stuff_empty.png";
  if (const char* stone = stonePicture(item)) return stone;
  int category = 0;
  for (int i = 0; i < speciesCount; ++i) {
    if (speciesName(i) == item) {
      category = i;
      break;
    }
  }
  return speciesCount > 0 ? stuffPictureOfEnglishName(speciesNameEn(category)) : "stuff_empty.png";
}

}  // namespace rules

/*
 * Works out from plain values how far the player has come, which stage a tap selects and whether a
 * fight may start. Stored progress passes through frontier before chapters or stages are derived
 * from it, so a damaged value cannot push them out of range. winsToday supplies the count that
 * challengeText and checkFight take as `wins`.
 */
#include "game/rules/campaign.h"

#include <algorithm>

namespace rules {

int frontier(int gameLevel) { return std::clamp(gameLevel, 1, kLastStage + 1); }

int unlockedChapters(int gameLevel) {
  const int level = frontier(gameLevel);
  int u = level / kStagesPerChapter;
  // A started chapter counts as open. Level 133 gives 12 with remainder 1, and the first condition
  // keeps that from becoming 13.
  if (u <= kChapterCount - 1 && level % kStagesPerChapter != 0) u += 1;
  return std::clamp(u, 1, kChapterCount);
}

int chapterScrollPercent(int unlocked) {
  // The division must be in float, as whole numbers would give 0 for every chapter; 4 unlocked
  // gives 3 / 12 * 100 = 25.
  return static_cast<int>(static_cast<float>(unlocked - 1) / kChapterCount * 100);
}

int stageForChapter(int gameLevel, int chapter) {
  // At gameLevel 15, chapter 1 selects stage 11, while chapter 2 selects 15 because its hero stage
  // 22 is not reached.
  return std::min(frontier(gameLevel), std::clamp(chapter, 1, kChapterCount) * kStagesPerChapter);
}

int chapterOfStage(int stage) {
  // Adding 10 before dividing rounds up: stage 11 gives 21 / 11 = 1, stage 12 gives 22 / 11 = 2.
  const int chapter = (stage + kStagesPerChapter - 1) / kStagesPerChapter;
  return std::clamp(chapter, 1, kChapterCount);
}

int openingStage(int currentLevel, int gameLevel) {
  const int level = frontier(gameLevel);
  int stage = currentLevel < 0 ? level : currentLevel;
  stage = std::min(stage, level);
  // The frontier can be 133, which has no stage, so this last clamp is still needed; it also lifts
  // a currentLevel of 0 to 1.
  return std::clamp(stage, 1, kLastStage);
}

bool stageOpen(int stage, int gameLevel) { return stage >= 1 && stage <= frontier(gameLevel); }

std::string stageButtonName(int slot) {
  if (slot == 10) return "boss_Button";
  if (slot == 11) return "hero_Button";
  return "level_Button_" + std::to_string(slot);
}

std::string stageViewName(int chapter) { return "levelStage_ImageView_" + std::to_string(chapter); }

int winsToday(const std::string& levelTimes, int stage) {
  const std::string token = "level" + std::to_string(stage) + "_";
  int wins = 0;
  for (size_t pos = levelTimes.find(token); pos != std::string::npos;
       pos = levelTimes.find(token, pos + token.size())) {
    // In "level1_level12_level1_" stage 1 has two wins: the token's closing "_" rules out
    // "level12_". The search resumes after that "_", yet it still serves as the next token's left
    // edge.
    if (pos == 0 || levelTimes[pos - 1] == '_') ++wins;
  }
  return wins;
}

std::string challengeText(int times, int wins) {
  if (times < 0) return "无限次";
  return wins < times ? std::to_string(times - wins) : "0";
}

FightRefusal checkFight(int times, int wins, int creatureCount, int maxBox, int energy,
                        int energyCost) {
  // A negative limit skips this check; a limit of 0 refuses even with no wins.
  if (times >= 0 && wins >= times) return FightRefusal::kNoChallenges;
  if (creatureCount > maxBox) return FightRefusal::kStorageFull;
  if (energy < energyCost) return FightRefusal::kNoEnergy;
  return FightRefusal::kNone;
}

std::string fightRefusalText(FightRefusal refusal) {
  switch (refusal) {
    case FightRefusal::kNoChallenges:
      return "挑战次数不足!";
    case FightRefusal::kStorageFull:
      return "仓库已满，请及时清理仓库!";
    case FightRefusal::kNoEnergy:
      return "体力不足!";
    case FightRefusal::kNone:
      break;
  }
  return "";
}

bool fightRestartsEnergyClock(int energy) { return energy > kEnergyFull - 1; }

const char* stonePicture(const std::string& item) {
  static const char* const kStones[4][2] = {{"一阶进化石", "stuff_1.png"},
                                            {"二阶进化石", "stuff_2.png"},
                                            {"三阶进化石", "stuff_3.png"},
                                            {"四阶进化石", "stuff_4.png"}};
  for (const auto& stone : kStones) {
    if (item == stone[0]) return stone[1];
  }
  return nullptr;
}

std::string stuffPictureOfEnglishName(const std::string& nameEn) {
  std::string name;
  for (char c : nameEn) {
    if (c == '+') continue;
    name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return "stuff_" + name + ".png";
}

}  // namespace rules

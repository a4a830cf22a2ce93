/*
 * Defines the string tables behind GameType, each a fixed array addressed by position, so an
 * entry's place in its list is its meaning. The strings are built during static initialisation, so
 * static initialisers in other source files cannot count on finding them ready. Array sizes come
 * from the header: too many entries fail to compile, while too few silently leave empty strings at
 * the end.
 */
#include "game/model/game_type.h"

// Definition order is the initialisation order (and the reverse of destruction).
const std::string GameType::CreatureRankTypeValue[4] = {"S", "A", "B", "C"};

const std::string GameType::CreatureTypeValue[2] = {"Friend", "Enemy"};

// Inserting a name shifts every later index. Indices 0 to 47 form groups of six, where the last
// two names are the prefixed forms of the two before them. Indices 48 to 75 form groups of four, a
// base name and its +1 to +3: 60 is "战斧", so 62 is "战斧+2". Single names fill 76 to 91.
const std::string GameType::CreatureCategoryValue[GameType::kCreatureCategoryCount] = {
    "小龙",       "暴龙",       "铁甲龙",     "荒火龙",       "终极铁甲龙",   "终极荒火龙",
    "鸟龙",       "轰龙",       "暗黑龙",     "影龙",         "终极暗黑龙",   "终极影龙",
    "幼尸",       "行走者",     "域领主",     "尸王",         "终极域领主",   "终极尸王",
    "腐食者",     "捕食者",     "吞噬者",     "异熵者",       "终极吞噬者",   "终极异熵者",
    "异体",       "星灵",       "冰雪精灵",   "斯巴达",       "终极冰雪精灵", "终极斯巴达",
    "异兽",       "跃迁者",     "撼地者",     "搜魂者",       "终极撼地者",   "终极搜魂者",
    "皮影人",     "停顿",       "查克拉",     "影杀",         "终极查克拉",   "终极影杀",
    "皮诺丘",     "强袭",       "极限",       "疤脸",         "终极极限",     "终极疤脸",
    "量子巨龙",   "量子巨龙+1", "量子巨龙+2", "量子巨龙+3",   "月光之意",     "月光之意+1",
    "月光之意+2", "月光之意+3", "达摩克利斯", "达摩克利斯+1", "达摩克利斯+2", "达摩克利斯+3",
    "战斧",       "战斧+1",     "战斧+2",     "战斧+3",       "铁盾",         "铁盾+1",
    "铁盾+2",     "铁盾+3",     "笑",         "笑+1",         "笑+2",         "笑+3",
    "最终兵器",   "最终兵器+1", "最终兵器+2", "最终兵器+3",   "叉叉",         "矛矛",
    "大刀",       "呜呜祖拉",   "骑士",       "狼骑",         "圣堂武士",     "巨人",
    "大炮车",     "死神",       "异形",       "海格力斯",     "加利奥",       "罗密欧",
    "朱丽叶",     "SimonKing"};

// The index equals the number in the name, from 0 to 10, so no offset is needed; the four building
// tables below keep the same layout.
const std::string GameType::BuildingCastleValue[GameType::kBuildingLevelCount] = {
    "castle0", "castle1", "castle2", "castle3", "castle4", "castle5",
    "castle6", "castle7", "castle8", "castle9", "castle10"};

const std::string GameType::BuildingNestValue[GameType::kBuildingLevelCount] = {
    "nest0", "nest1", "nest2", "nest3", "nest4", "nest5",
    "nest6", "nest7", "nest8", "nest9", "nest10"};

const std::string GameType::BuildingFuseValue[GameType::kBuildingLevelCount] = {
    "fuse0", "fuse1", "fuse2", "fuse3", "fuse4", "fuse5",
    "fuse6", "fuse7", "fuse8", "fuse9", "fuse10"};

const std::string GameType::BuildingFlagValue[GameType::kBuildingLevelCount] = {
    "flag0", "flag1", "flag2", "flag3", "flag4", "flag5",
    "flag6", "flag7", "flag8", "flag9", "flag10"};

const std::string GameType::BuildingMineValue[GameType::kBuildingLevelCount] = {
    "mine0", "mine1", "mine2", "mine3", "mine4", "mine5",
    "mine6", "mine7", "mine8", "mine9", "mine10"};

// Adjacent literals join into one string, so an entry may span several lines and only a comma ends
// it. Dropping a comma would merge two descriptions and shift the later ones without a compile
// error.
const std::string GameType::LevelDescription[GameType::kLevelDescriptionCount] = {
    "四叶长廊大多是低级，可爱，原始的怪兽，守关BOSS“量子巨龙”能直接狙击血最少的敌人。",
    "圆月荒野的怪兽们开始懂得如何利用自己的长处，守关BOSS“战斧”异常嗜血，暴戾无比。",
    "闪光之巅是怪兽乱斗之地，这里的怪兽充满了战斗智慧，守关BOSS“笑”的攻击能震慑敌人。",
    "古树秘境聚集了大量高等级怪兽，危机四伏，守关BOSS“最终兵器”升级时比其他怪兽获得更多的分配点，"
    "既能当输出，又能做肉盾。",
    "神秘沙漠是无数冒险者的坟场，守关BOSS月光之意犹如沙漠中的一股清泉，用强大的恢复能力统御着沙漠中"
    "的"
    "怪兽军团。",
    "龙骨深渊也名绝望深渊，骸骨，熔岩，雷鸣是它的标志， 守关BOSS“达摩克里斯”是战场上最强的利刃。",
    "冰川洞穴冰封了无数强大的怪兽，凛冽的寒风永不停息，守关BOSS“战斧”异常嗜血，暴戾无比。",
    "晨曦山脉仿佛是一片世外桃源，实则危机四伏，每当晨曦乍现守关BOSS“量子巨龙”便开始狙击之旅。",
    "镇守天启神殿的是怪兽大陆三巨头之一 “罗密欧”，帅气的外表，拉风的坐骑，健美的体魄使他无人能敌。",
    "城堡配公主，噩梦古堡中住着怪兽大陆三巨头之一“朱丽叶”，她的杀戮根本不需要任何理由，因为她是女人"
    "。",
    "虹光山脉是“罗密欧”和“朱丽叶”的结合之地，能到达这里已经接近最强的冒险者了！",
    "破晓守关BOSS“SIMONKING”像迷一般的存在，唯一知道的是SIMONKING的中文名——西门庆。",
    ""};

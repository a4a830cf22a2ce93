/*
 * Keeps the fixed table of encyclopedia tabs and finds a tab by its race label. Both functions
 * work on the same static table, so the references and pointers they hand out stay valid while the
 * program runs.
 */
#include "game/rules/encyclopedia.h"

namespace rules {

const std::array<EncyclopediaTab, 6>& encyclopediaTabs() {
  // Species order is display order, not id order. In a tree, 1 forks into 2 and 3, 2 leads to 4
  // and 3 to 5, so 2, 4, 3, 5 keeps each branch together. Sorting the ids would mix the branches.
  static const std::array<EncyclopediaTab, 6> tabs = {{
      {"dragonTab_Button",
       "Dragon",
       "二段击退，高攻击，位置群攻，高速度",
       "龙族崇尚极致的力量，拥有恶魔般的翅膀和强大的破坏力，但正因为他\n们某一方面的极致，"
       "随之带来了一些不可忽略的缺陷。",
       true,
       {0, 1, 2, 4, 3, 5, 6, 7, 8, 10, 9, 11}},
      {"undeadTab_Button",
       "Undead",
       "自我恢复，反伤，百分比伤害，群体治疗",
       "尸族由于长时间生活在幽暗空间，经历了多次基因突变，体格和再生力\n上的优势使他们屹立不"
       "倒，但爆发力不足又常常让他们陷于苦战。",
       true,
       {12, 13, 15, 17, 14, 16, 18, 19, 20, 22, 21, 23}},
      {"spiritTab_Button",
       "Spirit",
       "减速，位置群攻，击退，低血量秒杀",
       "灵族是来自宇宙深处的神秘种族,懂得运用多种诡秘能力，犹如战场上\n的飓风，合理运用他们的"
       "能力将无往而不利，但记住飓风不长眼哟。",
       true,
       {24, 25, 26, 28, 27, 29, 30, 31, 32, 34, 33, 35}},
      {"puppetTab_Button",
       "Puppet",
       "直接攻击后排，百分比治疗，二段治疗，全屏群攻",
       "木偶族自诞生起就被剥夺了灵魂，他们体内蕴藏着其他生物不能忍受的\n魔法力量，更有其他生"
       "物永远猜不透的行动方式。",
       true,
       {42, 43, 44, 46, 45, 47, 36, 37, 38, 40, 39, 41}},
      {"heroTab_Button",
       "Hero",
       "高自身属性，强力技能，进化保留等级，需要大量统御力",
       "史上记载了七只非常强大的英雄怪兽，他们当中有些拥有独特的全队增\n益能力，有些则具备瞬"
       "间改变战场格局的技能，寻找他们，战胜他们吧！",
       false,
       {52, 53, 54, 55, 56, 57, 58, 59, 64, 65, 66, 67, 68, 69,
        70, 71, 60, 61, 62, 63, 48, 49, 50, 51, 72, 73, 74, 75}},
      {"otherTab_Button",
       "Other",
       "无技能，不能进化，高等级上限",
       "他们没有技能也不能进化，但千万不要小看他们，高等级上限使得他们\n的能力异常出色，罗密欧"
       "，朱丽叶，simon king合称怪兽大陆三巨头！",
       false,
       {76, 77, 78, 79, 80, 81, 84, 82, 83, 86, 85, 88, 87, 89, 90, 91}},
  }};
  return tabs;
}

const EncyclopediaTab* encyclopediaTab(const std::string& race) {
  // Compares the text, not the pointers, and is case-sensitive: "hero" finds nothing.
  for (const EncyclopediaTab& t : encyclopediaTabs())
    if (race == t.race) return &t;
  return nullptr;
}

}  // namespace rules

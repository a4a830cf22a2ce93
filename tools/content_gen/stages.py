"""The campaign: 12 chapters of 11 stages. Slots 1 to 9 are ordinary stages, slot 10 the
chapter boss announced by the chapter's description, slot 11 the hero stage where a hero can be
won. Enemy text: name_level_0_dropChance[_addDamage_addHp_addSpeed]."""

from names import SPECIES_NAMES, STONES

# Per chapter: the species of its ordinary stages, the enemy level at slot 1 and at slot 9,
# the share of their level the enemies have spent as growth points, the boss (species, level
# bonus over slot 9) and the hero of the hero stage (species, level bonus).
CHAPTERS = [
    # 1 四叶长廊: the base forms, small and primitive
    dict(pool=[12, 24, 0, 36, 76, 77, 6, 30], lv=(1, 7), gp=0.0,
         boss=(48, 2), hero=(48, 3)),
    # 2 圆月荒野
    dict(pool=[18, 30, 42, 6, 76, 77, 0, 24, 12], lv=(7, 12), gp=0.0,
         boss=(60, 2), hero=(60, 3)),
    # 3 闪光之巅
    dict(pool=[1, 13, 25, 37, 78, 79, 18, 42], lv=(9, 14), gp=0.0,
         boss=(68, 3), hero=(68, 4)),
    # 4 古树秘境
    dict(pool=[7, 19, 31, 43, 80, 78, 1, 25], lv=(14, 20), gp=0.1,
         boss=(72, 4), hero=(73, 3)),
    # 5 神秘沙漠
    dict(pool=[2, 3, 14, 15, 26, 81, 19, 43], lv=(4, 12), gp=0.1,
         boss=(53, 22), hero=(53, 24)),
    # 6 龙骨深渊: bones, lava and thunder
    dict(pool=[8, 9, 20, 21, 2, 15, 82, 84], lv=(12, 20), gp=0.2,
         boss=(57, 22), hero=(57, 24)),
    # 7 冰川洞穴
    dict(pool=[26, 27, 32, 33, 83, 31, 20, 9], lv=(20, 28), gp=0.3,
         boss=(62, 22), hero=(65, 26)),
    # 8 晨曦山脉
    dict(pool=[38, 39, 44, 45, 32, 27, 84, 85], lv=(26, 34), gp=0.4,
         boss=(50, 22), hero=(49, 26)),
    # 9 天启神殿
    dict(pool=[4, 5, 10, 11, 86, 39, 44, 85], lv=(3, 10), gp=0.5,
         boss=(89, 42), hero=(62, 44)),
    # 10 噩梦古堡
    dict(pool=[16, 17, 22, 23, 87, 4, 11, 86], lv=(10, 17), gp=0.6,
         boss=(90, 42), hero=(71, 44)),
    # 11 虹光山脉
    dict(pool=[28, 29, 34, 35, 88, 16, 23, 87], lv=(17, 24), gp=0.8,
         boss=(89, 42), hero=(75, 44)),
    # 12 破晓
    dict(pool=[40, 41, 46, 47, 88, 85, 29, 35], lv=(24, 32), gp=1.0,
         boss=(91, 44), hero=(59, 46)),
]
# Escorts of the boss of chapters whose description names two bosses.
SECOND_BOSS = {11: 90}

ORDINARY_DAILY = -1
BOSS_DAILY = 5
HERO_DAILY = 3


def tier_of(species):
    if species < 48:
        return [0, 1, 2, 2, 3, 3][species % 6]
    if species < 76:
        return (species - 48) % 4
    return None


def drop_chance(species, role):
    """Chance that a beaten enemy joins the player."""
    if role == "boss":
        return 0.03 if species >= 76 else 0.05
    if role == "hero":
        return (0.2, 0.15, 0.1, 0.08)[tier_of(species)]
    if role == "escort":
        return 0.1
    if species >= 76:
        return {76: 0.2, 77: 0.2, 78: 0.15, 79: 0.15, 80: 0.15}.get(species, 0.1 if species < 85
                                                                      else 0.05)
    return (0.2, 0.15, 0.1, 0.05)[tier_of(species)]


def stone_of(chapter, slot):
    tier = (chapter - 1) // 3  # chapters 1-3: tier 1 stones, ..., 10-12: tier 4
    if slot >= 10:
        tier = min(tier + 1, 3)
    return STONES[tier]


def stone_percent(slot):
    return {10: 0.5, 11: 0.6}.get(slot, 0.2)


def energy_cost(chapter, slot):
    base = 4 + (chapter - 1) // 2
    return base + {10: 2, 11: 4}.get(slot, 0)


def stage_ex(stage, slot):
    base = 30 + 7.5 * stage
    return int(round(base * {10: 1.5, 11: 2.0}.get(slot, 1.0)))


def stage_gold(stage, slot):
    base = 150 + 30 * stage
    return int(round(base * {10: 1.5, 11: 2.0}.get(slot, 1.0)))


def enemy_count(chapter, slot):
    if slot >= 10:
        return 4
    if chapter == 1:
        return 2 if slot <= 2 else (3 if slot <= 5 else 4)
    return 3 if slot <= 3 else 4


def growth_points(level, share):
    """Growth points of an enemy: share of its level, 40% attack, 40% hp, 20% speed."""
    total = int(level * share)
    atk = int(total * 0.4)
    hp = int(total * 0.4)
    return atk, hp, total - atk - hp


def enemy_text(species, level, drop, share):
    text = "%s_%d_0_%s" % (SPECIES_NAMES[species], level, _num(drop))
    if share > 0:
        text += "_%d_%d_%d" % growth_points(level, share)
    return text


def _num(x):
    return ("%g" % x)


def design():
    """The stages as plain data: list of dicts with enemies as (species, level, drop, share)."""
    stages = []
    for k, ch in enumerate(CHAPTERS, start=1):
        lv0, lv9 = ch["lv"]
        pool = ch["pool"]
        for slot in range(1, 12):
            n = (k - 1) * 11 + slot
            enemies = []
            if slot <= 9:
                level = int(round(lv0 + (lv9 - lv0) * (slot - 1) / 8.0))
                count = enemy_count(k, slot)
                for i in range(count):
                    s = pool[(slot - 1 + 3 * i) % len(pool)]
                    lv = level + (1 if i == count - 1 and slot % 3 == 0 else 0)
                    enemies.append((s, lv, drop_chance(s, "ordinary"), ch["gp"], "ordinary"))
            else:
                key = "boss" if slot == 10 else "hero"
                species, bonus = ch[key]
                level = lv9 + bonus
                escorts = [pool[(slot + 2 * i) % len(pool)] for i in range(3)]
                if slot == 10 and k in SECOND_BOSS:
                    escorts[0] = SECOND_BOSS[k]
                    enemies.append((species, level, drop_chance(species, "boss"), ch["gp"], "boss"))
                    enemies.append((escorts[0], level, drop_chance(escorts[0], "boss"), ch["gp"],
                                    "boss"))
                    rest = escorts[1:]
                else:
                    enemies.append((species, level, drop_chance(species, key), ch["gp"], key))
                    rest = escorts
                esc_level = lv9 + (1 if slot == 10 else 2)
                for s in rest:
                    enemies.append((s, esc_level, drop_chance(s, "escort"), ch["gp"], "escort"))
            stages.append(dict(stage=n, chapter=k, slot=slot, enemies=enemies,
                               stone=stone_of(k, slot), stonePercent=stone_percent(slot),
                               times={10: BOSS_DAILY, 11: HERO_DAILY}.get(slot, ORDINARY_DAILY),
                               energy=energy_cost(k, slot), gold=stage_gold(n, slot),
                               ex=stage_ex(n, slot)))
    return stages


def items(stage):
    shown = [stage["stone"]]
    for s, _lv, drop, _gp, _role in stage["enemies"]:
        name = SPECIES_NAMES[s]
        if drop > 0 and name not in shown and len(shown) < 4:
            shown.append(name)
    return shown + ["empty"] * (4 - len(shown))


def to_json_rows(stages):
    rows = []
    for st in stages:
        texts = [enemy_text(s, lv, d, gp) for s, lv, d, gp, _r in st["enemies"]]
        texts += ["empty"] * (4 - len(texts))
        it = items(st)
        rows.append({
            "LEVEL": st["stage"],
            "掉落宝物几率": st["stonePercent"],
            "掉落宝物": st["stone"],
            "怪1": texts[0], "怪2": texts[1], "怪3": texts[2], "怪4": texts[3],
            "次数": st["times"],
            "消耗体力": st["energy"],
            "物品1": it[0], "物品2": it[1], "物品3": it[2], "物品4": it[3],
            "关卡金钱": st["gold"],
            "关卡经验": st["ex"],
        })
    return rows

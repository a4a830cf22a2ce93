"""The campaign: 12 chapters of 11 stages. Slots 1 to 9 are ordinary stages, slot 10 the
chapter boss announced by the chapter's description, slot 11 the hero stage where a hero can be
won. Enemy text: name_level_0_dropChance[_addDamage_addHp_addSpeed].

Stages climb in strength, not in level. The strength of a creature is its attack x hp / action
interval, with its species modifiers and growth points. Each chapter names the strength of one
enemy in its first and in its ninth stage; every enemy gets the level at which its own stats
reach the strength of its stage, so a higher tier appears at a lower level than a lower tier of
the same strength, and no enemy stands above its species' level cap.
"""

import battle
import species as species_mod
import tuning
from names import SPECIES_NAMES, STONES

# Per chapter: the families (base species numbers) and single species its ordinary stages draw
# from, in rotation; the strength of one enemy in its first and ninth stage; the boss of slot 10
# (the species its description announces); the hero line offered in slot 11 and the lowest
# grade shown there.
CHAPTERS = [
    # 1 四叶长廊: low, cute, primitive creatures; boss 量子巨龙
    dict(pool=[12, 24, 0, 36, 76, 77, 42, 6], power=(20, 90), boss=[48], hero=(48, 0)),
    # 2 圆月荒野: creatures that know their strengths; boss 战斧
    dict(pool=[18, 30, 42, 6, 77, 78, 0, 24, 79], power=(90, 250), boss=[60], hero=(60, 0)),
    # 3 闪光之巅: the brawl of every family; boss 笑
    dict(pool=[0, 12, 24, 36, 79, 18, 30, 42, 80], power=(250, 550), boss=[68], hero=(68, 0)),
    # 4 古树秘境: many high-level creatures; boss 最终兵器
    dict(pool=[6, 18, 30, 42, 80, 81, 0, 24], power=(550, 1100), boss=[72], hero=(72, 0)),
    # 5 神秘沙漠: an army held together by its healer; boss 月光之意
    dict(pool=[0, 12, 24, 18, 82, 81, 36, 42], power=(1100, 2000), boss=[52], hero=(52, 1)),
    # 6 龙骨深渊: bones, lava and thunder; boss 达摩克利斯
    dict(pool=[0, 6, 12, 18, 83, 84, 30, 36], power=(2000, 3300), boss=[56], hero=(56, 1)),
    # 7 冰川洞穴: frozen powerful creatures; boss 战斧
    dict(pool=[24, 30, 6, 42, 84, 83, 18, 12], power=(3300, 5000), boss=[60], hero=(60, 1)),
    # 8 晨曦山脉: boss 量子巨龙 again, stronger
    dict(pool=[36, 42, 30, 0, 85, 86, 24, 6], power=(5000, 7200), boss=[48], hero=(48, 2)),
    # 9 天启神殿: guarded by 罗密欧
    dict(pool=[0, 6, 12, 24, 86, 85, 42, 30], power=(7200, 10000), boss=[89], hero=(64, 2)),
    # 10 噩梦古堡: home of 朱丽叶
    dict(pool=[12, 18, 36, 0, 87, 88, 6, 24], power=(10000, 13500), boss=[90], hero=(68, 2)),
    # 11 虹光山脉: where 罗密欧 and 朱丽叶 meet
    dict(pool=[24, 30, 42, 12, 88, 87, 18, 36], power=(13500, 17500), boss=[89, 90], hero=(72, 3)),
    # 12 破晓: SimonKing
    dict(pool=[36, 42, 0, 6, 87, 88, 30, 18], power=(17500, 22000), boss=[91], hero=(56, 3)),
]

# Growth points of the enemies, as a share of their level. The player spends one point per
# level; from chapter 8 on the enemies have more than a player's creature could.
def gp_share(chapter):
    return min(1.5, (chapter - 1) / 6.0)


# A stage's strength is that of its whole team: by the square law of a fight of many against
# many, n enemies of strength s stand as n x n x s, so a stage's strength is given as the
# strength of one enemy of a four-enemy stage and a stage with fewer enemies gets stronger ones.
# Bosses and hero stages: the whole team's strength as a multiple of the chapter's ninth stage;
# the escorts stand at the ninth stage's strength and the boss takes the rest.
BOSS_POWER = [1.25] * 12
HERO_POWER = [1.35] * 12
ESCORT_POWER = 1.0

ORDINARY_DAILY = -1
BOSS_DAILY = 5
HERO_DAILY = 3

_ROWS = species_mod.build()


def growth_points(level, share):
    """Growth points of an enemy: a share of its level, half on attack, half on hp."""
    total = int(level * share)
    return total - total // 2, total // 2, 0


def power(row, s, level, share):
    """Strength of one creature: attack x hp / action interval, with its species modifiers."""
    u = battle.Unit(row, s, level, growth_points(level, share), 1, 1)
    return u.attack * u.max_hp / (1.0 - u.reduction) / u.interval


def stage_power(chapter, slot):
    """Strength of one enemy of a four-enemy ordinary stage. Chapter 1 climbs from its first to
    its ninth stage; every later chapter climbs on from the ninth stage of the one before, so
    the curve has no step back between chapters."""
    lo, hi = CHAPTERS[chapter - 1]["power"]
    slot = min(slot, 9)
    if chapter == 1:
        return lo * (hi / lo) ** ((slot - 1) / 8.0)
    return lo * (hi / lo) ** (slot / 9.0)


def enemy_power(chapter, slot):
    """Strength of one enemy of an ordinary stage, by the number of enemies it has."""
    n = enemy_count(chapter, slot)
    if chapter == 1:
        return stage_power(chapter, slot)  # the tutorial's chapter: few weak enemies
    return stage_power(chapter, slot) * 16.0 / (n * n)


def boss_power(total, escorts, escort):
    """Strength of the one boss that brings a team of the given escorts up to the total (all
    as strength of one enemy of a four-enemy stage)."""
    root = 4.0 * total ** 0.5 - escorts * escort ** 0.5
    return max(root, escort ** 0.5) ** 2


def solve_level(s, target, share):
    """Lowest level at which species s reaches the target strength, or None when it is far too
    strong at level 1 or too weak at its cap."""
    row = _ROWS[s]
    cap = row["maxLevel"]
    if power(row, s, 1, share) > target * 1.15 or power(row, s, cap, share) < target * 0.9:
        return None
    for level in range(1, cap + 1):
        if power(row, s, level, share) >= target:
            return level
    return cap


def tier_of(s):
    if s < 48:
        return [0, 1, 2, 2, 3, 3][s % 6]
    if s < 76:
        return (s - 48) % 4
    return None


def family_member(base, target, share, pick):
    """The family member (highest tier that fits) and its level for a strength."""
    for tier in (3, 2, 1, 0):
        choices = {0: [0], 1: [1], 2: [2, 3], 3: [4, 5]}[tier]
        s = base + choices[pick % len(choices)]
        level = solve_level(s, target, share)
        if level is not None:
            return s, level
    return None


def pick_enemy(source, target, share, pick):
    if source < 48 and source % 6 == 0:
        return family_member(source, target, share, pick)
    level = solve_level(source, target, share)
    return (source, level) if level is not None else None


def hero_member(line, min_grade, target, share):
    for grade in range(min_grade, 4):
        level = solve_level(line + grade, target, share)
        if level is not None:
            return line + grade, level
    s = line + 3
    return s, _ROWS[s]["maxLevel"]


def boss_level(s, target, share):
    level = solve_level(s, target, share)
    if level is None:
        row = _ROWS[s]
        level = 1 if power(row, s, 1, share) > target else row["maxLevel"]
    return level


def drop_chance(s, role):
    """Chance that a beaten enemy joins the player. Ordinary stages and escorts give only
    one-star creatures (fusion fodder, or a new line to raise): a grown or branch creature won
    by luck put one player's team a tier ahead of another's for a whole chapter, so the
    stronger tiers come from evolving one's own creatures, which every player reaches at about
    the same stage."""
    if role == "boss":
        return 0.03 if s >= 76 else 0.05
    if role == "hero":
        return (0.2, 0.15, 0.1, 0.08)[tier_of(s)]
    if _ROWS[s]["star"] > 1:
        return 0.0
    return 0.1 if role == "escort" else 0.2


def stone_of(chapter, slot):
    tier = (chapter - 1) // 3  # chapters 1-3: tier 1 stones, ..., 10-12: tier 4
    if slot >= 10:
        tier = min(tier + 1, 3)
    return STONES[tier]


def stone_percent(slot):
    return {10: 0.5, 11: 0.6}.get(slot, 0.2)


def energy_cost(chapter, slot):
    """Energy is what paces the campaign: 17 a fight in chapters 1 and 2, 5 more every two
    chapters (42 in chapters 11 and 12); bosses cost 8 more, hero stages 16 more."""
    base = 17 + 5 * ((chapter - 1) // 2)
    return base + {10: 8, 11: 16}.get(slot, 0)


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
    return 4


def candidates(source):
    if source < 48 and source % 6 == 0:
        return [source + i for i in range(6)]
    return [source]


def strongest_at_cap(pool, share, taken):
    """The pool's strongest creature at its cap, for stages beyond what any species reaches;
    species already on the stage come last."""
    best = None
    for source in pool:
        for s in candidates(source):
            row = _ROWS[s]
            key = (s not in taken, power(row, s, row["maxLevel"], share))
            if best is None or key > best[0]:
                best = (key, s)
    s = best[1]
    return s, _ROWS[s]["maxLevel"]


def fill(enemies, count, pool, target, share, role, order):
    """Adds enemies of the target strength, taking the pool's sources in the given order."""
    tried = 0
    i = 0
    while len(enemies) < count:
        if tried >= len(pool):
            s, level = strongest_at_cap(pool, share, {e[0] for e in enemies})
        else:
            source = pool[order(i, tried) % len(pool)]
            picked = pick_enemy(source, target, share, len(enemies) + i)
            if picked is None:
                tried += 1
                continue
            s, level = picked
        enemies.append((s, level, drop_chance(s, role), share, role))
        i += 1
        tried = 0
    return enemies


def ordinary_enemies(k, slot, f=1.0):
    ch = CHAPTERS[k - 1]
    return fill([], enemy_count(k, slot), ch["pool"], enemy_power(k, slot) * f, gp_share(k),
                "ordinary", lambda i, tried: slot - 1 + 3 * i + tried)


def boss_enemies(k, slot, f=1.0, shape=1.0, mix=0):
    ch = CHAPTERS[k - 1]
    share = gp_share(k)
    nine = stage_power(k, 9) * f
    escort = nine * ESCORT_POWER * shape
    enemies = []
    if slot == 10:
        bosses = ch["boss"]
        total = nine * BOSS_POWER[k - 1]
        # Two bosses share the boss's part of the strength.
        target = boss_power(total, 4 - len(bosses), escort) / len(bosses) ** 2
        for s in bosses:
            if 48 <= s < 76:
                s, level = hero_member(s, 0, target, share)
            else:
                level = boss_level(s, target, share)
            enemies.append((s, level, drop_chance(s, "boss"), share, "boss"))
    else:
        target = boss_power(nine * HERO_POWER[k - 1], 3, escort)
        line, grade = ch["hero"]
        s, level = hero_member(line, grade, target, share)
        enemies.append((s, level, drop_chance(s, "hero"), share, "hero"))
    return fill(enemies, 4, ch["pool"], escort, share, "escort",
                lambda i, tried: slot + mix + 2 * i + tried)


def kind(n):
    return {10: "boss", 11: "hero"}.get((n - 1) % 11 + 1, "ordinary")


def stage(n, f=None, shape=None, mix=None):
    """Stage n as plain data, its strength times f (by default its fitted factor) and, on boss
    and hero stages, its escorts' share of it times shape and their species taken from the
    chapter's pool from mix places further on: enemies as (species, level, drop, share, role)."""
    k, slot = (n - 1) // 11 + 1, (n - 1) % 11 + 1
    if f is None:
        f = tuning.FACTOR[n - 1]
    if shape is None:
        shape = getattr(tuning, "SHAPE", [1.0] * 132)[n - 1]
    if mix is None:
        mix = getattr(tuning, "MIX", [0] * 132)[n - 1]
    enemies = ordinary_enemies(k, slot, f) if slot <= 9 else \
        boss_enemies(k, slot, f, shape, mix)
    return dict(stage=n, chapter=k, slot=slot, enemies=enemies, factor=f, shape=shape, mix=mix,
                stone=stone_of(k, slot), stonePercent=stone_percent(slot),
                times={10: BOSS_DAILY, 11: HERO_DAILY}.get(slot, ORDINARY_DAILY),
                energy=energy_cost(k, slot), gold=stage_gold(n, slot), ex=stage_ex(n, slot))


def design():
    """The 132 stages."""
    return [stage(n) for n in range(1, 133)]


def items(stage):
    """What the stage screen shows as possible rewards: the stone, then the species that can
    be won, first come first shown."""
    shown = [stage["stone"]]
    for s, _lv, drop, _gp, _role in stage["enemies"]:
        name = SPECIES_NAMES[s]
        if drop > 0 and name not in shown and len(shown) < 4:
            shown.append(name)
    return shown + ["empty"] * (4 - len(shown))


def _num(x):
    return "%g" % x


def enemy_text(s, level, drop, share):
    text = "%s_%d_0_%s" % (SPECIES_NAMES[s], level, _num(drop))
    if share > 0:
        text += "_%d_%d_%d" % growth_points(level, share)
    return text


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


def enemy_units(stage):
    """The enemies of a designed stage as the battle model takes them."""
    return [(s, lv, growth_points(lv, gp), i + 1)
            for i, (s, lv, _drop, gp, _role) in enumerate(stage["enemies"])]

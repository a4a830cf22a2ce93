"""The 92 species: stats, growth, caps, costs, prices and evolution materials.

Regular lines climb four tiers (base, grown, the two branches, the two ultimates). A regular
creature restarts at level 1 when it evolves, so each tier starts a little above where the tier
before it is capped. Heroes keep their level when they evolve, so their grades differ mostly in
growth and level cap. The single species have no skill and no successor but high caps.
"""

from abilities import ability, texts
from names import SPECIES_NAMES, english_names

# Regular tiers: caps, cost, stars, base stats and growth (before the family's bias).
#            cap cost star  atk  sta  spd   atkG staG spdG  fuseEx
TIERS = [
    dict(cap=20, cost=4, star=1, atk=18, sta=10, spd=25, ga=1.6, gs=0.8, gv=0.8, fuse=100),
    dict(cap=30, cost=6, star=2, atk=50, sta=26, spd=40, ga=2.0, gs=1.0, gv=1.0, fuse=250),
    dict(cap=40, cost=9, star=3, atk=112, sta=57, spd=65, ga=2.6, gs=1.3, gv=1.2, fuse=500),
    dict(cap=60, cost=12, star=4, atk=220, sta=110, spd=110, ga=3.2, gs=1.6, gv=1.5, fuse=1000),
]

# Family bias: multipliers on attack, stamina and speed (base values and growth alike).
FAMILY_BIAS = {
    0: (1.10, 0.95, 0.95),   # dragons: raw attack
    6: (1.00, 0.90, 1.15),   # winged dragons: speed and splash
    12: (0.85, 1.25, 0.85),  # corpses: tough, thorny, slow
    18: (0.95, 1.10, 0.90),  # eaters: percentage damage and group heals
    24: (0.95, 0.95, 1.20),  # spirits: fast, slowing
    30: (1.00, 1.10, 1.00),  # beasts: knock-backs, executions
    36: (0.90, 0.95, 1.10),  # puppets: hits on the whole team
    42: (1.05, 0.95, 1.05),  # puppets: hits on the back row, heals
}
# Within a tier the two branches lean opposite ways: (attack, stamina) multipliers.
BRANCH_LEAN = {2: (0.97, 1.05), 3: (1.05, 0.96), 4: (0.97, 1.05), 5: (1.05, 0.96)}

STONE_BY_TIER = ["一阶进化石*3", "二阶进化石*4", "三阶进化石*5", "empty"]
EVOLUTION_GOLD_BY_TIER = [3000, 12000, 40000, 0]
BUY_GOLD_BY_STAR = {1: 1500, 2: 5000, 3: 15000, 4: 40000, 5: 100000}

# Heroes: seven lines of four grades; grades keep the level, so they grow faster and cap higher.
HERO_GRADES = [
    dict(cap=30, cost=16, star=3, ga=3.4, gs=1.7, gv=1.0, fuse=1000, stone="二阶进化石*5",
         gold=20000, buy=30000),
    dict(cap=50, cost=19, star=4, ga=4.0, gs=2.0, gv=1.1, fuse=2500, stone="三阶进化石*6",
         gold=60000, buy=60000),
    dict(cap=70, cost=22, star=5, ga=4.6, gs=2.3, gv=1.2, fuse=5000, stone="四阶进化石*8",
         gold=150000, buy=100000),
    dict(cap=90, cost=26, star=5, ga=5.4, gs=2.7, gv=1.3, fuse=9000, stone="empty", gold=0,
         buy=150000),
]
# Hero lines by base species: base attack, stamina, speed and a growth bias (atk, sta, spd).
HERO_LINES = {
    48: dict(atk=30, sta=14, spd=40, bias=(1.05, 0.90, 1.05)),  # sniper
    52: dict(atk=25, sta=17, spd=36, bias=(1.02, 1.15, 1.00)),  # healer with an aura
    56: dict(atk=32, sta=14, spd=34, bias=(1.10, 0.95, 0.95)),  # blade with an attack aura
    60: dict(atk=33, sta=15, spd=32, bias=(1.10, 1.00, 0.90)),  # life-stealing axe
    64: dict(atk=22, sta=15, spd=30, bias=(0.85, 0.95, 0.90)),  # shield with an hp aura
    68: dict(atk=27, sta=15, spd=45, bias=(0.95, 0.95, 1.20)),  # deterrence
    72: dict(atk=28, sta=16, spd=34, bias=(0.90, 0.90, 0.95)),  # extra growth points instead
}

# Single species: no skill, no successor, high caps.
#     star cap cost atk sta spd  atkG staG spdG
OTHERS = [
    (1, 60, 3, 15, 9, 30, 1.4, 0.7, 0.6),      # 76 叉叉
    (1, 60, 3, 17, 8, 28, 1.5, 0.6, 0.6),      # 77 矛矛
    (2, 70, 5, 26, 13, 30, 1.9, 0.9, 0.7),     # 78 大刀
    (2, 70, 5, 22, 15, 36, 1.7, 1.0, 0.8),     # 79 呜呜祖拉
    (2, 70, 6, 28, 16, 34, 2.0, 1.0, 0.8),     # 80 骑士
    (3, 80, 8, 40, 20, 45, 2.4, 1.2, 1.0),     # 81 狼骑
    (3, 80, 8, 38, 23, 38, 2.3, 1.3, 0.9),     # 82 圣堂武士
    (3, 80, 9, 34, 30, 30, 2.1, 1.6, 0.7),     # 83 巨人
    (3, 80, 9, 48, 18, 32, 2.7, 1.0, 0.8),     # 84 大炮车
    (4, 90, 12, 60, 26, 50, 3.0, 1.5, 1.1),    # 85 死神
    (4, 90, 12, 55, 30, 46, 2.9, 1.6, 1.1),    # 86 异形
    (4, 90, 13, 58, 34, 40, 3.0, 1.8, 1.0),    # 87 海格力斯
    (4, 90, 13, 50, 40, 36, 2.8, 2.0, 0.9),    # 88 加利奥
    (5, 99, 20, 70, 36, 60, 5.0, 2.6, 1.3),    # 89 罗密欧
    (5, 99, 20, 76, 32, 64, 5.3, 2.4, 1.4),    # 90 朱丽叶
    (5, 99, 24, 80, 40, 66, 5.6, 2.8, 1.4),    # 91 SimonKing
]
OTHER_FUSE_BY_STAR = {1: 60, 2: 200, 3: 500, 4: 1200, 5: 3000}

# Trigger chance. The game's roll succeeds when a draw of 0 or 1 is at most the chance, so any
# chance from 0 up to (not including) 1 means one roll in two; 1 means every roll. Every skill
# triggers one time in two except the two whose roll decides whether the creature acts at all:
# the illusion healers and the deterrence heroes act every time.
def skill_chance(species):
    if species in (45, 47) or 68 <= species <= 71:
        return 1.0
    return 0.5


def _r(x, nd=2):
    return round(x + 1e-9, nd)


def regular_tier(species):
    return [0, 1, 2, 2, 3, 3][species % 6]


def build():
    en_names = english_names()
    rows = []
    for s in range(92):
        if s < 48:
            base = s - s % 6
            tier = TIERS[regular_tier(s)]
            ba, bs, bv = FAMILY_BIAS[base]
            la, ls = BRANCH_LEAN.get(s % 6, (1.0, 1.0))
            stats = dict(
                level=1, maxLevel=tier["cap"], star=tier["star"], cost=tier["cost"],
                attack=round(tier["atk"] * ba * la), stamina=round(tier["sta"] * bs * ls),
                speed=round(tier["spd"] * bv),
                attackGrowth=_r(tier["ga"] * ba * la), staminaGrowth=_r(tier["gs"] * bs * ls),
                speedGrowth=_r(tier["gv"] * bv),
                fuseBaseEx=tier["fuse"], evolution=STONE_BY_TIER[regular_tier(s)],
                evolutionGold=EVOLUTION_GOLD_BY_TIER[regular_tier(s)],
                buyGold=BUY_GOLD_BY_STAR[tier["star"]])
        elif s < 76:
            line = s - (s - 48) % 4
            grade = HERO_GRADES[(s - 48) % 4]
            h = HERO_LINES[line]
            ba, bs, bv = h["bias"]
            step = (s - 48) % 4
            stats = dict(
                level=1, maxLevel=grade["cap"], star=grade["star"], cost=grade["cost"],
                attack=h["atk"] + 4 * step, stamina=h["sta"] + 2 * step, speed=h["spd"] + 4 * step,
                attackGrowth=_r(grade["ga"] * ba), staminaGrowth=_r(grade["gs"] * bs),
                speedGrowth=_r(grade["gv"] * bv),
                fuseBaseEx=grade["fuse"], evolution=grade["stone"],
                evolutionGold=grade["gold"], buyGold=grade["buy"])
        else:
            star, cap, cost, atk, sta, spd, ga, gs, gv = OTHERS[s - 76]
            stats = dict(
                level=1, maxLevel=cap, star=star, cost=cost, attack=atk, stamina=sta, speed=spd,
                attackGrowth=ga, staminaGrowth=gs, speedGrowth=gv,
                fuseBaseEx=OTHER_FUSE_BY_STAR[star], evolution="empty", evolutionGold=0,
                buyGold=BUY_GOLD_BY_STAR[star])
        chance = skill_chance(s)
        skill_en, skill_zh, description = texts(s, chance)
        rows.append(dict(species=s, name=SPECIES_NAMES[s], nameEn=en_names[s],
                         skillChance=chance, skillNameEn=skill_en, skillName=skill_zh,
                         skillDescription=description, ability=ability(s), **stats))
    return rows


def to_json_rows(rows):
    out = []
    for r in rows:
        out.append({
            "名称": r["name"],
            "英文名称": r["nameEn"],
            "怪编号": r["species"] + 1,
            "当前等级": r["level"],
            "最高等级": r["maxLevel"],
            "星数": r["star"],
            "统御力": r["cost"],
            "攻击力": r["attack"],
            "耐力": r["stamina"],
            "速度": r["speed"],
            "攻击成长": r["attackGrowth"],
            "耐力成长": r["staminaGrowth"],
            "速度成长": r["speedGrowth"],
            "技能英文名": r["skillNameEn"],
            "技能中文名": r["skillName"],
            "技能描述": r["skillDescription"],
            "技能触发概率": r["skillChance"],
            "怪物融合基础经验": r["fuseBaseEx"],
            "进化需要金钱": r["evolutionGold"],
            "购买需要金钱": r["buyGold"],
            "进化材料": r["evolution"],
        })
    return out

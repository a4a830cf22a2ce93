"""Buildings (11 levels each, in castle, flag, mine, fuse, nest order) and the two draw tables."""

LEVELS = range(11)

# Gold to build up to a level, and the player level needed.
PRICE = {
    "castle": [0, 3000, 6000, 12000, 20000, 32000, 48000, 70000, 100000, 140000, 200000],
    "flag": [0, 5000, 10000, 18000, 30000, 45000, 65000, 90000, 120000, 160000, 220000],
    "mine": [0, 2000, 5000, 9000, 15000, 24000, 36000, 52000, 72000, 100000, 140000],
    "fuse": [0, 3000, 6000, 10000, 16000, 25000, 38000, 55000, 78000, 110000, 150000],
    "nest": [0, 2000, 5000, 9000, 15000, 24000, 36000, 52000, 72000, 100000, 140000],
}
NEED_LEVEL = {
    "castle": [0, 1, 4, 8, 12, 16, 20, 25, 30, 35, 40],
    "flag": [0, 3, 6, 10, 14, 18, 22, 27, 32, 38, 44],
    "mine": [0, 2, 5, 9, 13, 17, 21, 26, 31, 36, 42],
    "fuse": [0, 2, 5, 9, 13, 17, 21, 26, 31, 36, 42],
    # Level 1 is built during the tutorial, right after the first stage.
    "nest": [0, 1, 5, 9, 13, 17, 21, 26, 31, 36, 42],
}

# Effect values: castle = extra share of stage experience; flag = extra share of hp, attack
# and speed of the player's creatures; mine and nest = whole hours between free draws (the
# server is told whole hours); fuse = multiplier of fusion experience and of its gold price.
VALUE = {
    "castle": [0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5],
    "flag": [0.0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1],
    "mine": [24, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3],
    "fuse": [1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0],
    "nest": [20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1],
}


def _pct(v):
    return "%d%%" % round(v * 100)


def effect(kind, level, value):
    if level == 0:
        return "尚未建造"
    if kind == "castle":
        return "关卡经验+" + _pct(value)
    if kind == "flag":
        return "出战怪物生命、攻击、速度+" + _pct(value)
    if kind == "mine":
        return "每%d小时免费抽取一次宝库" % value
    if kind == "fuse":
        return "融合经验和金钱x%.1f" % value
    return "每%d小时免费刷新一次巢穴" % value


ORDER = ["castle", "flag", "mine", "fuse", "nest"]


def building_rows():
    rows = []
    for kind in ORDER:
        for level in LEVELS:
            value = VALUE[kind][level]
            rows.append({
                "建筑类别": kind,
                # The file holds the price plus one.
                "建造所需金钱": PRICE[kind][level] + 1,
                "玩家所需级别": NEED_LEVEL[kind][level],
                "作用": effect(kind, level, value),
                "值": value,
                "等级": level,
            })
    return rows


# Mine rewards by row: 4 stones, 4 sums of gold, 4 sums of experience. Row 0 also wins on one
# extra number of the draw, so the table adds up to 99 to cover the 100 numbers exactly. The
# game reads each chance as a whole percent by truncating it times 100, so every chance is one
# whose 32-bit value is not below its decimal (0.13 would read as 12).
MINE = [
    ("1_一阶进化石", 0.14), ("2_二阶进化石", 0.09), ("3_三阶进化石", 0.07), ("4_四阶进化石", 0.05),
    ("gold_3000", 0.15), ("gold_5000", 0.1), ("gold_8000", 0.07), ("gold_10000", 0.05),
    ("exp_700", 0.1), ("exp_1500", 0.07), ("exp_2700", 0.05), ("exp_5000", 0.05),
]
# Nest: star class of the offered species (1 to 5 stars, then heroes), same rules.
NEST = [("star1", 0.49), ("star2", 0.25), ("star3", 0.1), ("star4", 0.05), ("star5", 0.05),
        ("hero", 0.05)]


def percent_rows(table):
    return [{"奖励": reward, "概率": p} for reward, p in table]

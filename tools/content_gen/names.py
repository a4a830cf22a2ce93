"""Fixed name tables the data files must agree with (the game holds the same tables)."""

SPECIES_NAMES = [
    "小龙", "暴龙", "铁甲龙", "荒火龙", "终极铁甲龙", "终极荒火龙",
    "鸟龙", "轰龙", "暗黑龙", "影龙", "终极暗黑龙", "终极影龙",
    "幼尸", "行走者", "域领主", "尸王", "终极域领主", "终极尸王",
    "腐食者", "捕食者", "吞噬者", "异熵者", "终极吞噬者", "终极异熵者",
    "异体", "星灵", "冰雪精灵", "斯巴达", "终极冰雪精灵", "终极斯巴达",
    "异兽", "跃迁者", "撼地者", "搜魂者", "终极撼地者", "终极搜魂者",
    "皮影人", "停顿", "查克拉", "影杀", "终极查克拉", "终极影杀",
    "皮诺丘", "强袭", "极限", "疤脸", "终极极限", "终极疤脸",
    "量子巨龙", "量子巨龙+1", "量子巨龙+2", "量子巨龙+3",
    "月光之意", "月光之意+1", "月光之意+2", "月光之意+3",
    "达摩克利斯", "达摩克利斯+1", "达摩克利斯+2", "达摩克利斯+3",
    "战斧", "战斧+1", "战斧+2", "战斧+3",
    "铁盾", "铁盾+1", "铁盾+2", "铁盾+3",
    "笑", "笑+1", "笑+2", "笑+3",
    "最终兵器", "最终兵器+1", "最终兵器+2", "最终兵器+3",
    "叉叉", "矛矛", "大刀", "呜呜祖拉", "骑士", "狼骑", "圣堂武士", "巨人",
    "大炮车", "死神", "异形", "海格力斯", "加利奥", "罗密欧", "朱丽叶", "SimonKing",
]
assert len(SPECIES_NAMES) == 92

# English names: asset stems. A species' creature sound is its English name in lower case
# with "+", "1", "2", "3" and "ex" removed.
_FAMILY_EN = {
    0: ["Dragon", "Tyrannosaurus", "MechanicDragon", "FireDragon"],
    6: ["Pterosaur", "BombardDragon", "DarkDragon", "ShadowDragon"],
    12: ["Corpse", "Walker", "DeathLord", "CorpseKing"],
    18: ["Eater", "DeathEater", "Devourer", "EntropyAlien"],
    24: ["Variant", "StarSpirit", "FrostSpirit", "Spartan"],
    30: ["Animals", "Warp", "EarthShaker", "SoulSeeker"],
    36: ["Piying", "Chronos", "Chakra", "ShadowKiller"],
    42: ["Pinocchio", "Striker", "Ultima", "ScarFace"],
}
_HEROES_EN = ["QuantumDragon", "Artemis", "Damocles", "Omahawk", "IronShield", "Lol",
              "UltimateWeapon"]
_OTHERS_EN = ["CatFace", "DogFace", "Machetes", "Vuvuzela", "Knight", "WolfKnight", "Templar",
              "Giant", "Chariot", "Azrael", "Alien", "Hercules", "Galio", "Romeo", "Juliet",
              "SimonKing"]


def english_names():
    names = []
    for base in range(0, 48, 6):
        a, b, c, d = _FAMILY_EN[base]
        names += [a, b, c, d, c + "Ex", d + "Ex"]
    for hero in _HEROES_EN:
        names += [hero, hero + "+1", hero + "+2", hero + "+3"]
    names += _OTHERS_EN
    assert len(names) == 92
    return names


# Sound stems the game preloads ("music/creature/" + stem + "Attack.mp3"), besides simonking.
SOUND_STEMS = [
    "bombarddragon", "darkdragon", "dragon", "firedragon", "mechanicdragon", "pterosaur",
    "shadowdragon", "tyrannosaurus", "artemis", "damocles", "ironshield", "lol", "omahawk",
    "quantumdragon", "ultimateweapon", "chakra", "chronos", "pinocchio", "piying", "scarface",
    "shadowkiller", "striker", "ultima", "animals", "earthshaker", "frostspirit", "soulseeker",
    "spartan", "starspirit", "variant", "warp", "corpse", "corpseking", "deatheater",
    "deathlord", "devourer", "eater", "entropyalien", "walker", "alien", "azrael", "catface",
    "chariot", "dogface", "galio", "giant", "hercules", "juliet", "knight", "machetes", "romeo",
    "templar", "vuvuzela", "wolfknight", "simonking",
]


def sound_stem(name_en):
    s = name_en.lower()
    for piece in ("+", "1", "2", "3", "ex"):
        s = s.replace(piece, "")
    return s


STONES = ["一阶进化石", "二阶进化石", "三阶进化石", "四阶进化石"]

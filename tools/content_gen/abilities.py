"""What each species' ability does in battle (fixed by the game's code), and the texts that
describe it. The balance model reads the same table."""

# kind, params, and the species' fixed stat modifiers: attack +k, interval -k, hp +k.
def ability(species):
    a = {"kind": "Ability", "p": (), "atk": 0.0, "interval": 0.0, "hp": 0.0}
    s = species
    if s == 0:
        a["atk"] = 0.10
    elif s == 1:
        a["atk"] = 0.15
    elif s in (2, 4):
        a.update(kind="AttackBack", p=(2,), atk=0.20 if s == 2 else 0.25)
    elif s in (3, 5):
        a.update(kind="OutburstOfPotential", p=(0.3 if s == 3 else 0.5, 10),
                 atk=0.20 if s == 3 else 0.25)
    elif s in (6, 7, 9, 11):
        a.update(kind="AttackLocation", interval={9: 0.4, 11: 0.6}.get(s, 0.0))
    elif s in (8, 10):
        a.update(kind="Collapsar", p=(30 if s == 8 else 70,))
    elif s in (12, 13):
        pass
    elif s in (14, 16):
        a.update(kind="CurePercentHp", p=(0.1 if s == 14 else 0.15,))
    elif s in (15, 17):
        a.update(kind="Explosion", p=(0.15 if s == 15 else 0.25,))
    elif s in (18, 19, 20, 22):
        a.update(kind="MaxHpHurt", p=({18: 0.03, 19: 0.04, 20: 0.06, 22: 0.08}[s],))
    elif s in (21, 23):
        a.update(kind="CurePercentDamage", p=(0.6 if s == 21 else 0.8,))
    elif s in (24, 25):
        a.update(kind="SpeedDown", p=(0.8 if s == 24 else 0.65, 10))
    elif s in (26, 28):
        a.update(kind="IceRage", p=(0.5 if s == 26 else 0.4,))
    elif s in (27, 29):
        a.update(kind="Bloodlust", p=(0.5 if s == 27 else 0.4, 10))
    elif s in (30, 31, 32, 34):
        a.update(kind="AttackBack", p=(1,), hp={32: 0.2, 34: 0.3}.get(s, 0.0))
    elif s in (33, 35):
        a.update(kind="SoulPower", p=(0.1 if s == 33 else 0.2,))
    elif s in (36, 37, 39, 41):
        a.update(kind="AttackAll", p=({36: 0.3, 37: 0.4, 39: 0.5, 41: 0.6}[s],))
    elif s in (38, 40):
        a.update(kind="Chakra", p=(1.0 if s == 38 else 1.2,))
    elif s in (42, 43, 44, 46):
        a.update(kind="AttackLast", hp={44: 0.1, 46: 0.15}.get(s, 0.0))
    elif s in (45, 47):
        a.update(kind="Illusion", p=(0.1 if s == 45 else 0.15,))
    elif 48 <= s <= 51:
        a.update(kind="QuantumCannon", interval=(0.15, 0.2, 0.25, 0.3)[s - 48])
    elif 52 <= s <= 55:
        a.update(kind="MoonHealing", p=((1.0, 1.15, 1.3, 1.5)[s - 52],))
    elif 56 <= s <= 59:
        a.update(kind="AttackLocation")
    elif 60 <= s <= 63:
        a.update(kind="Brutal", p=((0.2, 0.25, 0.3, 0.35)[s - 60],))
    elif 64 <= s <= 67:
        a.update(kind="Protect", p=((0.15, 0.2, 0.25, 0.3)[s - 64],))
    elif 68 <= s <= 71:
        a.update(kind="Lol", p=((0.5, 0.55, 0.6, 0.65)[s - 68],))
    elif 72 <= s <= 75:
        a.update(kind="AttackBack", p=(1,))
    return a


# Team auras: (interval cut, hp, attack) for every member of the owner's team.
def aura(species):
    if 52 <= species <= 55:
        return (0.02, 0.02, 0.02)
    if 56 <= species <= 59:
        return (0.0, 0.0, (0.04, 0.06, 0.08, 0.1)[species - 56])
    if 64 <= species <= 67:
        return (0.0, (0.1, 0.15, 0.2, 0.25)[species - 64], 0.0)
    return None


# Thorn damage an attacker takes when it hits this species, and whether heals on it may be
# raised by 15%.
def thorns(species):
    return {12: 8, 13: 15, 14: 40, 15: 40, 16: 60, 17: 60}.get(species, 0)


def heal_bonus(species):
    return species in (15, 17)


def growth_points_per_level(species):
    return {72: 2, 73: 3, 74: 4, 75: 5}.get(species, 1)


def pct(x):
    v = round(x * 100, 2)
    return ("%d" % v) if v == int(v) else ("%g" % v)


def _often(chance):
    return "每次" if chance >= 1 else "有一半几率"


def texts(species, chance):
    """(skill English name, skill Chinese name, description) of a species."""
    a = ability(species)
    k, p = a["kind"], a["p"]
    often = _often(chance)
    extra = []
    if a["atk"]:
        extra.append("自身攻击力+%s%%" % pct(a["atk"]))
    if a["interval"]:
        extra.append("行动间隔缩短%s%%" % pct(a["interval"]))
    if a["hp"]:
        extra.append("自身生命+%s%%" % pct(a["hp"]))
    t = thorns(species)
    if t:
        extra.append("被攻击时，攻击方有几率受到%d点反伤" % t)
    if heal_bonus(species):
        extra.append("受到治疗时有几率额外恢复15%")
    au = aura(species)
    if au:
        parts = []
        if au[0]:
            parts.append("速度")
        if au[2]:
            parts.append("攻击力")
        if au[1]:
            parts.append("生命")
        value = max(au)
        extra.append("光环：全队%s提高%s%%" % ("、".join(parts), pct(value)))
    gp = growth_points_per_level(species)
    if gp > 1:
        extra.append("每升一级获得%d个分配点" % gp)

    if species >= 76:
        en, zh, main = "None", "无技能", "没有特殊技能，每次普通攻击最前排的敌人"
    elif k == "Ability" and species in (0, 1):
        en, zh = ("DragonMight", "龙威") if species == 0 else ("Rage", "暴怒")
        main = "普通攻击最前排的敌人"
    elif k == "Ability":
        en, zh, main = "Thorns", "反伤", "普通攻击最前排的敌人"
    elif k == "AttackBack":
        en, zh = ("Knockback", "击退") if species < 30 else (
            ("EarthQuake", "震退") if species < 72 else ("UltimateStrike", "终极冲击"))
        main = ("攻击时%s把敌方最前排的怪物击退%d格（敌方只剩一只时只击退、不造成伤害）"
                % (often, p[0]))
    elif k == "OutburstOfPotential":
        en, zh = "Outburst", "潜能爆发"
        main = "攻击时%s使目标受到的治疗减少%s%%，持续%d秒" % (often, pct(p[0]), p[1])
    elif k == "AttackLocation" and species < 48:
        en, zh = "Splash", "位置群攻"
        main = "攻击时%s溅射与目标站在同一位置的其他敌人（两次独立判定）" % often
    elif k == "AttackLocation":
        en, zh = "SwordOfDamocles", "利刃"
        main = "攻击时%s溅射与目标站在同一位置的其他敌人" % often
    elif k == "Collapsar":
        en, zh = "Collapsar", "坍缩"
        main = ("攻击时%s额外造成%d点伤害，并有几率溅射与目标站在同一位置的其他敌人"
                % (often, p[0]))
    elif k == "CurePercentHp":
        en, zh = "Regenerate", "自愈"
        main = "行动时%s放弃攻击，恢复自身%s%%的最大生命" % (often, pct(p[0]))
    elif k == "Explosion":
        en, zh, main = "CorpseArmor", "尸甲", "普通攻击最前排的敌人"
    elif k == "MaxHpHurt":
        en, zh = "Rend", "撕裂"
        main = "攻击时%s额外造成目标最大生命%s%%的伤害" % (often, pct(p[0]))
    elif k == "CurePercentDamage":
        en, zh = "Feast", "群体治疗"
        main = ("行动时%s放弃攻击，为全体队友恢复相当于自身攻击力%s%%的生命"
                % (often, pct(p[0])))
    elif k == "SpeedDown":
        en, zh = "SlowDown", "减速"
        main = "攻击时%s使目标的行动间隔延长%s%%，持续%d秒" % (often, pct(1 - p[0]), p[1])
    elif k == "IceRage":
        en, zh = "IceRage", "冰霜之怒"
        main = "攻击时%s冰冻目标，使其行动间隔延长%s%%，直到战斗结束" % (often, pct(1 - p[0]))
    elif k == "Bloodlust":
        en, zh = "Bloodlust", "嗜血"
        main = ("攻击时%s使目标的行动间隔延长%s%%，持续%d秒；并有几率攻击与目标站在同一位置的"
                "其他敌人并使其减速" % (often, pct(1 - p[0]), p[1]))
    elif k == "SoulPower":
        en, zh = "SoulPower", "灵魂之力"
        main = ("攻击时%s把敌方最前排的怪物击退1格；攻击后目标生命低于%s%%时，有几率将其直接击杀"
                % (often, pct(p[0])))
    elif k == "AttackAll":
        en, zh = "Shadowstorm", "全屏群攻"
        main = "行动时%s攻击全体敌人，各造成自身攻击力%s%%的伤害" % (often, pct(p[0]))
    elif k == "Chakra":
        en, zh = "Chakra", "查克拉"
        main = ("行动时%s放弃攻击，为站在自己前方一到两格的队友恢复相当于自身攻击力%s%%的生命"
                % (often, pct(p[0])))
    elif k == "AttackLast":
        en, zh = "Backstab", "背刺"
        main = "攻击时%s越过前排，直接攻击敌方最后一只存活的怪物" % often
    elif k == "Illusion":
        en, zh = "Illusion", "幻象"
        main = ("%s行动放弃攻击，为生命比例最低的存活队友恢复相当于自身最大生命%s%%的生命"
                % ("每次" if chance >= 1 else "一半几率", pct(p[0])))
    elif k == "QuantumCannon":
        en, zh = "QuantumCannon", "量子炮"
        main = "攻击时%s无视前排，狙击生命值最低的敌人" % often
    elif k == "MoonHealing":
        en, zh = "MoonHealing", "月光治愈"
        main = ("行动时%s放弃攻击，为生命比例最低的存活队友恢复相当于自身攻击力%s%%的生命"
                % (often, pct(p[0])))
    elif k == "Brutal":
        en, zh = "Brutal", "嗜血狂暴"
        main = "攻击时%s吸血，恢复相当于自身攻击力%s%%的生命" % (often, pct(p[0]))
    elif k == "Protect":
        en, zh = "IronWall", "铁壁"
        main = "受到的所有伤害减少%s%%" % pct(p[0])
    elif k == "Lol":
        en, zh = "Deterrence", "震慑"
        main = ("%s震慑目标，使其已积累的行动进度倒退%s%%"
                % ("每次攻击都会" if chance >= 1 else "攻击时有一半几率", pct(p[0])))
    else:
        raise ValueError(species)
    return en, zh, "；".join([main] + extra) + "。"

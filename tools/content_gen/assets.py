#!/usr/bin/env python3
"""Writes the battle's asset descriptors into resources/ (or the directory given).

    python3 tools/content_gen/assets.py [output dir]

- the battle layout "Export/UI/FightMenu.ExportJson";
- the effect armatures of the battle under "animation/" (start, skill banner, hit effects,
  attack marker, drop);
- one armature per species under "creature_animation/", named after its English name without
  "+", with the movements name + "_stand" (looping) and name + "_attack";
- the sprite sheets "head.plist", "other.plist", "skill_head.plist" and "skill_name.plist" with
  every frame the screens look up by species (heads, portraits, skill titles, ability icons,
  reward pictures);
- the battle's two particle effects, "Particles/fighting_heal.plist" (a heal) and
  "Particles/fighting_stealblood.plist" (life stolen, carried from the target to the thief).

Movement lengths are frames at 60 fps. They set the pace of a battle: an action waits for the
attack marker and then for the attacker's own attack movement, so an attack reads as a flash
over the attacker followed by its strike, about a second in all at speed 1.
The output depends on nothing but these scripts: running it twice gives the same bytes.
"""

import json
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from names import english_names  # noqa: E402

ATTACK_MARKER_FRAMES = 20
CREATURE_ATTACK_FRAMES = 40
CREATURE_STAND_FRAMES = 60

# (file stem, armature, [(movement, length, loop)], size)
EFFECTS = [
    ("fighting_start", "fighting_start", [("fighting_start", 90, False)], [1024, 768]),
    ("fighting_skill", "fighting_skill", [("fighting_skill", 60, False)], [600, 200]),
    ("fighting_antiinjury", "fighting_antiinjury", [("fighting_antiinjury", 30, False)], [160, 160]),
    ("fighting_aoe", "fighting_aoe", [("fighting_aoe", 36, False)], [400, 200]),
    ("fighting_knockback", "fighting_knockback", [("fighting_knockback", 30, False)], [200, 160]),
    ("fighting_lastone", "fighting_lastone", [("fighting_lastone", 30, False)], [160, 200]),
    ("fighting_localaoe", "fighting_localaoe", [("fighting_localaoe", 30, False)], [260, 160]),
    ("fighting_minhp", "fighting_minhp", [("fighting_minhp", 30, False)], [160, 200]),
    ("fighting_redusespeed", "fighting_redusespeed", [("fighting_redusespeed", 30, False)],
     [160, 160]),
    ("fighting_slowdown", "fighting_slowdown", [("fighting_slowdown", 30, False)], [160, 160]),
    ("hurt", "hurt", [("Animation1", 18, False)], [120, 120]),
    ("attack", "attack", [("attack", ATTACK_MARKER_FRAMES, False)], [120, 120]),
    ("drop", "drop", [("drop", 30, False), ("drop_replay", 60, True)], [80, 80]),
]


def skill_name(name_en):
    return name_en.replace("+", "").lower()


def dump(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def armature(name, movements, size, anchor=(0.5, 0.5)):
    return {
        "name": name,
        "size": list(size),
        "anchor": list(anchor),
        "movements": [{"name": m, "length": n, "loop": loop} for m, n, loop in movements],
    }


def effect_files(out):
    for stem, name, movements, size in EFFECTS:
        dump(os.path.join(out, "animation", stem, stem + ".ExportJson"),
             {"armatures": [armature(name, movements, size)]})


def creature_files(out):
    seen = set()
    for name_en in english_names():
        name = name_en.replace("+", "")
        if name in seen:
            raise ValueError("two species share the animation " + name)
        seen.add(name)
        movements = [(name + "_stand", CREATURE_STAND_FRAMES, True),
                     (name + "_attack", CREATURE_ATTACK_FRAMES, False)]
        dump(os.path.join(out, "creature_animation", name + ".ExportJson"),
             {"armatures": [armature(name, movements, (150, 150), (0.5, 0.2))]})


def sheet(texture, frames):
    """Frames laid out in rows on a 2048-point sheet; `frames` is [(name, width, height)]."""
    out, x, y, row = [], 0, 0, 0
    names = set()
    for name, w, h in frames:
        if name in names:
            raise ValueError("frame %s twice in %s" % (name, texture))
        names.add(name)
        if x + w > 2048:
            x, y, row = 0, y + row, 0
        out.append({"name": name, "rect": [x, y, w, h]})
        x += w
        row = max(row, h)
    return {"texture": texture, "frames": out}


def sheet_files(out):
    skills = [skill_name(n) for n in english_names()]
    head = [("head_none.png", 96, 96), ("head_debus.png", 96, 96), ("f_dead.png", 96, 96)]
    for s in skills:
        head += [("head_" + s + ".png", 96, 96), ("head_" + s + "_L.png", 96, 96)]
    dump(os.path.join(out, "head.plist"), sheet("head.png", head))

    # A grid tile is drawn at scale 1.5: 112 x 112 on screen, the tutorial's tile area; the
    # pressed ring reaches 15 points (unscaled) around it; the growth marker sits in its corner.
    other = [("ability_enemy.png", 48, 48), ("stuff_empty.png", 96, 96),
             ("stuff_gold.png", 96, 96), ("stuff_exp.png", 96, 96), ("monsterUnder.png", 75, 75),
             ("monster_clicked.png", 105, 105), ("sellSelect.png", 40, 40), ("used.png", 60, 30),
             ("levelPointup.png", 20, 20)]
    other += [("stuff_%d.png" % i, 96, 96) for i in range(1, 5)]
    for s in skills:
        other += [("ability_" + s + ".png", 48, 48), ("stuff_" + s + ".png", 96, 96)]
    dump(os.path.join(out, "other.plist"), sheet("other.png", other))

    dump(os.path.join(out, "skill_head.plist"),
         sheet("skill_head.png", [("f_" + s + ".png", 300, 260) for s in skills]))
    dump(os.path.join(out, "skill_name.plist"),
         sheet("skill_name.png", [("skill_" + s + ".png", 320, 80) for s in skills]))


PARTICLES = {
    # Green sparks rising from the healed creature for half a second.
    "fighting_heal": {
        "texture": "Particles/heal_spark.png", "duration": 0.5, "emissionRate": 80,
        "maxParticles": 60, "life": 0.8, "lifeVariance": 0.2,
        "startColor": [120, 255, 120, 255], "startColorVariance": [20, 0, 20, 0],
        "endColor": [60, 200, 60, 0], "startSize": 18, "startSizeVariance": 6, "endSize": 4,
        "speed": 80, "speedVariance": 20, "angle": 90, "angleVariance": 30,
        "gravity": [0, 40], "sourcePositionVariance": [40, 10], "positionType": "free",
        "additive": True},
    # A red trail that travels with its batch for the second the steal takes.
    "fighting_stealblood": {
        "texture": "Particles/blood_spark.png", "duration": 1.0, "emissionRate": 120,
        "maxParticles": 120, "life": 0.4, "lifeVariance": 0.1,
        "startColor": [255, 40, 40, 255], "endColor": [160, 0, 0, 0],
        "startSize": 20, "startSizeVariance": 4, "endSize": 6, "speed": 20, "angleVariance": 180,
        "sourcePositionVariance": [8, 8], "positionType": "relative", "additive": True},
}


def particle_files(out):
    for name, doc in PARTICLES.items():
        dump(os.path.join(out, "Particles", name + ".plist"), doc)


def widget(name, kind, x, y, w=None, h=None, **extra):
    d = {"name": name, "kind": kind, "x": x, "y": y}
    if w is not None:
        d["width"], d["height"] = w, h
    d.update(extra)
    return d


def head_panel(name, x, y):
    debuffs = [widget("debuff_ImageView%d" % i, "ImageView", 92 + 28 * (i - 1), 16, 24, 24,
                      picture="ability_enemy.png", plist=True, visible=False)
               for i in range(1, 4)]
    return widget(name, "Panel", x, y, 240, 84, visible=False,
                  backgroundImage="UI/fight/head_panel.png", children=[
                      widget("head_ImageView", "ImageView", 40, 42, 72, 72,
                             picture="head_none.png", plist=True),
                      widget("monsterName_TextArea", "TextArea", 84, 58, 150, 24, anchor=[0, 0],
                             text="", fontSize=18),
                      widget("hp_LoadingBar", "LoadingBar", 158, 50, 148, 12,
                             picture="UI/fight/hp_bar.png", percent=100),
                      widget("speed_LoadingBar", "LoadingBar", 158, 36, 148, 8,
                             picture="UI/fight/speed_bar.png", percent=0),
                  ] + debuffs)


def fight_layout(out):
    children = []
    # The player's team on the left (slot 1 nearest the middle), the opponents on the right.
    for slot, (x, y) in enumerate([(262, 640), (12, 640), (262, 550), (12, 550)], start=1):
        children.append(head_panel("friend%d_Panel" % slot, x, y))
    for slot, (x, y) in enumerate([(522, 640), (772, 640), (522, 550), (772, 550)], start=1):
        children.append(head_panel("enemy%d_Panel" % slot, x, y))
    children.append(widget("time_LabelBMFont", "LabelBMFont", 512, 740, fntFile="font/time.fnt",
                           text="05:00", fontSize=32))
    children.append(widget("surrender_Button", "Button", 950, 50, 120, 60,
                           normal="UI/fight/surrender.png", pressed="UI/fight/surrender_down.png",
                           text="投降", scale9=True, fontSize=24))
    for i in range(1, 4):
        children.append(widget("x%d_Button" % i, "Button", 820, 50, 100, 60,
                               normal="UI/fight/speed_x%d.png" % i,
                               pressed="UI/fight/speed_x%d_down.png" % i,
                               text="x%d" % i, scale9=True, fontSize=24, enabled=(i == 1)))
    doc = {"version": 1,
           "root": widget("fight_Panel", "Panel", 0, 0, 1024, 768, children=children)}
    dump(os.path.join(out, "Export", "UI", "FightMenu.ExportJson"), doc)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "resources")
    out = os.path.normpath(out)
    effect_files(out)
    creature_files(out)
    sheet_files(out)
    particle_files(out)
    fight_layout(out)


if __name__ == "__main__":
    main()

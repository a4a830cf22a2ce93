#!/usr/bin/env python3
"""Writes the layouts and effects of the base and the campaign into resources/ (or the
directory given).

    python3 tools/content_gen/screens.py [output dir]

- the banners "Export/UI/TopBannerMenu.ExportJson" and "Export/UI/UnderBannerMenu.ExportJson";
- the hub "Export/UI/MainBgMenu.ExportJson" (scenery) and "Export/UI/MainMenu.ExportJson"
  (the five buildings, the gate, the PvP hall, the gift);
- the building popups "Export/UI/CastleMenu.ExportJson", "Export/UI/FlagMenu.ExportJson" and
  the flag's badge "Export/UI/FlagMonsterMenu.ExportJson";
- the campaign "Export/UI/ChapterMenu.ExportJson" and the stage screen
  "Export/UI/Level2Menu.ExportJson" (twelve chapter views of eleven stage buttons, the detail);
- the hub's particle effects under "Particles/" and the tutorial hand's sprite sheet
  "animation/teach/teach.plist".

Positions are design points (1024 x 768, origin bottom left). The places the tutorial points at
are fixed by its steps (the gate, the nest, the banner's team and feeding buttons, the stage
screen's fight and close buttons, chapter 1's picture), so the widgets are put under them.
The output depends on nothing but this script: running it twice gives the same bytes.
"""

import json
import os
import sys

sys.dont_write_bytecode = True

W, H = 1024, 768


def dump(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def widget(name, kind, x, y, w=None, h=None, **extra):
    d = {"name": name, "kind": kind, "x": x, "y": y}
    if w is not None:
        d["width"], d["height"] = w, h
    d.update(extra)
    return d


def image(name, x, y, w, h, picture, **extra):
    return widget(name, "ImageView", x, y, w, h, picture=picture, scale9=True, **extra)


def label(name, x, y, text, size=20, **extra):
    return widget(name, "Label", x, y, text=text, fontSize=size, **extra)


def bmfont(name, x, y, text, size=20, **extra):
    return widget(name, "LabelBMFont", x, y, fntFile="font/number.fnt", text=text, fontSize=size,
                  **extra)


def button(name, x, y, w, h, picture, text="", size=22, **extra):
    d = widget(name, "Button", x, y, w, h, normal=picture + ".png",
               pressed=picture + "_down.png", scale9=True, **extra)
    if text:
        d["text"], d["fontSize"] = text, size
    return d


def hint(name, x, y, text, w=200):
    """A tutorial hint: hidden until its step is placed."""
    return image(name, x, y, w, 40, "UI/tutorial/hint_bg.png", visible=False,
                 children=[label(name.replace("_ImageView", "") + "_Label", w // 2, 20, text, 20,
                                 colour=[255, 240, 160])])


def layout(out, screen, root):
    dump(os.path.join(out, "Export", "UI", screen + ".ExportJson"), {"version": 1, "root": root})


# ---- banners ----

def top_banner(out):
    up = [
        label("userNameTitle_Label", 30, 56, "玩家", 16, colour=[200, 200, 210]),
        bmfont("userName_LabelBMFont", 130, 56, "", 22, anchor=[0.5, 0.5]),
        bmfont("userLevel_LabelBMFont", 62, 24, "Lv 1", 20),
        widget("exp_LoadingBar", "LoadingBar", 190, 24, 150, 12, picture="UI/banner/exp_bar.png",
               percent=0),
        bmfont("capPoint_LabelBMFont", 300, 56, "", 18),
        label("energyTitle_Label", 330, 40, "体力", 20, colour=[140, 230, 140]),
        bmfont("energy_LabelBMFont", 445, 54, "0", 20),
        widget("energy_LoadingBar", "LoadingBar", 445, 24, 160, 12,
               picture="UI/banner/energy_bar.png", percent=0),
        button("energy_Button", 555, 40, 44, 44, "UI/banner/add", "+", 26),
        label("goldTitle_Label", 630, 40, "金币", 20, colour=[250, 210, 90]),
        bmfont("gold_LabelBMFont", 720, 40, "0", 22),
        button("gold_Button", 805, 40, 44, 44, "UI/banner/add_gold", "+", 26),
        label("diamondTitle_Label", 870, 40, "彩钻", 20, colour=[130, 200, 250]),
        bmfont("diamond_LabelBMFont", 955, 40, "0", 22),
    ]
    stones = [label("stuffTitle_Label", 70, 22, "进化石", 18, colour=[220, 220, 220])]
    for i, (x, colour, text) in enumerate([(180, [120, 220, 120], "一阶"),
                                           (300, [120, 170, 250], "二阶"),
                                           (420, [200, 140, 250], "三阶"),
                                           (540, [250, 110, 110], "四阶")], start=1):
        stones.append(label("stone%dTitle_Label" % i, x - 25, 22, text, 16, colour=colour))
        stones.append(bmfont("stonet%d_LabelBMFont" % i, x + 25, 22, "0", 18))
    banner = widget("banner_Panel", "Panel", 0, 688, 1024, 80, children=[
        image("stuffUnder_ImageView", 332, -24, 620, 44, "UI/banner/stuff_under.png",
              visible=False, children=stones),
        image("capPoint_ImageView", 300, 40, 40, 40, "UI/banner/cap_point.png", visible=False),
        image("underUp_ImageView", 512, 40, 1024, 80, "UI/banner/top_bar.png", children=up),
    ])
    root = widget("topBanner_Panel", "Panel", 0, 0, W, H, children=[banner])
    layout(out, "TopBannerMenu", root)


# Bottom-banner buttons: the tutorial points at the team button (391, 48, 89 x 87) and the
# feeding button (262, 52, 70 x 96); the team screen's way home at the hub button (132, 49).
UNDER_BUTTONS = [
    ("mainCastle_Button", 132, 49, 88, 90, "主城"),
    ("feedRoom_Button", 262, 52, 70, 96, "培养"),
    ("teamRoom_Button", 391, 48, 89, 87, "队伍"),
    ("bookRoom_Button", 520, 50, 88, 88, "图鉴"),
    ("storeRoom_Button", 649, 50, 88, 88, "仓库"),
    ("option_Button", 778, 50, 88, 88, "设置"),
    ("friends_Button", 907, 50, 88, 88, "好友"),
]


def under_banner(out):
    buttons = [button(name, x, y, w, h, "UI/banner/" + name.split("_")[0], text, 24,
                      pressedZoom=True)
               for name, x, y, w, h, text in UNDER_BUTTONS]
    panel = widget("underButton_Panel", "Panel", 0, 0, 1024, 100,
                   backgroundImage="UI/banner/under_bar.png", children=buttons)
    root = widget("underBanner_Panel", "Panel", 0, 0, W, H, children=[
        panel,
        hint("tutorial_ImageView1", 391, 128, "点击进入队伍"),
        hint("tutorial_ImageView2", 262, 132, "点击培养怪物"),
        # The team screen's way home (its second tutorial step).
        hint("tutorial_ImageView3", 132, 130, "点击返回主城"),
    ])
    layout(out, "UnderBannerMenu", root)


# ---- the hub ----

# name, centre, size, Chinese name. The gate (463, 171, 139 x 101) and the nest (around 45, 202)
# sit where the tutorial's steps 5 and 9 point.
BUILDINGS = [
    ("castle", 512, 455, 240, 200, "城堡"),
    ("flag", 745, 520, 120, 160, "战旗"),
    ("fuse", 265, 455, 180, 160, "融合屋"),
    ("mine", 835, 320, 190, 150, "宝库"),
    ("nest", 95, 225, 160, 140, "巢穴"),
]


def building_button(name, x, y, w, h, title):
    children = [
        image("noBuild_ImageView", w // 2, h // 2, w, h, "UI/main/%s_nobuild.png" % name),
    ]
    for grade in range(1, 6):
        children.append(image("%s%d_ImageView" % (name, grade), w // 2, h // 2, w, h,
                              "UI/main/%s_%d.png" % (name, grade), visible=False))
    children.append(image("canBuild_ImageView", w // 2, h // 2, 110, 40,
                          "UI/main/canBuild_%s.png" % name, visible=False))
    children.append(image("levelUp_ImageView", w - 18, h - 18, 36, 36, "UI/main/level_up.png",
                          visible=False))
    return widget(name + "_Button", "Button", x, y, w, h, normal="", scale9=True,
                  pressedZoom=True, children=children)


def main_bg(out):
    root = widget("mainBg_Panel", "Panel", 0, 0, W, H, children=[
        # Wider than any window the fixed height gives, so the sides never show black.
        image("sky_ImageView", 512, 384, 2800, 768, "UI/main/main_bg.png"),
        image("hill_ImageView", 512, 610, 2800, 180, "UI/main/hill.png"),
        image("island_ImageView", 512, 330, 1000, 420, "UI/main/island.png"),
    ] + [
        # The ground each building stands on, named, so an empty slot can be found.
        image("%sPlot_ImageView" % n, x, y - h // 2 - 12, w * 4 // 5, 24, "UI/main/plot_%s.png" % n)
        for n, x, y, w, h, _ in BUILDINGS
    ])
    layout(out, "MainBgMenu", root)


def main_menu(out):
    children = [building_button(n, x, y, w, h, t) for n, x, y, w, h, t in BUILDINGS]
    children += [
        # The armatures stand at the hidden child's position plus the button's.
        widget("level_Button", "Button", 463, 171, 139, 101, normal="", scale9=True,
               pressedZoom=True, children=[
                   image("pve_ImageView", 0, 10, 139, 101, "UI/main/pve.png", visible=False)]),
        widget("hero_Button", "Button", 650, 225, 150, 130, normal="", scale9=True,
               pressedZoom=True, children=[
                   image("hero_ImageView", 0, 5, 150, 130, "UI/main/hero.png",
                         visible=False)]),
        button("gift_Button", 960, 620, 80, 64, "UI/main/gift", "礼包", 22, pressedZoom=True),
        button("mail_Button", 60, 620, 80, 64, "UI/main/mail", "邮件", 22, pressedZoom=True),
        button("activity_Button", 150, 620, 80, 64, "UI/main/activity", "活动", 22,
               pressedZoom=True),
        hint("tutorial_ImageView1", 463, 250, "点击进入关卡"),
        hint("tutorial_ImageView2", 150, 320, "点击巢穴"),
    ]
    root = widget("main_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "MainMenu", root)


# ---- building popups ----

def info_widgets(name, px, py, pw, ph, tx, needx):
    """The building's pictures, level, effects, needs and its build and upgrade buttons."""
    w = []
    for grade in range(0, 6):
        picture = "UI/main/%s_nobuild.png" % name if grade == 0 else "UI/main/%s_%d.png" % (
            name, grade)
        w.append(image("%s%d_ImageView" % (name, grade), px, py, pw, ph, picture, visible=False))
    w += [
        bmfont("lvTitle_LabelBMFont", px, py - ph // 2 - 30, "Lv 0", 30),
        label("lvDTitle_Label", tx, 545, "当前效果", 20, anchor=[0, 0.5], colour=[250, 210, 90]),
        widget("lvD_TextArea", "TextArea", tx, 525, 280, 70, anchor=[0, 1], text="",
               fontSize=18),
        label("lv1DTitle_Label", tx, 435, "下一级", 20, anchor=[0, 0.5], colour=[250, 210, 90]),
        widget("lv1D_TextArea", "TextArea", tx, 415, 280, 70, anchor=[0, 1], text="",
               fontSize=18),
        label("needLv_Label", needx, 320, "", 20, width=240, height=28),
        label("needgold_Label", needx, 285, "", 20, width=240, height=28),
        button("build_Button", needx, 200, 156, 73, "UI/building/build", "建造", 26),
        button("upgrade_Button", needx, 200, 156, 73, "UI/building/upgrade", "升级", 26),
    ]
    return w


def castle_menu(out):
    children = [image("castleBg_ImageView", 512, 390, 700, 520, "UI/building/board.png"),
                label("title_Label", 512, 620, "城堡", 28, colour=[250, 230, 180]),
                button("close_Button", 830, 615, 56, 56, "UI/building/close", "X", 26)]
    children += info_widgets("castle", 330, 440, 240, 200, 500, 630)
    root = widget("castle_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "CastleMenu", root)


def flag_menu(out):
    children = [image("flagBg_ImageView", 512, 390, 930, 540, "UI/building/board_wide.png"),
                label("title_Label", 300, 630, "战旗", 28, colour=[250, 230, 180]),
                label("badgeTitle_Label", 770, 642, "出战怪物加成", 20, colour=[250, 210, 90]),
                button("close_Button", 945, 630, 50, 50, "UI/building/close", "X", 24)]
    children += info_widgets("flag", 170, 470, 150, 200, 285, 430)
    children.append(image("lock_ImageView", 170, 470, 80, 80, "UI/building/lock.png"))
    root = widget("flag_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "FlagMenu", root)


def flag_badge(out):
    children = [image("head_ImageView", 52, 55, 88, 88, "head_none.png", plist=True)]
    for row, (stat, title) in enumerate([("Atk", "攻击"), ("Hp", "生命"), ("Spd", "速度")]):
        y = 88 - 33 * row
        children += [
            label("%sTitle_Label" % stat.lower(), 128, y, title, 18, colour=[220, 220, 220]),
            label("before%s_Label" % stat, 200, y, "0", 18, width=80, height=26),
            label("%sArrow_Label" % stat.lower(), 255, y, "→", 18, colour=[250, 210, 90]),
            label("after%s_Label" % stat, 310, y, "0", 18, width=80, height=26,
                  colour=[140, 240, 140]),
        ]
    root = widget("flagMonster_Panel", "Panel", 0, 0, 360, 110,
                  backgroundImage="UI/flag/badge_bg.png", children=children)
    layout(out, "FlagMonsterMenu", root)


# ---- the campaign ----

def chapter_menu(out):
    root = widget("chapter_Panel", "Panel", 0, 0, W, H, children=[
        image("chapterBg_ImageView", 512, 384, 2800, 768, "UI/chapter/chapter_bg.png"),
        button("mainBack_Button", 80, 60, 120, 64, "UI/chapter/back", "返回", 26),
        hint("tutorial_ImageView1", 171, 650, "点击进入第一章"),
    ])
    layout(out, "ChapterMenu", root)


# A chapter view's eleven stage buttons along a winding road (view of 620 x 440): nine stages,
# the boss, then the hero.
STAGE_PATH = [(60, 70), (150, 120), (240, 80), (330, 130), (420, 90), (510, 150),
              (450, 240), (340, 270), (230, 250), (120, 330), (300, 370)]


def stage_view(chapter):
    base = (chapter - 1) * 11
    buttons = []
    for slot, (x, y) in enumerate(STAGE_PATH, start=1):
        stage = base + slot
        if slot <= 9:
            buttons.append(button("level_Button_%d" % slot, x, y, 70, 70, "UI/level/stage",
                                  str(stage), 24))
        elif slot == 10:
            buttons.append(button("boss_Button", x, y, 96, 80, "UI/level/boss",
                                  "%d 首领" % stage, 20))
        else:
            buttons.append(button("hero_Button", x, y, 110, 80, "UI/level/hero",
                                  "%d 英雄" % stage, 20))
    return image("levelStage_ImageView_%d" % chapter, 330, 245, 620, 440,
                 "UI/level/stage_map_%d.png" % chapter, visible=chapter == 1,
                 enabled=chapter == 1, children=buttons)


def level_menu(out):
    # Everything lies in "chapterUnder_ImageView" (1000 x 600, bottom left at (12, 50)):
    # the fight button under the tutorial's (843, 210) and the close button under (900, 605).
    ox, oy = 12, 50
    detail = [
        image("detail_ImageView", 830, 307, 330, 415, "UI/level/detail_bg.png"),
        label("enemyTitle_Label", 700, 490, "敌人", 20, anchor=[0, 0.5], colour=[250, 150, 130]),
        label("dropTitle_Label", 700, 385, "可能掉落", 20, anchor=[0, 0.5],
              colour=[250, 210, 90]),
        label("energyTitle_Label", 700, 290, "消耗体力", 20, anchor=[0, 0.5],
              colour=[140, 230, 140]),
        label("energy_Label", 900, 290, "0", 22),
        label("challengeTitle_Label", 700, 255, "剩余次数", 20, anchor=[0, 0.5],
              colour=[130, 200, 250]),
        label("challenge_Label", 900, 255, "0", 22),
        button("fight_Button", 843 - ox, 210 - oy, 156, 108, "UI/level/fight", "战斗", 30),
        button("sweep_Button", 700, 160, 110, 70, "UI/level/sweep", "扫荡", 22),
    ]
    for i in range(1, 5):
        detail.append(image("enemyHead_ImageView_%d" % i, 700 + 75 * (i - 1), 440, 64, 64,
                            "head_none.png", plist=True))
        detail.append(image("dropItem_ImageView_%d" % i, 700 + 75 * (i - 1), 340, 56, 56,
                            "stuff_empty.png", plist=True))
    under = [widget("tips_TextArea", "TextArea", 20, 590, 620, 84, anchor=[0, 1], text="",
                    fontSize=19)]
    under += [stage_view(c) for c in range(1, 13)]
    under += detail
    under += [
        button("close_Button", 900 - ox, 605 - oy, 53, 54, "UI/level/close", "X", 26),
        hint("tutorial_ImageView1", 843 - ox, 60, "点击开始战斗", 180),
        hint("tutorial_ImageView2", 790 - ox, 605 - oy, "点击返回主城", 150),
    ]
    root = widget("level_Panel", "Panel", 0, 0, W, H, children=[
        image("levelBg_ImageView", 512, 384, 2800, 768, "UI/level/level_bg.png"),
        image("chapterUnder_ImageView", 512, 350, 1000, 600, "UI/level/chapter_under.png",
              children=under),
    ])
    layout(out, "Level2Menu", root)


# ---- effects ----

def sparkle(colour, spread, rate=60, duration=0.6, size=14):
    return {
        "texture": "Particles/spark.png",
        "duration": duration, "emissionRate": rate, "maxParticles": 60,
        "life": 0.7, "lifeVariance": 0.2,
        "startColor": colour + [230], "endColor": colour + [0],
        "startSize": size, "startSizeVariance": 4, "endSize": 3,
        "speed": 70, "speedVariance": 25, "angle": 90, "angleVariance": 50,
        "gravity": [0, -40], "sourcePositionVariance": spread,
        "positionType": "free", "additive": True,
    }


PARTICLES = {
    # Motes drifting up over the whole hub, without end.
    "mainMenu_effect": {
        "texture": "Particles/mote.png",
        "duration": -1, "emissionRate": 6, "maxParticles": 40,
        "life": 6, "lifeVariance": 2,
        "startColor": [255, 250, 200, 160], "endColor": [255, 250, 200, 0],
        "startSize": 8, "startSizeVariance": 3, "endSize": 4,
        "speed": 40, "speedVariance": 15, "angle": 90, "angleVariance": 20,
        "gravity": [0, 0], "sourcePositionVariance": [700, 10],
        "positionType": "free", "additive": True,
    },
    "castle_effect": sparkle([255, 230, 140], [60, 30]),
    "flag_effect": sparkle([255, 140, 120], [30, 40]),
    "fuse_effect": sparkle([210, 150, 255], [50, 30]),
    "mine_effect": sparkle([255, 200, 90], [50, 20]),
    "nest_effect": sparkle([170, 240, 140], [45, 20]),
}


def particles(out):
    for name, doc in PARTICLES.items():
        dump(os.path.join(out, "Particles", name + ".plist"), doc)


def teach_sheet(out):
    frames = [{"name": "teach00%02d.png" % i, "rect": [((i - 1) % 8) * 96, ((i - 1) // 8) * 96,
                                                        96, 96]}
              for i in range(1, 27)]
    dump(os.path.join(out, "animation", "teach", "teach.plist"),
         {"texture": "animation/teach/teach.png", "frames": frames})


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "..", "resources")
    out = os.path.normpath(out)
    top_banner(out)
    under_banner(out)
    main_bg(out)
    main_menu(out)
    castle_menu(out)
    flag_menu(out)
    flag_badge(out)
    chapter_menu(out)
    level_menu(out)
    particles(out)
    teach_sheet(out)


if __name__ == "__main__":
    main()

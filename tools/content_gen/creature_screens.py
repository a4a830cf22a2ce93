#!/usr/bin/env python3
"""Writes the layouts of the creature screens into resources/ (or the directory given).

    python3 tools/content_gen/creature_screens.py [output dir]

- "Export/UI/SelectMenu.ExportJson": the selection screen's frame around the grid (the grid,
  770 x 350 at (150, 200), is added by the screen; the tutorial points at the tile at
  (345, 458)), its close button, the hidden select button and the tutorial hint;
- "Export/UI/Card.ExportJson": the slot card, in the card's own space: the team screen puts a
  card at (784, 524, 263 or 3; -22) and takes a press within its 256 x 384 area from (0, 192);
  the creature's figure stands at (115, 320);
- "Export/UI/MonsterInfoMenu.ExportJson": the detail popup, the figure at (200, 325) on the card;
- "Export/UI/TeamMenu.ExportJson": four beds under the card places, the tutorial's first target
  (slot 2's bed, 645, 405) and the leadership label;
- "Export/UI/SelectHeroMenu.ExportJson": the three heroes, their figures standing at (179, 340),
  (513, 321) and (844, 340), a pick button with the three figures under each and a detail button.

Positions are design points (1024 x 768, origin bottom left). The output depends on nothing but
this script: running it twice gives the same bytes.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The layout vocabulary is the hub screens' own.
from screens import bmfont, button, hint, image, label, layout, widget  # noqa: E402

W, H = 1024, 768
GOLD = [250, 210, 90]
PALE = [235, 225, 200]
GREEN = [140, 230, 140]

STONES = ["stuffA_ImageView", "stuffB_ImageView", "stuffC_ImageView", "stuffD_ImageView"]


def stars(y=8):
    return widget("star_Panel", "Panel", 70, y, 130, 26, children=[
        image("star%d_ImageView" % k, 13 + 26 * (k - 1), 13, 24, 24, "UI/card/star.png",
              visible=False) for k in range(1, 6)])


# ---- the selection screen ----

def select_menu(out):
    tip = hint("tutorial_ImageView1", 345, 560, "点击选择怪物")
    tip["visible"] = True
    root = widget("selectRoot_Panel", "Panel", 0, 0, W, H, children=[
        image("selectBg_ImageView", 512, 384, 2800, 768, "UI/select/select_bg.png"),
        image("gridBg_ImageView", 535, 375, 810, 390, "UI/select/grid_bg.png"),
        label("selectTitle_Label", 535, 605, "选择怪物", 28, colour=GOLD),
        button("close_Button", 930, 590, 52, 52, "UI/building/close", "X", 24, pressedZoom=True),
        widget("store_Panel", "Panel", 0, 110, W, 80, children=[
            button("select_Button", 535, 40, 160, 56, "UI/select/select", "确定", 24,
                   visible=False, enabled=False),
        ]),
        tip,
    ])
    layout(out, "SelectMenu", root)


# ---- the slot card ----

def card(out):
    head = image("cardHead_ImageView", 120, 385, 232, 64, "UI/card/card_head.png", children=[
        image("hero_ImageView", 24, 40, 34, 34, "UI/card/hero.png", visible=False),
        stars(),
        bmfont("cap_LabelBMFont", 210, 40, "3", 22),
    ])
    figures = [
        bmfont("level_LabelBMFont", 62, 76, "Lv 1", 20),
        bmfont("maxLevel_LabelBMFont", 168, 76, "MaxLv 1", 18),
        label("attackTitle_Label", 40, 48, "攻击", 15, colour=PALE),
        label("lifeTitle_Label", 116, 48, "生命", 15, colour=PALE),
        label("speedTitle_Label", 192, 48, "速度", 15, colour=PALE),
        bmfont("attack_LabelBMFont", 40, 22, "0", 18),
        bmfont("life_LabelBMFont", 116, 22, "0", 18),
        bmfont("speed_LabelBMFont", 192, 22, "0.50", 18),
    ]
    panel = widget("monsterCard_Panel", "Panel", 8, 130, 240, 424,
                   backgroundImage="UI/card/card_bg.png", children=[
                       head,
                       label("creatureName_Label", 120, 338, "", 22, colour=GOLD),
                       image("under_ImageView", 120, 50, 232, 96, "UI/card/under.png",
                             children=figures),
                   ])
    root = widget("card_Panel", "Panel", 0, 0, 256, 600, children=[
        panel,
        button("select_Button", 128, 150, 120, 44, "UI/card/select", "更换", 20, visible=False,
               pressedZoom=True),
    ])
    layout(out, "Card", root)


# ---- the detail popup ----

def info_menu(out):
    head = image("cardHead_ImageView", 150, 476, 288, 76, "UI/card/card_head.png", children=[
        image("hero_ImageView", 24, 50, 34, 34, "UI/card/hero.png", visible=False),
        stars(6),
        bmfont("cap_LabelBMFont", 262, 50, "3", 22),
        label("creatureName_Label", 144, 52, "", 22, colour=GOLD),
    ])
    under = image("under_ImageView", 150, 74, 288, 140, "UI/card/under.png", children=[
        label("stuffTitle_Label", 48, 116, "进化需要", 16, colour=PALE),
        *[image(n, 40, 84, 40, 40, "stuff_%d.png" % (i + 1), plist=True, visible=False)
          for i, n in enumerate(STONES)],
        label("stuffNum_Label", 90, 84, "", 20, colour=GOLD),
        image("gold_ImageView", 160, 84, 34, 34, "stuff_gold.png", plist=True),
        label("goldNum_Label", 220, 84, "0", 20, colour=GOLD),
        widget("exp_LoadingBar", "LoadingBar", 144, 50, 260, 14, picture="UI/card/exp_bar.png",
               percent=0),
        bmfont("level_LabelBMFont", 70, 20, "Lv 1", 20),
        bmfont("maxLevel_LabelBMFont", 200, 20, "Max Lv 1", 18),
    ])
    card_panel = widget("monsterCard_Panel", "Panel", 110, 104, 300, 520,
                        backgroundImage="UI/card/card_bg.png", children=[head, under])
    rows = []
    for y, title, value, judge, spent in [
            (540, "攻击", "attack_LabelBMFont", "attackJudge_ImageView", "damage_Label"),
            (480, "生命", "health_LabelBMFont", "healthJudge_ImageView", "hp_Label"),
            (420, "速度", "speed_LabelBMFont", "speedJudge_ImageView", "speed_Label")]:
        rows += [
            label(value.replace("_LabelBMFont", "Title_Label"), 480, y, title, 20, colour=PALE),
            bmfont(value, 580, y, "0", 22),
            image(judge, 690, y, 44, 44, "UI/feed_raw[1.2]/feedscore/ability_ratingC.png"),
            label(spent, 800, y, "0", 20, colour=GREEN),
        ]
    right = [
        label("figureHead_Label", 580, 596, "属性", 18, colour=GOLD),
        label("judgeHead_Label", 690, 596, "成长", 18, colour=GOLD),
        label("spentHead_Label", 800, 596, "已加点", 18, colour=GOLD),
        *rows,
        label("pointTitle_Label", 530, 360, "可分配点数", 20, colour=PALE),
        bmfont("upgradePoint_LabelBMFont", 640, 360, "0", 22),
        image("skill_ImageView", 490, 290, 56, 56, "ability_enemy.png", plist=True),
        label("skillName_Label", 530, 290, "", 22, anchor=[0, 0.5], colour=GOLD),
        widget("skillInfo_TextArea", "TextArea", 460, 250, 420, 110, anchor=[0, 1], text="",
               fontSize=18),
    ]
    root = widget("monsterInfo_Panel", "Panel", 0, 0, W, H, children=[
        image("infoBg_ImageView", 512, 384, 880, 600, "UI/building/board_wide.png"),
        card_panel,
        *right,
        button("close_Button", 940, 672, 52, 52, "UI/building/close", "X", 24, pressedZoom=True),
    ])
    layout(out, "MonsterInfoMenu", root)


# ---- the team screen ----

# Slot s's card stands at x SLOT_X[s - 1]; its bed is under the card's middle.
SLOT_X = [784, 524, 263, 3]


def bed(s):
    x = SLOT_X[s - 1] + 128
    panel = widget("monsterSelect_Panel", "Panel", 0, 0, 240, 420, children=[
        button("click%d_Button" % s, 120, 210, 240, 420, "UI/team/click", "", 20),
    ])
    return image("monsterBed%d_ImageView" % s, x, 110, 240, 420, "UI/team/bed.png",
                 anchor=[0.5, 0], children=[
                     label("slot%d_Label" % s, 120, 24, "%d号位" % s, 18, colour=PALE),
                     panel,
                 ])


def team_menu(out):
    beds = widget("monsterBed_Panel", "Panel", 0, 0, W, H, children=[bed(s) for s in range(1, 5)])
    panel = widget("teamMenu_Panel", "Panel", 0, 0, W, H, children=[
        image("teamBg_ImageView", 512, 384, 2800, 768, "UI/team/team_bg.png"),
        label("teamTitle_Label", 110, 640, "出战队伍", 28, colour=GOLD),
        label("capTitle_Label", 800, 640, "统御力", 22, colour=PALE),
        bmfont("cap_LabelBMFont", 900, 640, "0/26", 26),
        beds,
    ])
    root = widget("teamRoot_Panel", "Panel", 0, 0, W, H, children=[
        panel,
        hint("tutorial_ImageView1", 652, 590, "点击放入怪物"),
    ])
    layout(out, "TeamMenu", root)


# ---- the starter choice ----

# name, species' Chinese name, centre x of its column.
HEROES = [("Ironshield", "铁盾", 179), ("Artemis", "月光之意", 513), ("Damocles", "达摩克利斯", 844)]


def hero_column(name, title, x):
    figures = []
    for i, (t, n) in enumerate([("生命", "hp_LabelBMFont"), ("攻击", "damage_LabelBMFont"),
                                ("速度", "speed_LabelBMFont")]):
        figures += [label(n.replace("_LabelBMFont", "Title_Label"), 40 + 80 * i, 70, t, 16,
                          colour=PALE),
                    bmfont(n, 40 + 80 * i, 40, "0", 20)]
    pick = button(name + "_Button", 120, 0, 240, 110, "UI/selecthero/pick", "", 20,
                  pressedZoom=True, children=figures)
    return widget(name + "_Panel", "Panel", x - 120, 110, 240, 560, children=[
        image(name + "Bg_ImageView", 120, 270, 250, 540, "UI/selecthero/column_bg.png"),
        label(name + "Name_Label", 120, 500, title, 26, colour=GOLD),
        dict(pick, y=60),
        button(name + "Detail_Button", 190, 450, 88, 40, "UI/selecthero/detail", "详情", 18,
               pressedZoom=True),
    ])


def select_hero_menu(out):
    root = widget("selectHero_Panel", "Panel", 0, 0, W, H, children=[
        image("selectHeroBg_ImageView", 512, 384, 2800, 768, "UI/selecthero/bg.png"),
        label("selectHeroTitle_Label", 512, 710, "选择你的第一只英雄", 30, colour=GOLD),
        *[hero_column(n, t, x) for n, t, x in HEROES],
    ])
    layout(out, "SelectHeroMenu", root)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "..", "resources")
    out = os.path.normpath(out)
    select_menu(out)
    card(out)
    info_menu(out)
    team_menu(out)
    select_hero_menu(out)


if __name__ == "__main__":
    main()

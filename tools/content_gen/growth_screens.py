#!/usr/bin/env python3
"""Writes the layouts of the feeding screen, its creature card, the evolution choice, the fuse
popup and the encyclopedia into resources/ (or the directory given).

    python3 tools/content_gen/growth_screens.py [output dir]

- "Export/UI/FeedMenu.ExportJson": the feed bed on the left (the tutorial points at it, 193, 446,
  324 x 330), the stat rows on the right: ratings at x 445 and values at x 511 (the tutorial's
  two columns), hp's up button at (665, 515), confirm at (906, 336), evolution at (195, 201);
- "Export/UI/EvolutionCard.ExportJson": the card the screen puts at (45, 1): name, stars, cost,
  level, exp, the evolution price; the figure stands at (130, 322) of the screen;
- "Export/UI/EvolutionMenu.ExportJson": the two successors side by side (figures at 210 and 790);
- "Export/UI/FuseMenu.ExportJson": the fuse building's info column and the fusion: the receiver
  at (730, 295), the consumed heads in a row at y 530;
- "Particles/evolution_effect.plist" and "Particles/fuse_transfer.plist": the bursts of an
  evolution and a transfer;
- "Export/UI/EncyclopediaMenu.ExportJson": six tabs, the texts, and the tree of twelve heads
  (tree_Panel at (103, 303): two families side by side, each a stem that forks in two).

Positions are design points (1024 x 768, origin bottom left). The output depends on nothing but
this script: running it twice gives the same bytes.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screens import bmfont, button, dump, hint, image, label, layout, sparkle, widget  # noqa: E402
from shop_screens import board, info_column  # noqa: E402

W, H = 1024, 768
GOLD = [250, 210, 90]
PALE = [235, 225, 200]
GREY = [200, 200, 210]

STONES = [("stuffA_ImageView", "UI/feed/stuff_green.png"),
          ("stuffB_ImageView", "UI/feed/stuff_blue.png"),
          ("stuffC_ImageView", "UI/feed/stuff_purple.png"),
          ("stuffD_ImageView", "UI/feed/stuff_red.png")]


def stars(y):
    return widget("star_Panel", "Panel", 80, y, 140, 26, children=[
        image("star%d_ImageView" % k, 14 + 28 * (k - 1), 13, 24, 24, "UI/feed/star.png",
              visible=False) for k in range(1, 6)])


def card_head(x, y):
    """The card's title bar: hero mark, name, cost, and the stars under it."""
    return image("cardHead_ImageView", x, y, 300, 64, "UI/feed/card_head.png", children=[
        image("hero_ImageView", 28, 32, 40, 40, "UI/feed/hero.png", visible=False),
        label("creatureName_Label", 150, 38, "", 24, colour=PALE),
        bmfont("cap_LabelBMFont", 270, 32, "0", 22),
        stars(-4),
    ])


# ---- the feeding screen ----

def stat_row(stat, title, y):
    """One stat: title, growth rating (x 445), value (x 511), down, up (x 665); the points
    added so far stand between the two buttons."""
    return [
        label(stat + "Title_Label", 395, y, title, 20, colour=GOLD),
        image(stat + "Judge_ImageView", 445, y, 40, 40, "UI/feed/rating.png"),
        bmfont(stat + "_LabelBMFont", 511, y, "0", 22),
        button(stat + "Down_Button", 582, y, 46, 46, "UI/feed/down", "-", 26),
        button(stat + "Up_Button", 665, y, 50, 50, "UI/feed/up", "+", 26),
    ]


def feed_menu(out):
    info = []
    # Down to y 195, so that a two-line ability text stays on the board.
    info += [image("infoBoard_ImageView", 680, 420, 600, 450, "UI/feed/info_board.png")]
    # The three rows inside the tutorial's columns (y 305 to 555).
    info += stat_row("health", "生命", 515)
    info += stat_row("attack", "攻击", 435)
    info += stat_row("speed", "速度", 355)
    for stat, name, y in (("hp", "hp_Label", 515), ("damage", "damage_Label", 435),
                          ("speed", "speed_Label", 355)):
        info.append(label(name, 623, y, "0", 18, colour=[140, 230, 140]))
    info += [
        label("pointTitle_Label", 790, 600, "可分配点数", 20, colour=GOLD),
        bmfont("upgradePoint_LabelBMFont", 900, 600, "0", 26),
        button("reset_Button", 906, 430, 118, 72, "UI/feed/reset", "重置", 24),
        button("confirm_Button", 906, 336, 118, 72, "UI/feed/confirm", "确定", 24),
        image("skill_ImageView", 440, 250, 64, 64, "ability_enemy.png", plist=True),
        label("skillName_Label", 485, 268, "", 20, anchor=[0, 0.5], colour=GOLD),
        widget("skillInfo_TextArea", "TextArea", 485, 252, 470, 60, anchor=[0, 1], text="",
               fontSize=16),
        button("evolution_Button", 195, 201, 156, 73, "UI/feed/evolution", "进化", 26),
    ]
    feed = widget("feed_Panel", "Panel", 0, 0, W, H, children=[
        image("monsterBoard_ImageView", 193, 446, 324, 330, "UI/feed/monster_board.png",
              children=[label("boardHint_Label", 162, 40, "点击选择要培养的怪物", 20,
                              colour=PALE)]),
        label("expTitle_Label", 790, 668, "经验", 18, colour=GREY),
        widget("exp_LoadingBar", "LoadingBar", 910, 668, 160, 14,
               picture="UI/feed/exp_bar.png", percent=0),
        button("feedClick_Button", 193, 446, 324, 330, "UI/feed/feed_click"),
        widget("monsterInfo_Panel", "Panel", 0, 0, W, H, enabled=False, children=info),
    ])
    root = widget("feedRoot_Panel", "Panel", 0, 0, W, H, children=[
        image("backGround_ImageView", 512, 384, 2800, 768, "UI/feed/feed_bg.png"),
        image("feedBed_ImageView", 193, 446, 300, 300, "UI/feed/feed_bed.png"),
        feed,
        hint("tutorial_ImageView1", 560, 600, "属性值"),
        hint("tutorial_ImageView2", 420, 640, "成长评级"),
        hint("tutorial_ImageView3", 195, 268, "点击进化"),
    ])
    layout(out, "FeedMenu", root)


def evolution_card(out):
    # Card coordinates: the screen puts the card at (45, 1).
    root = widget("evolutionCard_Panel", "Panel", 0, 0, W, H, children=[
        image("backGround_ImageView", 467, 383, 2800, 768, "UI/feed/feed_bg.png",
              visible=False),
        image("cardBoard_ImageView", 150, 385, 320, 490, "UI/feed/card_board.png"),
        card_head(150, 590),
        bmfont("level_LabelBMFont", 70, 530, "Lv 1", 22),
        bmfont("maxLevel_LabelBMFont", 220, 530, "Max Lv 1", 20),
        widget("exp_LoadingBar", "LoadingBar", 150, 284, 260, 12, picture="UI/feed/exp_bar.png",
               percent=0),
    ] + [image(name, 40, 262, 34, 34, picture, visible=False) for name, picture in STONES] + [
        label("stuffNum_Label", 75, 262, "", 20, colour=PALE),
        image("gold_ImageView", 160, 262, 30, 30, "UI/feed/gold.png"),
        label("goldNum_Label", 225, 262, "0", 20, colour=PALE),
    ])
    layout(out, "EvolutionCard", root)


def evolution_menu(out):
    children = [
        image("evolutionBg_ImageView", 512, 385, 900, 490, "UI/building/board_wide.png"),
        label("title_Label", 512, 595, "选择进化方向", 28, colour=[250, 230, 180]),
        button("close_Button", 950, 620, 52, 52, "UI/building/close", "X", 24),
        button("info_Button", 512, 525, 110, 50, "UI/feed/info", "图鉴", 22),
        label("or_Label", 512, 380, "或", 30, colour=GOLD),
    ]
    for k, x in ((1, 210), (2, 790)):
        children += [
            label("creatureName_Label%d" % k, x, 525, "", 26, colour=PALE),
            button("info_Button%d" % k, x - 80, 200, 130, 60, "UI/feed/info", "详情", 22),
            button("confirm_Button%d" % k, x + 80, 200, 130, 60, "UI/feed/confirm", "选择", 22),
        ]
    root = widget("evolution_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "EvolutionMenu", root)


# ---- the fuse popup ----

def fuse_menu(out):
    children = board("fuse", "融合屋", 512, 380, 900, 580)
    children += info_column("fuse")
    children += [
        label("consumeTitle_Label", 740, 610, "消耗的怪物", 20, colour=GOLD),
        button("consumeMonster_Button", 740, 530, 360, 100, "UI/fuse/consume",
               "点击选择要消耗的怪物", 20),
        label("expTitle_Label", 500, 425, "获得经验", 20, colour=GOLD),
        widget("exp_TextArea", "TextArea", 630, 425, 110, 30, text="", fontSize=20),
        label("goldTitle_Label", 745, 425, "所需金钱", 20, colour=GOLD),
        widget("gold_TextArea", "TextArea", 880, 425, 120, 30, text="", fontSize=20),
        widget("beforeLv_TextArea", "TextArea", 560, 295, 120, 30, text="", fontSize=22),
        label("lvArrow_Label", 640, 295, "→", 24, colour=GOLD),
        widget("afterLv_TextArea", "TextArea", 880, 295, 120, 30, text="", fontSize=22),
        button("expMonster_Button", 730, 295, 130, 130, "UI/fuse/receiver", "选择主怪", 20),
        button("transfer_Button", 740, 160, 156, 73, "UI/fuse/transfer", "融合", 26),
        image("lock_ImageView", 740, 380, 90, 90, "UI/building/lock.png"),
    ]
    root = widget("fuse_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "FuseMenu", root)


# ---- the encyclopedia ----

TABS = [("dragonTab_Button", "龙族"), ("undeadTab_Button", "尸族"), ("spiritTab_Button", "灵族"),
        ("puppetTab_Button", "木偶"), ("heroTab_Button", "英雄"), ("otherTab_Button", "其他")]


def tree_panel():
    """Twelve heads: for each of two families the stem (b, b + 1) and its two branches."""
    heads = []
    arrows = []
    for family, x0 in ((0, 47), (1, 467)):
        places = [(x0, 162), (x0 + 100, 162), (x0 + 200, 237), (x0 + 300, 237),
                  (x0 + 200, 87), (x0 + 300, 87)]
        for k, (x, y) in enumerate(places, start=1 + 6 * family):
            heads.append(button("head_Button%d" % k, x, y, 80, 80, "UI/book/head"))
        for i, (ax, ay) in enumerate([(x0 + 50, 162), (x0 + 150, 200), (x0 + 250, 237),
                                      (x0 + 150, 124), (x0 + 250, 87)]):
            arrows.append(label("arrow%d_Label" % (i + 1 + 5 * family), ax, ay, "→", 22,
                                colour=GOLD))
    return widget("tree_Panel", "Panel", 103, 303, 820, 320, children=arrows + heads)


def encyclopedia_menu(out):
    tabs = [button(name, 170 + 136 * i, 645, 124, 54, "UI/book/tab", text, 22)
            for i, (name, text) in enumerate(TABS)]
    panel = widget("Encyclopedia_Panel", "Panel", 0, 0, W, H, children=tabs + [
        image("listBg_ImageView", 520, 465, 840, 310, "UI/book/list_bg.png"),
        bmfont("race_LabelBMFont", 110, 285, "Hero", 24, anchor=[0, 0.5]),
        label("info_Label", 220, 285, "", 20, anchor=[0, 0.5], colour=GOLD),
        widget("description_TextArea", "TextArea", 110, 262, 820, 64, anchor=[0, 1], text="",
               fontSize=17),
    ])
    root = widget("encyclopedia_Panel", "Panel", 0, 0, W, H, children=[
        image("bookBg_ImageView", 512, 384, 2800, 768, "UI/book/book_bg.png"),
        panel,
        tree_panel(),
    ])
    layout(out, "EncyclopediaMenu", root)


# ---- effects ----

PARTICLES = {
    "evolution_effect": sparkle([255, 240, 150], [120, 160], rate=160, duration=1.2, size=18),
    "fuse_transfer": sparkle([200, 150, 255], [70, 70], rate=120, duration=0.8),
}


def particles(out):
    for name, doc in PARTICLES.items():
        dump(os.path.join(out, "Particles", name + ".plist"), doc)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "..", "resources")
    out = os.path.normpath(out)
    feed_menu(out)
    evolution_card(out)
    evolution_menu(out)
    fuse_menu(out)
    encyclopedia_menu(out)
    particles(out)


if __name__ == "__main__":
    main()

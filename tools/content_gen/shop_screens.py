#!/usr/bin/env python3
"""Writes the layouts of the mine, the nest, the storage, the gold exchange, the daily reward
and the gift popup into resources/ (or the directory given).

    python3 tools/content_gen/shop_screens.py [output dir]

- "Export/UI/MineMenu.ExportJson": the building's info column on the left, the draw on the
  right (the "draw" armature plays at (742, 450) and the reward shows at (748, 449), so the
  reward's backdrop and the lock over the draw stand there);
- "Export/UI/NestMenu.ExportJson": the info column and four lairs; the tutorial points at the
  build button (286, 137, 156 x 73) and at lair 1's buy button (627, 502, 92 x 44); the redraw
  animation plays 270 points above the redraw button, over the middle of the lairs;
- "Export/UI/StoreMenu.ExportJson": the storage header (count, buy, sell, confirm, cancel); the
  creature list is added by the screen below it;
- "Export/UI/BuyGoldMenu.ExportJson", "Export/UI/EveryDayMenu.ExportJson" (seven day panels
  holding the same three marks) and "Export/UI/GiftMenu.ExportJson".

Positions are design points (1024 x 768, origin bottom left). The output depends on nothing but
this script: running it twice gives the same bytes.
"""

import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The layout vocabulary is the hub screens' own.
from screens import bmfont, button, dump, hint, image, label, layout, widget  # noqa: E402

W, H = 1024, 768
GOLD = [250, 210, 90]
PALE = [235, 225, 200]


def board(name, title, x=512, y=390, w=900, h=560):
    """The popup's board, its title and its close button (top right)."""
    return [
        image(name + "Bg_ImageView", x, y, w, h, "UI/building/board_wide.png"),
        label("title_Label", x - w // 2 + 120, y + h // 2 - 40, title, 28,
              colour=[250, 230, 180]),
        # On the board's top right corner, clear of what the board holds.
        button("close_Button", x + w // 2 - 6, y + h // 2 - 10, 52, 52, "UI/building/close",
               "X", 24, pressedZoom=True),
    ]


def info_column(name, build_x=286, build_y=137):
    """The building's pictures, level, effects, needs and its build and upgrade buttons, in a
    column from x = 90 to x = 400."""
    w = []
    for grade in range(0, 6):
        picture = "UI/main/%s_nobuild.png" % name if grade == 0 else "UI/main/%s_%d.png" % (
            name, grade)
        w.append(image("%s%d_ImageView" % (name, grade), 245, 545, 200, 150, picture,
                       visible=False))
    w += [
        bmfont("lvTitle_LabelBMFont", 245, 450, "Lv 0", 28),
        label("lvDTitle_Label", 100, 415, "当前效果", 19, anchor=[0, 0.5], colour=GOLD),
        widget("lvD_TextArea", "TextArea", 100, 400, 300, 56, anchor=[0, 1], text="",
               fontSize=17),
        label("lv1DTitle_Label", 100, 330, "下一级", 19, anchor=[0, 0.5], colour=GOLD),
        widget("lv1D_TextArea", "TextArea", 100, 315, 300, 56, anchor=[0, 1], text="",
               fontSize=17),
        label("needLv_Label", 245, 237, "", 19, width=300, height=26),
        label("needgold_Label", 245, 207, "", 19, width=300, height=26),
        button("build_Button", build_x, build_y, 156, 73, "UI/building/build", "建造", 26),
        button("upgrade_Button", build_x, build_y, 156, 73, "UI/building/upgrade", "升级", 26),
    ]
    return w


# ---- the mine ----

def mine_menu(out):
    # The build button stands where the nest's tutorial points (y 137): the board reaches below it.
    children = board("mine", "宝库", 512, 380, 900, 580)
    children += info_column("mine")
    children += [
        image("drawBg_ImageView", 742, 425, 400, 380, "UI/mine/draw_bg.png"),
        label("drawTitle_Label", 742, 595, "每次抽取随机获得进化石、金币或经验", 18,
              colour=PALE),
        # The reward's backdrop, hidden until a draw has played.
        image("stuff_ImageView", 748, 449, 170, 170, "UI/mine/stuff_bg.png", visible=False),
        label("time_Label", 742, 255, "剩余时间--:--:--", 22, width=320, height=30,
              colour=[140, 230, 140]),
        button("draw_Button", 742, 185, 200, 70, "UI/mine/draw", "20彩钻立即抽取", 22),
        button("complete_Button", 742, 185, 200, 70, "UI/mine/complete", "免费抽取", 24,
               enabled=False),
        # Over the draw until the mine is built.
        image("lock_ImageView", 742, 425, 400, 380, "UI/building/lock_cover.png",
              children=[label("lock_Label", 200, 190, "建造宝库后开启", 24, colour=PALE)]),
    ]
    root = widget("mine_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "MineMenu", root)


# ---- the nest ----

# Lair n's anchor point: its buy button 58 points lower, where lair 1's sits for the tutorial's
# step 11 (627, 502); the head above the button with a gap, the price under it.
LAIRS = [(627, 560), (842, 560), (627, 370), (842, 370)]


def lair(n, x, y):
    w = [
        image("lair%d_ImageView" % n, x, y - 20, 190, 170, "UI/nest/lair_bg.png"),
        image("head_ImageView%d" % n, x, y + 12, 88, 88, "head_none.png", plist=True,
              visible=False),
        button("buy_Button%d" % n, x, y - 58, 92, 44, "UI/nest/buy", "购买", 20, visible=False,
               enabled=False),
        label("value_Label%d" % n, x, y - 92, "--", 18, width=150, height=24, colour=GOLD),
    ]
    if n > 1:
        w.append(button("lock_Button%d" % n, x, y - 20, 190, 170, "UI/nest/lock", "解锁", 24,
                        zOrder=10))
    return w


def nest_menu(out):
    children = board("nest", "巢穴", 512, 380, 900, 580)
    children += info_column("nest")
    for n, (x, y) in enumerate(LAIRS, start=1):
        children += lair(n, x, y)
    children += [
        label("time_Label", 735, 235, "剩余时间--:--:--", 22, width=320, height=30,
              colour=[140, 230, 140]),
        button("refresh_Button", 735, 175, 200, 66, "UI/nest/refresh", "20彩钻立即刷新", 22),
        button("complete_Button", 735, 175, 200, 66, "UI/nest/complete", "免费刷新", 24,
               enabled=False),
        image("lock_ImageView", 735, 465, 430, 400, "UI/building/lock_cover.png",
              visible=False),
        hint("tutorial_ImageView1", 286, 205, "点击建造巢穴"),
        hint("tutorial_ImageView2", 627, 445, "点击购买怪物", 180),
    ]
    root = widget("nest_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "NestMenu", root)


# ---- the storage ----

def store_menu(out):
    header = [
        image("storeBar_ImageView", 512, 40, 1000, 72, "UI/store/bar.png"),
        label("roomTitle_Label", 110, 40, "仓库容量", 22, colour=GOLD),
        bmfont("roomVolume_LabelBMFont", 240, 40, "0/30", 26),
        button("buyStore_Button", 400, 40, 160, 56, "UI/store/buy", "扩充仓库", 22),
        button("sellMonster_Button", 880, 40, 160, 56, "UI/store/sell", "出售怪物", 22,
               zOrder=10),
        button("confirm_Button", 720, 40, 140, 56, "UI/store/confirm", "确定出售", 22,
               enabled=False),
        button("cancelSell_Button", 880, 40, 140, 56, "UI/store/cancel", "取消", 22,
               enabled=False),
    ]
    # The header lies under the top banner; the list fills the space down to the bottom banner.
    store = widget("store_Panel", "Panel", 0, 578, W, 80, children=header)
    root = widget("storeRoot_Panel", "Panel", 0, 0, W, H, children=[
        image("storeBg_ImageView", 512, 384, 2800, 768, "UI/store/store_bg.png"),
        store,
    ])
    layout(out, "StoreMenu", root)


# ---- the gold exchange ----

def buy_gold_menu(out):
    children = board("buyGold", "兑换金币", 512, 384, 560, 400)
    children += [
        label("numberTitle_Label", 420, 470, "今日剩余次数", 22, colour=PALE),
        label("number_Label", 560, 470, "3", 26, colour=GOLD),
        image("goldIcon_ImageView", 400, 390, 56, 56, "stuff_gold.png", plist=True),
        label("gold_Label", 500, 390, "6000", 26, colour=GOLD),
        label("priceTitle_Label", 420, 320, "消耗彩钻", 22, colour=PALE),
        label("diamond_Label", 560, 320, "1", 26, colour=[130, 200, 250]),
        button("change_Button", 512, 240, 180, 64, "UI/shop/change", "兑换", 26,
               pressedZoom=True),
    ]
    root = widget("buyGold_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "BuyGoldMenu", root)


# ---- the daily reward ----

DAYS = ["1000金币", "一阶进化石", "2000金币", "二阶进化石", "3000金币", "三阶进化石",
        "四阶进化石"]
DAY_PICTURES = ["stuff_gold.png", "stuff_1.png", "stuff_gold.png", "stuff_2.png",
                "stuff_gold.png", "stuff_3.png", "stuff_4.png"]


def day_panel(i, x, y):
    marks = [
        label("day_Label", 55, 120, "第%d天" % i, 20, colour=GOLD),
        image("reward_ImageView", 55, 75, 60, 60, DAY_PICTURES[i - 1], plist=True),
        label("reward_Label", 55, 30, DAYS[i - 1], 15, colour=PALE),
        image("received_ImageView", 55, 75, 90, 40, "UI/everyday/received.png", visible=False,
              children=[label("receivedMark_Label", 45, 20, "已领取", 18,
                              colour=[140, 230, 140])]),
        image("notoday_ImageView", 55, 75, 100, 130, "UI/everyday/notoday.png", opacity=90),
        # A ribbon under the day's title, so the reward stays readable.
        image("today_ImageView", 55, 100, 100, 24, "UI/everyday/today.png", visible=False,
              children=[label("todayMark_Label", 50, 12, "今日", 16, colour=[255, 240, 160])]),
    ]
    return widget("day_Panel_%d" % i, "Panel", x - 55, y - 75, 110, 150,
                  backgroundImage="UI/everyday/day_bg.png", children=marks)


def every_day_menu(out):
    children = board("everyDay", "每日登录奖励", 512, 384, 940, 400)
    children.append(label("note_Label", 512, 500, "连续登录七天，奖励每天不同", 20, colour=PALE))
    for i in range(1, 8):
        children.append(day_panel(i, 512 + (i - 4) * 128, 360))
    root = widget("everyDay_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "EveryDayMenu", root)


# ---- the gifts ----

def gift_column(days, x, title, species):
    return [
        image("gift%dBg_ImageView" % days, x, 370, 250, 290, "UI/gift/gift_bg.png"),
        label("gift%dTitle_Label" % days, x, 485, title, 22, colour=GOLD),
        image("gift%dHead_ImageView" % days, x, 400, 96, 96, "head_%s.png" % species,
              plist=True),
        label("time_Label_%d" % days, x, 325, "--:--:--", 22, width=200, height=30,
              colour=[140, 230, 140]),
        # The received state lies under the receive button, which hides once used.
        button("recieved_Button_%d" % days, x, 265, 150, 56, "UI/gift/recieved", "已领取", 22,
               bright=False),
        button("recieve_Button_%d" % days, x, 265, 150, 56, "UI/gift/recieve", "领取", 22,
               zOrder=5),
    ]


def gift_menu(out):
    children = board("gift", "礼包", 512, 384, 640, 440)
    children += gift_column(2, 372, "两日礼包", "corpseking")
    children += gift_column(7, 652, "七日礼包", "lol3")
    root = widget("gift_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "GiftMenu", root)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "..", "resources")
    out = os.path.normpath(out)
    mine_menu(out)
    nest_menu(out)
    store_menu(out)
    buy_gold_menu(out)
    every_day_menu(out)
    gift_menu(out)


if __name__ == "__main__":
    main()

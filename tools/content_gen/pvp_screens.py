#!/usr/bin/env python3
"""Writes the layouts of the PvP menu and the PvP result into resources/ (or the directory given).

    python3 tools/content_gen/pvp_screens.py [output dir]

- "Export/UI/PvpMenu.ExportJson": the board "under_ImageView" with the two tabs, the top five on
  the left, the player's rank, point and best rank and the ranking reward on the right, and at
  its foot the two panels the tabs switch between: "challenge_Panel" (challenges left, the
  challenge button) and "friend_Panel" (a name, the friend challenge button); "close_Button" on
  the board's top right corner, outside it;
- "Export/UI/PvpEndMenu.ExportJson": two hidden title panels (the "win" or "lost" armature is
  the title) and "pveLose_Panel" with the point and rank rows, old and new value either side of
  an arrow, and the exit button.

Positions are design points (1024 x 768, origin bottom left; a child's from its parent's bottom
left corner). The output depends on nothing but this script: running it twice gives the same
bytes.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The layout vocabulary is the hub screens' own.
from screens import bmfont, button, image, label, layout, widget  # noqa: E402

W, H = 1024, 768
GOLD = [250, 210, 90]
PALE = [235, 225, 200]
GREEN = [140, 230, 140]

# The board: 880 x 600 centred at (512, 384).
BW, BH = 880, 600


def top_five():
    rows = [
        label("topTitle_Label", 230, 470, "排行榜前五名", 22, colour=GOLD),
        label("topHeadRank_Label", 70, 432, "名次", 17, colour=PALE),
        label("topHeadName_Label", 200, 432, "玩家", 17, colour=PALE),
        label("topHeadPoint_Label", 360, 432, "积分", 17, colour=PALE),
    ]
    for i in range(1, 6):
        y = 392 - (i - 1) * 46
        rows += [
            image("topRow%d_ImageView" % i, 230, y, 400, 40, "UI/level/detail_bg.png"),
            label("topRank%d_Label" % i, 70, y, str(i), 20, colour=GOLD),
            label("numId_Label%d" % i, 200, y, "", 19, width=220, height=28),
            label("numRating_Label%d" % i, 360, y, "", 19, width=110, height=28),
        ]
    return rows


def own_record():
    x0, x1 = 560, 760
    w = [label("myTitle_Label", 660, 470, "我的战绩", 22, colour=GOLD)]
    for y, title, name in [(425, "当前排名", "myNum_LabelBMFont"),
                           (385, "竞技积分", "myRting_LabelBMFont"),
                           (345, "最高排名", "myHraitng_LabelBMFont")]:
        w += [label(name.replace("_LabelBMFont", "Title_Label"), x0, y, title, 19, colour=PALE),
              bmfont(name, x1, y, "--", 24)]
    w += [
        image("reward_ImageView", 660, 225, 320, 170, "UI/level/detail_bg.png"),
        label("item_Label", 660, 290, "排名奖励（每天一次）", 18, colour=GOLD, width=300,
              height=26),
        label("actionTitle_Label", 580, 250, "体力", 19, colour=GREEN),
        label("actionValue_Label", 690, 250, "0", 20, width=120, height=26),
        label("goldTitle_Label", 580, 214, "金币", 19, colour=GOLD),
        label("goldValue_Label", 690, 214, "0", 20, width=120, height=26),
        button("item_Button", 660, 168, 150, 50, "UI/mine/complete", "领取奖励", 21),
    ]
    return w


def foot_panels():
    challenge = widget("challenge_Panel", "Panel", 40, 30, 800, 90, children=[
        label("challengeTitle_Label", 150, 45, "今日剩余挑战次数", 20, colour=PALE),
        label("challengeNum_Label", 330, 45, "20/20", 24, colour=GREEN, width=120, height=30),
        button("challenge_Button", 620, 45, 200, 66, "UI/mine/draw", "挑战", 28),
    ])
    friend = widget("friend_Panel", "Panel", 40, 30, 800, 90, visible=False, children=[
        label("friendTitle_Label", 90, 45, "好友名字", 20, colour=PALE),
        image("friendField_ImageView", 330, 45, 320, 48, "UI/level/detail_bg.png"),
        widget("friend_TextField", "TextField", 330, 45, 300, 40, placeholder="输入好友的名字",
               text="", fontSize=20, maxLength=64),
        button("challengeFriend_Button", 620, 45, 200, 66, "UI/mine/draw", "挑战好友", 26),
    ])
    return [challenge, friend]


def pvp_menu(out):
    children = [
        label("title_Label", 440, 570, "竞技场", 30, colour=[250, 230, 180]),
        button("rating_Button", 130, 525, 170, 50, "UI/building/upgrade", "排行挑战", 22,
               focused=True),
        button("friend_Button", 310, 525, 170, 50, "UI/building/upgrade", "好友挑战", 22),
        image("split_ImageView", 460, 330, 4, 300, "UI/banner/stuff_under.png"),
    ]
    children += top_five() + own_record() + foot_panels()
    board = image("under_ImageView", 512, 384, BW, BH, "UI/building/board_wide.png",
                  children=children)
    close = button("close_Button", 512 + BW // 2 - 6, 384 + BH // 2 - 10, 52, 52,
                   "UI/building/close", "X", 24, pressedZoom=True)
    root = widget("pvp_Panel", "Panel", 0, 0, W, H, children=[board, close])
    layout(out, "PvpMenu", root)


def pvp_end_menu(out):
    rows = [image("pveLoseBg_ImageView", 300, 160, 600, 320, "UI/building/board_wide.png")]
    for y, title, name, arrow in [(240, "竞技积分", "rating", "arrow1_ImageView"),
                                  (160, "当前排名", "rank", "arrow2_ImageView")]:
        rows += [
            label(name + "_Label", 110, y, title, 24, colour=GOLD),
            label(name + "_Label1", 270, y, "", 26, width=140, height=34),
            image(arrow, 370, y, 60, 36, "UI/pvp/arrow.png"),
            label(name + "_Label2", 480, y, "", 26, width=140, height=34),
        ]
    rows.append(button("exit_Button", 300, 60, 180, 60, "UI/mine/complete", "返回", 26))
    root = widget("pvpEnd_Panel", "Panel", 0, 0, W, H, children=[
        widget("winTitle_Panel", "Panel", 312, 560, 400, 120, children=[
            label("winTitle_Label", 200, 60, "胜利", 48, colour=GOLD)]),
        widget("loseTitle_Panel", "Panel", 312, 560, 400, 120, children=[
            label("loseTitle_Label", 200, 60, "失败", 48, colour=[220, 90, 90])]),
        widget("pveLose_Panel", "Panel", 212, 150, 600, 320, children=rows),
    ])
    layout(out, "PvpEndMenu", root)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "..", "resources")
    out = os.path.normpath(out)
    pvp_menu(out)
    pvp_end_menu(out)


if __name__ == "__main__":
    main()

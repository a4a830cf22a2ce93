#!/usr/bin/env python3
"""Writes the options screen's layout "Export/UI/OptionMenu.ExportJson" into resources/ (or the
directory given).

    python3 tools/content_gen/option_screens.py [output dir]

The board stands above the bottom banner (which the screen adds, 100 points high): two tabs on
the left ("设置" the switches, "关于" the about page), the exit button under them; the help
button is in the file but the screen keeps it disabled. The switches' page holds one row per
sound, each an "开" and a "关" button inside "under_ImageView"; the screen focuses the one that
is in force. The about page's text is content and lives here.

Positions are design points (1024 x 768, origin bottom left). The output depends on nothing but
this script: running it twice gives the same bytes.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The layout vocabulary is the hub screens' own.
from screens import button, image, label, layout, widget  # noqa: E402

W, H = 1024, 768
GOLD = [250, 210, 90]
PALE = [235, 225, 200]

ABOUT = ("龙骨\n\n"
         "收集怪物，培养它们，组成四人队伍，闯过十二章一百三十二关，"
         "建设你的营地，再与其他玩家的队伍一决高下。\n\n"
         "音乐与音效可在「设置」中开关，选择会保存在本机。")


def switch_row(name, title, y):
    return [
        label(name + "Title_Label", 70, y, title, 26, anchor=[0, 0.5], colour=PALE),
        button(name + "Open_Button", 300, y, 120, 56, "UI/option/switch_on", "开", 24),
        button(name + "Close_Button", 440, y, 120, 56, "UI/option/switch_off", "关", 24),
    ]


def option_menu(out):
    setting = widget("setting_Panel", "Panel", 300, 130, 660, 500, children=[
        label("settingTitle_Label", 330, 450, "设置", 30, colour=GOLD),
        image("under_ImageView", 330, 240, 600, 260, "UI/option/under.png",
              children=switch_row("music", "背景音乐", 180) + switch_row("effect", "音效", 80)),
    ])
    about = widget("aboutUs_Panel", "Panel", 300, 130, 660, 500, visible=False, children=[
        label("aboutTitle_Label", 330, 450, "关于我们", 30, colour=GOLD),
        widget("about_TextArea", "TextArea", 330, 240, 560, 300, text=ABOUT, fontSize=22,
               colour=PALE, hAlign="left", vAlign="top"),
    ])
    children = [
        # Wide enough for any window's width: the layout is centred and the sides show it.
        image("optionScene_ImageView", 512, 384, 2800, 768, "UI/option/option_bg.png"),
        image("optionBg_ImageView", 512, 400, 940, 560, "UI/building/board_wide.png"),
        button("option_Button", 170, 560, 200, 64, "UI/option/tab", "设置", 26,
               pressedZoom=True),
        button("aboutUs_Button", 170, 475, 200, 64, "UI/option/tab", "关于", 26,
               pressedZoom=True),
        button("help_Button", 170, 390, 200, 64, "UI/option/tab", "帮助", 26, enabled=False),
        button("logout_Button", 170, 200, 200, 64, "UI/option/exit", "退出游戏", 26,
               pressedZoom=True),
        setting,
        about,
    ]
    root = widget("option_Panel", "Panel", 0, 0, W, H, children=children)
    layout(out, "OptionMenu", root)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                             "..", "resources")
    option_menu(os.path.normpath(out))


if __name__ == "__main__":
    main()

#include "game/screens/login/login_art.h"

#include "engine/core/renderer.h"

void registerLoginPlaceholderArt() {
  eng::PlaceholderHints& hints = eng::PlaceholderHints::shared();
  // Armatures: the opening (the title art) and the logo.
  hints.set("loginMenu", {{34, 40, 52}, " "});
  hints.set("logoflash", {{150, 112, 48}, "龙骨"});
  hints.set("loading", {{60, 60, 72}, " "});
  // The first field is the key: it must match the name the art is requested under, or the hint is
  // not found.
  const struct {
    const char* picture;
    eng::Color3B fill;
    const char* label;
  } pictures[] = {
      {"UI/login/entrance.png", {170, 60, 40}, "点击屏幕进入游戏"},
      {"UI/login/server_bar.png", {52, 58, 72}, " "},
      {"UI/login/server_btn.png", {96, 120, 160}, " "},
      {"UI/login/server_btn_down.png", {70, 90, 130}, " "},
      {"UI/login/server_list_bg.png", {44, 48, 60}, " "},
      {"UI/login/server_slot.png", {70, 76, 96}, " "},
      {"UI/login/server_slot_down.png", {56, 60, 78}, " "},
      {"UI/login/close_btn.png", {150, 60, 60}, " "},
      {"UI/login/close_btn_down.png", {120, 48, 48}, " "},
      {"UI/login/mark_free.png", {60, 150, 80}, "畅通"},
      {"UI/login/mark_full.png", {180, 60, 50}, "爆满"},
      {"UI/login/mark_maintence.png", {130, 130, 130}, "维护"},
      {"UI/login/mark_notopen.png", {90, 90, 100}, "未开放"},
      {"UI/login/mark_new.png", {200, 150, 40}, "新"},
      {"loading_bg.png", {40, 40, 48}, " "},
      {"Particles/login_ember.png", {230, 150, 70}, " "},
  };
  for (const auto& p : pictures) hints.set(p.picture, {p.fill, p.label});
}

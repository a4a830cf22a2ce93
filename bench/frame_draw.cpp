// The cost of one frame drawn by the SDL renderer into an offscreen software surface at
// 1366 x 768: the tree's update and visit, batching, the glyph atlas and SDL's software
// rasterizer. A synthetic busy screen and the real battle scene of a mid-campaign stage.
// Reported in ms per frame, with the quads and SDL draw calls of a frame.
//
// LONGGU_FRAME_PNG=path writes the busy screen's last frame, LONGGU_BATTLE_PNG=path the battle
// five seconds in (the picture in docs/ is made this way).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/clipping_node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/services/log.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/label.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/battle/fight_setup.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#include "game/sim/battle_runner.h"

namespace {

using namespace eng;

const char* const kNames[] = {"赤焰龙", "玄武", "青鸾", "白虎", "雷鹰", "冰狐", "岩甲兽", "影猫"};

// A battle-like screen: a full-window background, eight moving figures facing each other, their
// head panels with bars and names, a strip of small pictures, a clipped list and an effect.
RefPtr<Scene> busyScene(bool withBackground) {
  auto scene = Scene::create();
  Size win = Director::shared().getWinSize();
  if (withBackground) {
    auto bg = Sprite::create("stage_bg_chapter1.png");
    bg->setScaleX(win.width / bg->getContentSize().width);
    bg->setScaleY(win.height / bg->getContentSize().height);
    bg->setPosition(win.width / 2, win.height / 2);
    scene->addChild(bg);
  }
  for (int i = 0; i < 8; ++i) {
    bool player = i < 4;
    auto a = Armature::create("creature" + std::to_string(i));
    a->setPosition(player ? 200 + 90 * i : 780 + 90 * (i - 4), 260 + 40 * (i % 4));
    if (player) a->setScaleX(-1);
    a->getAnimation()->play("creature" + std::to_string(i) + "_stand", 1);
    scene->addChild(a);
    // Head panel: picture, hp and speed bars, name and level.
    auto panel = Node::create();
    panel->setPosition(player ? 20 + 160 * i : 700 + 160 * (i - 4), 680);
    auto head = Sprite::create("head_creature" + std::to_string(i) + ".png");
    head->setPosition(30, 30);
    panel->addChild(head);
    auto hp = ColorLayer::create({40, 200, 60, 255}, 90, 8);
    hp->setPosition(65, 40);
    panel->addChild(hp);
    auto speed = ColorLayer::create({60, 120, 230, 255}, 70, 6);
    speed->setPosition(65, 28);
    panel->addChild(speed);
    auto name = Label::create(kNames[i], "微软雅黑", 16);
    name->setPosition({110, 62});
    panel->addChild(name);
    auto level = Label::create("Lv." + std::to_string(10 + i), "微软雅黑", 14);
    level->setPosition({110, 12});
    level->setName("level");
    panel->addChild(level);
    scene->addChild(panel);
  }
  for (int i = 0; i < 40; ++i) {
    auto s = Sprite::create("skill_icon" + std::to_string(i % 10) + ".png");
    s->setScale(0.5f);
    s->setPosition(40 + 32 * i, 40);
    scene->addChild(s);
  }
  auto stencil = ColorLayer::create({255, 255, 255, 255}, 300, 200);
  auto clip = ClippingNode::create(stencil);
  clip->setPosition(win.width - 320, 120);
  for (int i = 0; i < 8; ++i) {
    auto row = Label::create("第" + std::to_string(i + 1) + "名  玩家" + std::to_string(100 + i),
                             "微软雅黑", 18);
    row->setPosition({150, 190 - 30.f * i});
    clip->addChild(row);
  }
  scene->addChild(clip);
  auto countdown = Label::create("99", "微软雅黑", 40);
  countdown->setName("countdown");
  countdown->setPosition({win.width / 2, 720});
  scene->addChild(countdown);
  ParticleDescriptor d;
  d.emissionRate = 60;
  d.maxParticles = 120;
  d.life = 2;
  d.speed = 80;
  d.angleVariance = 180;
  d.startSize = 8;
  auto effect = ParticleSystem::createWithDescriptor(d);
  effect->setPosition(win.width / 2, 380);
  scene->addChild(effect);
  return scene;
}

void drawFrames(benchmark::State& state, bool withBackground) {
  setLogToStderr(false);
  TestDriver driver({1366, 768});
  sdl::OffscreenRenderer off(1366, 768);
  if (!off.ok()) {
    state.SkipWithError(off.error().c_str());
    return;
  }
  driver.director().runWithScene(busyScene(withBackground));
  auto* countdown = dynamic_cast<Label*>(driver.runningScene()->getChildByName("countdown"));
  driver.stepFrames(120);  // the effect fills up, the glyphs are cached
  off.render(driver.director());
  int frame = 0;
  for (auto _ : state) {
    // Changing numbers, as a battle's countdown and damage texts do.
    countdown->setText(std::to_string(99 - (frame++ / 60) % 100));
    driver.stepFrames(1);
    off.render(driver.director());
  }
  if (const char* png = std::getenv("LONGGU_FRAME_PNG"); png && withBackground) off.savePng(png);
  const sdl::RenderStats& s = off.lastFrameStats();
  state.counters["quads"] = s.quads;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["placeholders"] = s.placeholders;
}

void BM_BusyScreen(benchmark::State& state) { drawFrames(state, true); }
void BM_BusyScreenWithoutBackground(benchmark::State& state) { drawFrames(state, false); }

BENCHMARK(BM_BusyScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyScreenWithoutBackground)->Unit(benchmark::kMillisecond);

// Stage 60 fought by a chapter-6 team, drawn from five seconds in, while the battle runs; with
// draw_only the battle's own frame work is left out of the time.
void BM_BattleScene(benchmark::State& state) {
  bool drawOnly = state.range(0) != 0;
  setLogToStderr(false);
  BattleRunner runner(LONGGU_RESOURCES);  // the data tables and an in-memory store
  if (!runner.ready()) {
    state.SkipWithError(("cannot load the data files: " + runner.error()).c_str());
    return;
  }
  BattleSetup setup;
  setup.stage = 60;
  setup.seed = 7;
  setup.team = {"1_15_28_1_0_0_0_0", "2_26_28_2_0_0_0_0", "3_53_30_3_0_0_0_0", "4_8_28_4_0_0_0_0"};
  FightSetup fight;
  std::string error;
  if (!FightSetup::fromRecord(setup, fight, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  TestDriver driver({1366, 768});
  sdl::OffscreenRenderer off(1366, 768);
  if (!off.ok()) {
    state.SkipWithError(off.error().c_str());
    return;
  }
  Helper::currentLevel() = setup.stage;
  RefPtr<UserProfile> profile = UserProfileManager::initUserProfile();
  profile->creatureList = fight.team;
  profile->gameLevel = setup.stage;
  UserProfileManager::saveProfile(profile.get());
  driver.director().runWithScene(FightMenu::scene(fight));
  driver.stepSeconds(5);
  off.render(driver.director());
  if (const char* png = std::getenv("LONGGU_BATTLE_PNG")) off.savePng(png);
  for (auto _ : state) {
    if (drawOnly) state.PauseTiming();
    driver.stepFrames(1);
    if (drawOnly) state.ResumeTiming();
    off.render(driver.director());
  }
  const sdl::RenderStats& s = off.lastFrameStats();
  state.counters["quads"] = s.quads;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["placeholders"] = s.placeholders;
}
BENCHMARK(BM_BattleScene)->ArgName("draw_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

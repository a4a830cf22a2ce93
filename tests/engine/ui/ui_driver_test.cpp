// The driver's widget helpers: lookup by name and path, and what it reads back.

#include <gtest/gtest.h>

#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"

using namespace eng;

namespace {

TEST(UiDriver, FindsWidgetsByNameAndPathAndReportsMisses) {
  TestDriver d;
  auto scene = Scene::create();
  auto layer = UILayer::create();
  scene->addChild(layer);
  for (int i = 1; i <= 2; ++i) {
    auto panel = Layout::create();
    panel->setName("friend" + std::to_string(i) + "_Panel");
    auto bar = LoadingBar::create();
    bar->setName("hp_LoadingBar");
    bar->setPercent(i * 10.0f);
    panel->addChild(bar);
    layer->addWidget(panel);
  }
  auto go = Button::create();
  go->setName("go_Button");
  go->setTitleText("出战");
  layer->addWidget(go);
  d.director().runWithScene(scene);
  d.stepFrames(1);

  EXPECT_FLOAT_EQ(d.widgetPercent("friend1_Panel/hp_LoadingBar"), 10);
  EXPECT_FLOAT_EQ(d.widgetPercent("friend2_Panel/hp_LoadingBar"), 20);
  EXPECT_EQ(d.widgetText("go_Button"), "出战");
  EXPECT_TRUE(d.widgetTouchEnabled("go_Button"));

  EXPECT_EQ(d.findWidget("friend3_Panel/hp_LoadingBar"), nullptr);
  EXPECT_EQ(d.lastError(), "no widget \"friend3_Panel/hp_LoadingBar\" in the running scene");
  EXPECT_FALSE(d.tapWidget("nope_Button"));
  EXPECT_FLOAT_EQ(d.widgetPercent("go_Button"), -1);
  EXPECT_EQ(d.lastError(), "widget \"go_Button\" has no percent");

  // A disabled widget of the same name loses to an enabled one.
  auto hidden = Button::create();
  hidden->setName("go_Button");
  hidden->setEnabled(false);
  layer->addWidget(hidden);
  EXPECT_EQ(d.findWidget("go_Button"), go.get());
  EXPECT_FALSE(d.widgetShown("friend9_Panel"));
  go->setEnabled(false);
  EXPECT_EQ(d.findWidget("go_Button"), hidden.get());  // the last drawn of equals
}

}  // namespace

#pragma once
// The first scene: the opening armature and, for one second, the loading text; then the login
// screen is put up over it (the opening stays beneath until the login leaves the scene).

#include "engine/core/ref.h"
#include "engine/core/scene.h"

class LoadMenu;

class Loading : public eng::Layer {
 public:
  static constexpr const char* kText = "拼命加载中.";
  static constexpr float kTextDrop = 250;
  static constexpr float kLoginDelay = 1.0f;
  static constexpr const char* kLoginKey = "Loading::showLogin";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<Loading> create();
  bool init();
  ~Loading() override;

  // The overlay of the first second (null once it is gone).
  LoadMenu* loadMenu() const { return loadMenu_; }

 private:
  void showLogin(float dt);
  LoadMenu* loadMenu_ = nullptr;
};

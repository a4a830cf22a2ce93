#pragma once
// The stage screen: one chapter's stages, the selected stage's detail and the fight button.
// The results screens come back here.

#include "engine/core/ref.h"
#include "engine/core/scene.h"

class NewLevel : public eng::Layer {
 public:
  static constexpr const char* kName = "NewLevel";

  // A new scene, named "NewLevel", whose only child is a new NewLevel layer.
  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<NewLevel> create();
  bool init();
};

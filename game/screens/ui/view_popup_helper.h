#pragma once
// The small effects every screen shares: popups that pop in and shrink away, sliding panels,
// the full-window touch blocker, particle effects, the fade between scenes, the hub's bird,
// and the per-screen loading and purging of animation, sprite and sound files. Every popup
// gets the same 0.5 s timing from here.

#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "game/services/session.h"

namespace eng {
class Scene;
class Armature;
class ParticleBatchNode;
}  // namespace eng

class ViewPopupHelper {
 public:
  static constexpr int kUnTouchTag = 69;
  static constexpr float kPopupTime = 0.5f;
  static constexpr int kParticleBatchCapacity = 500;

  // The particle batch made last by addParticles (a later call anywhere replaces it).
  static eng::RefPtr<eng::ParticleBatchNode>& batch() { return Session::current().particleBatch; }

  // Where every screen's UI layer stands: layouts are 1024 wide and centred in the window,
  // int((visible width - 1024) / 2).
  static int horizontalOffset();

  // Scale 0 -> 1 in 0.5 s with a back-out ease.
  static void popupShow(eng::Node* layer);
  // Scale to 0 in 0.5 s with a back-in ease, then remove(layer): the whole popup goes.
  static void popupHidden(eng::Node* layer);
  // Removes the node's parent (the popup owning this UI layer) from its parent, with clean-up.
  static void remove(eng::Node* node);
  // Slides the layout to (x, 0) in 0.5 s, back-out ease.
  static void popupShowPanel(eng::Node* layout);
  // Slides the layout to (x, -400) in 0.5 s, back-in ease, then removePanel.
  static void popupHiddenPanel(eng::Node* layout);
  // Disables the node: no longer drawn or touchable.
  static void removePanel(eng::Node* node);
  // Adds, with tag 69, a UI layer holding one touch-enabled window-sized layout: nothing
  // under it receives a touch.
  static void unTouch(eng::Node* layer);
  // A particle system from `file` inside a new batch (capacity 500) placed at `point` and added
  // to `layer`; the batch is kept in `batch` and returned. A missing file gives an empty effect.
  static eng::ParticleBatchNode* addParticles(eng::Node* layer, eng::Vec2 point,
                                              const std::string& file);
  // Removes `batch` from `layer`; the tag is not used.
  static void removeParticles(eng::Node* layer, int tag);
  // Replaces the running scene with a 0.5 s fade.
  static void sceneTransition(const eng::RefPtr<eng::Scene>& scene);
  // A new "bird" armature flying for ever along a spline from `from` to `to`, pausing 3 s.
  static eng::RefPtr<eng::Armature> addBird(eng::Vec2 from, eng::Vec2 to);
  // Purges the shared armature data, then the textures and sprite frames nothing uses.
  static void removeUnuseCahe();
  // Purges the caches, then loads what the named screen needs.
  static void initMenuAnimation(const std::string& name);
  // Preloads the menu music and effects, starts the hub music, preloads the battle sounds.
  static void initMenuSoundLoad();

  // The battle's own asset lists.
  static void initFightAnimation();
  static void removeFightAnimation();
  static void initFightSoundLoad();
  static void removeFightSound();

  // What initMenuAnimation(name) loads, in order (the battle's own lists included for
  // "FightMenu"): armature descriptors and sprite sheets.
  static const std::vector<std::string>& menuArmatureFiles(const std::string& name);
  static const std::vector<std::string>& menuSpriteSheets(const std::string& name);
  static const std::vector<std::string>& fightArmatureFiles();
  static const std::vector<std::string>& fightSoundFiles();
};

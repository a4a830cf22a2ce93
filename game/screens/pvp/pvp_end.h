#pragma once
// The end of a PvP battle. A matchmade fight settles the player's point (the loss was booked
// when it started; a win pays by the Elo-style rule), asks the server for the new rank and
// stores the record with the current roster; a friend challenge only shows the unchanged
// values. Old and new values are revealed side by side, and the exit leads to the hub, which
// opens the PvP menu again.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/services/http_client.h"
#include "game/screens/kit/screen_kit.h"
#include "game/services/pending_answers.h"

namespace eng {
class UILayer;
class Armature;
}  // namespace eng

class PvpEnd : public eng::Layer {
 public:
  static constexpr const char* kLayout = "PvpEndMenu";

  static eng::RefPtr<PvpEnd> create();
  bool init();

  // The shade, the sound and the "win" or "lost" title; the layer follows once it has played.
  void initAnimation(bool victory);
  void initLayer(bool victory);
  // The settlement of a matchmade fight, then the rank count.
  void initData(bool victory);
  void onCountResponse(const eng::HttpResponse* response);
  void initShow();
  void exitCallback(eng::Ref* sender, eng::TouchEventType type);

  static const kit::WidgetTable<PvpEnd>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  eng::Armature* getTitle() const { return title_; }
  bool isShown() const { return shown_; }

 private:
  void poll(float dt);
  void setText(const char* widget, int value);

  bool victory_ = false;
  bool shown_ = false;
  bool leaving_ = false;
  eng::Armature* title_ = nullptr;
  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  PendingAnswers answers_;
};

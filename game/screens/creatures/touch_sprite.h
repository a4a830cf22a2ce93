#pragma once
// A sprite that takes single touches: it shows a highlight while pressed and reports a click
// (a touch whose every move step stayed within 5 points) to its handler. Grid tiles are these;
// the grid's column and the tile's place in it ride along, and the creature it stands for.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/sprite.h"
#include "engine/core/touch.h"
#include "game/model/owned_creature.h"

class TouchSprite : public eng::Sprite {
 public:
  using Handler = std::function<void(TouchSprite* sprite)>;

  static constexpr int kClickedTag = 10;
  static constexpr int kTouchPriority = 1;
  static constexpr float kScale = 1.5f;
  static constexpr const char* kClickedFrame = "monster_clicked.png";

  // The sprite of frame `frame` at scale 1.5; with a handler it takes touches (priority 1,
  // swallowing) while it is in the running tree.
  static eng::RefPtr<TouchSprite> createWithPic(const std::string& frame, int row, int cell,
                                                Handler handler = nullptr);

  int getRowIndex() const { return rowIndex_; }
  void setRowIndex(int row) { rowIndex_ = row; }
  int getCellIndex() const { return cellIndex_; }
  void setCellIndex(int cell) { cellIndex_ = cell; }
  bool isMoved() const { return isMoved_; }
  bool hasHandler() const { return static_cast<bool>(handler_); }

  // The creature the tile stands for (empty for the remove tile); the grid's roster owns it.
  OwnedCreature* getCreature() const { return creature_; }
  void setCreature(OwnedCreature* creature) { creature_ = creature; }

  // Whether the touch, in the parent's space, lies in the sprite's bounding box.
  bool isClickSprite(const eng::Touch& touch) const;

  // The four touch phases (the dispatcher calls them; tests may too).
  bool ccTouchBegan(const eng::Touch& touch);
  void ccTouchMoved(const eng::Touch& touch);
  void ccTouchEnded(const eng::Touch& touch);
  void ccTouchCancelled(const eng::Touch& touch);

 private:
  int rowIndex_ = -1;
  int cellIndex_ = -1;
  bool isMoved_ = false;
  Handler handler_;
  OwnedCreature* creature_ = nullptr;
};

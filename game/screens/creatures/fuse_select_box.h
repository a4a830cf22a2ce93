#pragma once
// The multi-select list of the fusion: the player's creatures in a two-row grid that builds only
// the columns on screen; a tap ticks or unticks a creature that holds no team slot (or, when not
// selecting, shows its details). The ticks go to the session's selection as they change.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/table_view.h"
#include "game/model/owned_creature.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}

class FuseScrollView : public eng::Layer,
                       public eng::TableViewDataSource,
                       public eng::TableViewDelegate {
 public:
  static constexpr float kColumnWidth = 130;
  static constexpr float kRowHeight = 71;
  static constexpr int kTickTag = 929;
  static constexpr int kHeadTag = 1;
  // The heads' frames are larger than the tile's; three quarters keep them inside it, as in the
  // selection grid.
  static constexpr float kHeadScale = 0.75f;
  static constexpr const char* kTickFrame = "sellSelect.png";

  static eng::RefPtr<FuseScrollView> create();
  void initLayer(eng::RefPtr<CreatureRoster> creatureArray);
  void spriteClickCallBack(eng::Node* sprite);
  // Every occurrence of `from` in `text` replaced by `to`.
  static std::string string_replace(std::string text, const std::string& from,
                                    const std::string& to);

  eng::Size cellSizeForTable(eng::TableView*) override { return {kColumnWidth, kRowHeight}; }
  eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(eng::TableView*) override;
  void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}

  eng::TableView* table() const { return table_.get(); }
  const std::string& selection() const { return selection_; }
  // The tile of roster entry `index` when its column is on screen, else null.
  eng::Node* tileOf(unsigned index) const;

 private:
  eng::RefPtr<CreatureRoster> creatures_;
  eng::RefPtr<eng::TableView> table_;
  std::string selection_;
};

class FuseSelectBox : public eng::Layer {
 public:
  static constexpr const char* kName = "FuseSelectBox";
  static constexpr const char* kLayout = "SelectMenu";
  static constexpr int kGridTag = 20;

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<FuseSelectBox> create();
  bool init();
  void initLayer(bool showSelect);
  void selectCallback(eng::Node* sender);
  void closeCallback(eng::Node* sender);
  void dispose();

  static const kit::WidgetTable<FuseSelectBox>& widgetTable();
  FuseScrollView* getGrid() const;

 private:
  void backToHub();

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  bool leaving_ = false;
};

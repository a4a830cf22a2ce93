#pragma once
// The encyclopedia: every species of the game in six tabs, four races as family trees and the
// heroes and the others as scrolling lists. A tap on a species shows a fresh level-1 creature of
// it in the detail popup. Nothing is saved.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/table_view.h"
#include "game/model/owned_creature.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
}  // namespace eng

// The two-row list of a list tab: builds only the columns on screen.
class EncyclopediaScrollView : public eng::Layer,
                               public eng::TableViewDataSource,
                               public eng::TableViewDelegate {
 public:
  static constexpr float kColumnWidth = 110;
  static constexpr float kRowHeight = 71;

  static eng::RefPtr<EncyclopediaScrollView> create();
  void initLayer(eng::RefPtr<CreatureRoster> creatureArray);
  void spriteClickCallBack(eng::Node* sprite);

  eng::Size cellSizeForTable(eng::TableView*) override { return {kColumnWidth, kRowHeight}; }
  eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(eng::TableView*) override;
  void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}

  eng::TableView* table() const { return table_.get(); }
  const CreatureRoster& creatures() const { return *creatures_; }

 private:
  eng::RefPtr<CreatureRoster> creatures_;
  eng::RefPtr<eng::TableView> table_;
};

class EncyclopediaMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "EncyclopediaMenu";
  static constexpr const char* kLayout = "EncyclopediaMenu";
  static constexpr int kListTag = 20;
  static constexpr int kClickedTag = 100;

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<EncyclopediaMenu> create();
  bool init();
  void initLayer(bool flag);

  void btnDragonCallback(eng::Node* sender);
  void btnUndeadCallback(eng::Node* sender);
  void btnSpiritCallback(eng::Node* sender);
  void btnPuppetCallback(eng::Node* sender);
  void btnHeroCallback(eng::Node* sender);
  void btnOtherCallback(eng::Node* sender);
  void initScrollView(const std::string& race, const std::string& info,
                      const std::string& description, eng::RefPtr<CreatureRoster> creatureArray);
  void btnView(const std::string& texture, eng::Widget* button, int tag);
  static eng::RefPtr<OwnedCreature> createCreature(int species);
  void headCallback(eng::Ref* sender, eng::TouchEventType type);

  static const kit::WidgetTable<EncyclopediaMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  EncyclopediaScrollView* list() const;
  template <class T = eng::Widget>
  T* widget(const std::string& name) const {
    return widgets_.get<T>(name);
  }

 private:
  void showTab(const std::string& race);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
};

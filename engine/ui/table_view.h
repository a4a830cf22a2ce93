#pragma once
// TableView: a scrolling list of cells asked from a data source. Only the cells that overlap the
// view exist; cells scrolled out are kept for reuse (dequeueCell) rather than destroyed. The
// table is a plain node with its own touch handler (priority 0, not swallowing), so touch-aware
// sprites inside its cells still see the touch; a touch that ends without dragging reports the
// cell under it to the delegate.

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class TableView;

class TableViewCell : public Node {
 public:
  static constexpr unsigned kInvalidIndex = static_cast<unsigned>(-1);
  TableViewCell() = default;
  static RefPtr<TableViewCell> create() { return make<TableViewCell>(); }
  unsigned getIdx() const { return idx_; }
  void setIdx(unsigned idx) { idx_ = idx; }
  // Called when the cell is put aside for reuse.
  virtual void reset() { idx_ = kInvalidIndex; }

 private:
  unsigned idx_ = kInvalidIndex;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  // Size of every cell unless tableCellSizeForIndex says otherwise.
  virtual Size cellSizeForTable(TableView*) { return {0, 0}; }
  virtual Size tableCellSizeForIndex(TableView* table, unsigned /*idx*/) {
    return cellSizeForTable(table);
  }
  // A cell for the index: a dequeued one (dequeueCell) or a new one.
  virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, unsigned idx) = 0;
  virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
  virtual void tableCellHighlight(TableView*, TableViewCell*) {}
  virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
  virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
  virtual void scrollViewDidScroll(TableView*) {}
  virtual void scrollViewDidZoom(TableView*) {}
};

class TableView : public Node {
 public:
  enum class Direction { Horizontal, Vertical };
  // Vertical tables: index 0 at the top (TopDown) or at the bottom (BottomUp).
  enum class VerticalFillOrder { TopDown, BottomUp };
  // A touch that moves more than this many points is a drag, not a tap.
  static constexpr float kDragThreshold = 8;

  TableView();
  ~TableView() override;
  // The data source is not owned (screens are usually their own table's data source). Call
  // reloadData once the table is set up.
  static RefPtr<TableView> create(TableViewDataSource* source, Size viewSize);

  void setDataSource(TableViewDataSource* source) { source_ = source; }
  TableViewDataSource* getDataSource() const { return source_; }
  void setDelegate(TableViewDelegate* d) { delegate_ = d; }
  TableViewDelegate* getDelegate() const { return delegate_; }
  void setDirection(Direction d);
  Direction getDirection() const { return direction_; }
  void setVerticalFillOrder(VerticalFillOrder o);
  VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
  void setViewSize(Size s);
  Size getViewSize() const { return viewSize_; }
  void setTouchPriority(int p);
  int getTouchPriority() const { return priority_; }
  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  bool isTouchEnabled() const { return touchEnabled_; }
  void setBounceable(bool) {}  // drags stop at the edges

  // Asks the data source again for the count and the visible cells; every existing cell is put
  // aside for reuse first. The offset is kept within the new bounds.
  void reloadData();
  // A cell put aside for reuse, or null.
  RefPtr<TableViewCell> dequeueCell();
  // The existing cell of an index (null when it is not visible).
  TableViewCell* cellAtIndex(unsigned idx) const;
  // Asks the data source again for one visible cell.
  void updateCellAtIndex(unsigned idx);
  unsigned numberOfCells() const { return count_; }

  // The container holding the cells, in the table's space. Offsets are its position: 0 at the
  // start; scrolling towards later cells makes the offset negative.
  Node* getContainer() const { return container_.get(); }
  Vec2 getContentOffset() const;
  void setContentOffset(Vec2 offset);
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;
  Size getContentSizeOfCells() const { return contentSize_; }

  // Cells that exist now (the visible ones) and cells waiting for reuse.
  size_t liveCellCount() const { return live_.size(); }
  size_t freeCellCount() const { return free_.size(); }

  // The cell under a world point, if any.
  TableViewCell* cellAtWorldPoint(Vec2 world) const;

  void visit(Renderer& r, const Affine& parentWorld, float parentOpacity) override;

 private:
  void layoutPositions();
  void refreshVisible();
  Rect cellRect(unsigned idx) const;  // in container space
  void recycle(unsigned idx);
  bool insideView(Vec2 world) const;
  void installTouchHandler();
  bool touchBegan(const Touch& t);
  void touchMoved(const Touch& t);
  void touchEnded(const Touch& t, bool cancelled);
  float along(Vec2 v) const { return direction_ == Direction::Horizontal ? v.x : v.y; }

  TableViewDataSource* source_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  Direction direction_ = Direction::Vertical;
  VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
  Size viewSize_;
  Size contentSize_;
  unsigned count_ = 0;
  std::vector<float> starts_;  // start of each cell along the direction
  std::vector<Size> sizes_;
  RefPtr<Node> container_;
  std::map<unsigned, RefPtr<TableViewCell>> live_;
  std::deque<RefPtr<TableViewCell>> free_;
  std::shared_ptr<TouchHandler> handler_;
  int priority_ = 0;
  bool touchEnabled_ = true;
  bool loaded_ = false;
  bool refreshing_ = false;
  // The touch in progress.
  bool dragging_ = false;
  Vec2 touchStart_, lastPoint_;
  TableViewCell* touchedCell_ = nullptr;
};

}  // namespace eng

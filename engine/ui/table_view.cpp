/*
 * Lays all cells out along one axis by size, then keeps real cell nodes only for the indexes that
 * overlap the view. A change of offset, a reload or a single-cell update ends in refreshVisible,
 * which moves departed cells from live_ to free_ and asks the data source for the missing ones.
 * The refreshing_ flag keeps data source callbacks from re-entering that step. Touches either
 * become a drag that shifts the offset or end as a tap on the cell where they began. Nothing is
 * shown until reloadData has read the count and sizes.
 */
#include "engine/ui/table_view.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/renderer.h"

namespace eng {

namespace {
// Turns NaN, infinite and negative lengths into 0, so one bad size cannot spoil the running sum of
// cell starts.
float sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

TableView::TableView() {
  container_ = Node::create();
  container_->setAnchorPoint({0, 0});
  addChild(container_);
  installTouchHandler();
}

TableView::~TableView() = default;

RefPtr<TableView> TableView::create(TableViewDataSource* source, Size viewSize) {
  auto t = make<TableView>();
  t->setDataSource(source);
  t->setViewSize(viewSize);
  return t;
}

void TableView::installTouchHandler() {
  TouchHandler h;
  h.priority = priority_;
  h.swallows = false;
  h.onBegan = [this](const Touch& t) { return touchBegan(t); };
  h.onMoved = [this](const Touch& t) { touchMoved(t); };
  h.onEnded = [this](const Touch& t) { touchEnded(t, false); };
  h.onCancelled = [this](const Touch& t) { touchEnded(t, true); };
  handler_ = addTouchHandler(std::move(h));
}

void TableView::setTouchPriority(int p) {
  if (p == priority_) return;
  priority_ = p;
  // The priority is copied into the handler when it is installed, so a new value needs a new
  // handler.
  removeTouchHandler(handler_);
  installTouchHandler();
}

void TableView::setDirection(Direction d) {
  if (d == direction_) return;
  direction_ = d;
  // Clearing loaded_ makes the next reload start at the first cell, because the old offset has no
  // meaning on the new axis. With no cells counted yet, the reload is left to the caller.
  loaded_ = false;
  if (count_) reloadData();
}

void TableView::setVerticalFillOrder(VerticalFillOrder o) {
  if (o == fillOrder_) return;
  fillOrder_ = o;
  loaded_ = false;
  if (count_) reloadData();
}

void TableView::setViewSize(Size s) {
  viewSize_ = {sane(s.width), sane(s.height)};
  setContentSize(viewSize_);
  // Setting the same offset again clamps it to the new bounds and fills or recycles cells for the
  // new view. The delegate hears of it as a scroll.
  if (loaded_) setContentOffset(getContentOffset());
}

// In a vertical table, cells 40 and 60 high get starts 0 and 40 and a content height of 100.
// Across the direction the content is at least as large as the view.
void TableView::layoutPositions() {
  starts_.assign(count_, 0);
  sizes_.assign(count_, {});
  float at = 0, across = 0;
  for (unsigned i = 0; i < count_; ++i) {
    Size s = source_->tableCellSizeForIndex(this, i);
    s = {sane(s.width), sane(s.height)};
    sizes_[i] = s;
    starts_[i] = at;
    at += direction_ == Direction::Horizontal ? s.width : s.height;
    across = std::max(across, direction_ == Direction::Horizontal ? s.height : s.width);
  }
  if (direction_ == Direction::Horizontal)
    contentSize_ = {at, std::max(across, viewSize_.height)};
  else
    contentSize_ = {std::max(across, viewSize_.width), at};
  container_->setContentSize(contentSize_);
}

Rect TableView::cellRect(unsigned idx) const {
  Size s = sizes_[idx];
  if (direction_ == Direction::Horizontal) return {starts_[idx], 0, s.width, s.height};
  // TopDown measures starts from the top while y grows upward: with content 100 high, a cell at
  // start 0 and 40 high lies at y 60, and the next one, 60 high, at y 0.
  float y = fillOrder_ == VerticalFillOrder::TopDown ? contentSize_.height - starts_[idx] - s.height
                                                     : starts_[idx];
  return {0, y, s.width, s.height};
}

Vec2 TableView::minContainerOffset() const {
  if (direction_ == Direction::Horizontal)
    return {std::min(0.0f, viewSize_.width - contentSize_.width), 0};
  float top = viewSize_.height - contentSize_.height;
  // Content shorter than the view is pinned: 100 in a view of 300 gives 200 for TopDown, which
  // puts the first cell at the top edge. maxContainerOffset returns the same value, so it cannot
  // be dragged.
  if (top >= 0) return {0, fillOrder_ == VerticalFillOrder::TopDown ? top : 0};
  return {0, top};
}

Vec2 TableView::maxContainerOffset() const {
  if (direction_ == Direction::Horizontal) return {0, 0};
  float top = viewSize_.height - contentSize_.height;
  if (top >= 0) return {0, fillOrder_ == VerticalFillOrder::TopDown ? top : 0};
  return {0, 0};
}

Vec2 TableView::getContentOffset() const { return container_->getPosition(); }

void TableView::setContentOffset(Vec2 offset) {
  Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  float x = std::isfinite(offset.x) ? offset.x : 0;
  float y = std::isfinite(offset.y) ? offset.y : 0;
  container_->setPosition(std::clamp(x, lo.x, hi.x), std::clamp(y, lo.y, hi.y));
  refreshVisible();
  if (delegate_) delegate_->scrollViewDidScroll(this);
}

void TableView::reloadData() {
  // A reload asked for from inside refreshVisible is dropped, since it would empty live_ while
  // that loop is using it.
  if (refreshing_) return;
  for (auto& [idx, cell] : live_) {
    if (delegate_) delegate_->tableCellWillRecycle(this, cell.get());
    cell->reset();
    container_->removeChild(cell.get(), true);
    free_.push_back(cell);
  }
  live_.clear();
  // The touched cell has just been put aside, so the touch in progress must not report it later.
  touchedCell_ = nullptr;
  count_ = source_ ? source_->numberOfCellsInTableView(this) : 0;
  if (source_) {
    layoutPositions();
  } else {
    starts_.clear();
    sizes_.clear();
    contentSize_ = {};
  }
  Vec2 offset = getContentOffset();
  if (!loaded_) {
    // Start at the first cell.
    offset = direction_ == Direction::Horizontal ? Vec2{0, 0} : minContainerOffset();
    if (direction_ == Direction::Vertical && fillOrder_ == VerticalFillOrder::BottomUp)
      offset = maxContainerOffset();
    loaded_ = true;
  }
  Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  // The position is set directly rather than through setContentOffset, so a reload does not call
  // scrollViewDidScroll.
  container_->setPosition(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
  refreshVisible();
}

void TableView::recycle(unsigned idx) {
  auto it = live_.find(idx);
  if (it == live_.end()) return;
  // This reference keeps the cell alive once live_ lets go of it. The delegate is told before
  // reset, while the cell still knows its index.
  RefPtr<TableViewCell> cell = it->second;
  live_.erase(it);
  if (delegate_) delegate_->tableCellWillRecycle(this, cell.get());
  if (touchedCell_ == cell.get()) touchedCell_ = nullptr;
  cell->reset();
  container_->removeChild(cell.get(), true);
  free_.push_back(cell);
}

void TableView::refreshVisible() {
  if (!source_ || refreshing_) return;
  refreshing_ = true;
  Vec2 off = container_->getPosition();
  // The view in container space is the offset negated: a container at y -700 shows the strip that
  // starts at 700.
  Rect view(-off.x, -off.y, viewSize_.width, viewSize_.height);
  auto overlaps = [&](const Rect& r) {
    // The comparisons are strict, so a cell that only touches the edge is not wanted, nor is one
    // without area.
    return r.size.width > 0 && r.size.height > 0 && r.minX() < view.maxX() &&
           r.maxX() > view.minX() && r.minY() < view.maxY() && r.maxY() > view.minY();
  };
  std::set<unsigned> want;
  for (unsigned i = 0; i < count_; ++i)
    if (overlaps(cellRect(i))) want.insert(i);
  // Indexes are gathered first because recycle erases from live_, which would break a loop running
  // over it.
  std::vector<unsigned> gone;
  for (auto& [idx, cell] : live_)
    if (!want.count(idx)) gone.push_back(idx);
  // Recycling comes before asking for new cells, so the data source can dequeue those that have
  // just left.
  for (unsigned idx : gone) recycle(idx);
  for (unsigned idx : want) {
    if (live_.count(idx)) continue;
    RefPtr<TableViewCell> cell = source_->tableCellAtIndex(this, idx);
    // A null cell leaves the index empty, and it is asked for again on the next refresh.
    if (!cell) continue;
    // A data source that hands back a cell still showing elsewhere moves it here.
    for (auto it = live_.begin(); it != live_.end(); ++it)
      if (it->second == cell) {
        live_.erase(it);
        break;
      }
    // The source may return a cell still waiting in free_. Left there, it could be dequeued for a
    // second index while on show.
    std::erase(free_, cell);
    cell->setIdx(idx);
    cell->setAnchorPoint({0, 0});
    cell->setPosition(cellRect(idx).origin);
    if (cell->getParent() != container_.get()) {
      if (cell->getParent()) cell->removeFromParentAndCleanup(false);
      container_->addChild(cell);
    }
    live_[idx] = cell;
  }
  refreshing_ = false;
}

RefPtr<TableViewCell> TableView::dequeueCell() {
  if (free_.empty()) return nullptr;
  // The cell put aside longest ago goes out first.
  RefPtr<TableViewCell> cell = free_.front();
  free_.pop_front();
  return cell;
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
  auto it = live_.find(idx);
  return it == live_.end() ? nullptr : it->second.get();
}

void TableView::updateCellAtIndex(unsigned idx) {
  if (!source_ || idx >= count_ || !live_.count(idx)) return;
  // With the old cell gone, refreshVisible finds this index missing and asks for it again, while
  // the other live cells stay.
  recycle(idx);
  refreshVisible();
}

bool TableView::insideView(Vec2 world) const {
  Vec2 p = convertToNodeSpace(world);
  return Rect(0, 0, viewSize_.width, viewSize_.height).contains(p);
}

TableViewCell* TableView::cellAtWorldPoint(Vec2 world) const {
  // A cell at the edge can reach outside the view, and its hidden part must not count as hit.
  if (!insideView(world)) return nullptr;
  Vec2 p = container_->convertToNodeSpace(world);
  for (auto& [idx, cell] : live_)
    if (cellRect(idx).contains(p)) return cell.get();
  return nullptr;
}

bool TableView::touchBegan(const Touch& t) {
  if (!touchEnabled_ || !isVisibleInTree() || !insideView(t.location)) return false;
  dragging_ = false;
  touchStart_ = lastPoint_ = t.location;
  touchedCell_ = cellAtWorldPoint(t.location);
  if (touchedCell_ && delegate_) delegate_->tableCellHighlight(this, touchedCell_);
  return true;
}

void TableView::touchMoved(const Touch& t) {
  // Only movement along the table's direction counts. lastPoint_ is still the starting point here,
  // so the first drag step covers the whole distance moved so far.
  if (!dragging_ && std::fabs(along(t.location - touchStart_)) > kDragThreshold) {
    dragging_ = true;
    if (touchedCell_ && delegate_) delegate_->tableCellUnhighlight(this, touchedCell_);
    touchedCell_ = nullptr;
  }
  if (!dragging_) return;
  Vec2 d = t.location - lastPoint_;
  lastPoint_ = t.location;
  Vec2 off = getContentOffset();
  if (direction_ == Direction::Horizontal)
    off.x += d.x;
  else
    off.y += d.y;
  setContentOffset(off);
}

void TableView::touchEnded(const Touch& t, bool cancelled) {
  // The delegate calls below may release the last outside reference to the table.
  RefPtr<TableView> keep(this);
  TableViewCell* cell = touchedCell_;
  touchedCell_ = nullptr;
  bool wasDrag = dragging_;
  dragging_ = false;
  if (!cell) return;
  if (delegate_) delegate_->tableCellUnhighlight(this, cell);
  if (!cancelled && !wasDrag && cellAtWorldPoint(t.location) == cell && delegate_)
    delegate_->tableCellTouched(this, cell);
}

void TableView::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  if (!isVisible()) return;
  Affine world = nodeToParentTransform().then(parentWorld);
  r.beginStencil(false);
  r.drawRect(world, Rect(0, 0, viewSize_.width, viewSize_.height), {255, 255, 255, 255});
  r.beginClippedContent();
  // Node::visit is given the parent's transform, not the table's own, which is used only to place
  // the clipping rectangle.
  Node::visit(r, parentWorld, parentOpacity);
  r.endStencil();
}

}  // namespace eng

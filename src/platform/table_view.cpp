/*
 * Shows a long list of rows with cells only for those in view. ReloadData asks the data source for
 * the row count and heights and turns them into running tops; scroll requests end in
 * SetScrollOffset, which clamps the offset and calls Layout. Layout compares the tops with the
 * viewport, recycles cells that left, fetches missing ones from the source and places them all.
 * Nothing is laid out until the first successful ReloadData, which Update retries while no source
 * is usable.
 */
#include "platform/table_view.hpp"

#include <algorithm>

#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

void TableView::SetDataSource(TableViewDataSource* source) {
  source_ = source;
  sourceLife_.reset();
  sourceIsObject_ = false;
  // A component as data source is followed by its handle, so a removed one is never called.
  if (auto* object = dynamic_cast<Object*>(source)) {
    sourceLife_ = object->weak_from_this();
    sourceIsObject_ = true;
  }
}

TableViewDataSource* TableView::DataSource() const {
  if (!source_) return nullptr;
  // The flag is needed because a plain source leaves sourceLife_ empty, which would otherwise look
  // like a removed component.
  if (sourceIsObject_) {
    auto life = sourceLife_.lock();
    if (!life || !life->Alive()) return nullptr;
  }
  return source_;
}

float TableView::ViewportHeight() const {
  if (viewportHeight > 0.0f) return viewportHeight;
  // size.y is used only when both anchors coincide. For a stretched rect the result is 0, which
  // Layout takes as no limit.
  if (auto* rect = gameObject().GetComponent<UiRect>(); rect && rect->anchorMin == rect->anchorMax)
    return rect->size.y;
  return 0.0f;
}

float TableView::RowWidth() const {
  if (rowWidth > 0.0f) return rowWidth;
  if (auto* rect = gameObject().GetComponent<UiRect>(); rect && rect->anchorMin == rect->anchorMax)
    return rect->size.x;
  return 0.0f;  // keep each cell's own width
}

SceneObject& TableView::Content() {
  if (SceneObject* c = content.Get()) return *c;
  SceneObject* c = GetScene().CreateObject("Content", &gameObject());
  auto* rect = c->AddComponent<UiRect>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->offset = {0.0f, 0.0f};
  rect->size = {0.0f, 0.0f};
  content = c;
  return *c;
}

void TableView::Start() { Content(); }

void TableView::Update() {
  if (!loaded_) ReloadData();
}

void TableView::Recycle(SceneObject* cell) {
  if (!cell) return;
  cell->SetActive(false);
  reusable_.emplace_back(cell);
}

SceneObject* TableView::DequeueReusableCell() {
  // The cell queued last comes out first; references whose object is gone are dropped on the way.
  while (!reusable_.empty()) {
    SceneObject* cell = reusable_.back().Get();
    reusable_.pop_back();
    if (cell) {
      cell->SetActive(true);
      return cell;
    }
  }
  return nullptr;
}

void TableView::ReloadData() {
  TableViewDataSource* source = DataSource();
  if (!source) return;
  for (auto& v : visible_) Recycle(v.cell.Get());
  visible_.clear();
  const int rows = std::max(0, source->NumberOfRowsInTableView(*this));
  // Running sums: heights 40, 0 and 60 give tops 0, 40, 41 and 101, the 0 counting as 1.
  rowTops_.assign(1, 0.0f);
  rowTops_.reserve(static_cast<size_t>(rows) + 1);
  for (int r = 0; r < rows; ++r)
    rowTops_.push_back(rowTops_.back() + std::max(1.0f, source->HeightForRowInTableView(*this, r)));
  // Must be set before scrolling: until then ScrollToRow only stores the row and SetScrollOffset
  // skips Layout.
  loaded_ = true;
  if (pendingRow_)
    ScrollToRow(*pendingRow_);
  else
    SetScrollOffset(scrollOffset_);
}

void TableView::ScrollToRow(int row) {
  if (!loaded_) {
    pendingRow_ = row;
    return;
  }
  pendingRow_.reset();
  const int rows = RowCount();
  if (rows == 0) return SetScrollOffset(0.0f);
  const auto r = static_cast<size_t>(std::clamp(row, 0, rows - 1));
  // With 10 rows of 40 and a viewport of 100, row 5 spans 200 to 240, so its middle 220 gives
  // offset 170. Row 0 gives -30, which is clamped to 0.
  const float middle = 0.5f * (rowTops_[r] + rowTops_[r + 1]);
  SetScrollOffset(middle - 0.5f * ViewportHeight());
}

void TableView::SetScrollOffset(float pixels) {
  pendingRow_.reset();  // the latest request wins
  const float viewport = ViewportHeight();
  const float maxOffset = viewport > 0.0f ? std::max(0.0f, ContentHeight() - viewport) : 0.0f;
  scrollOffset_ = std::clamp(pixels, 0.0f, maxOffset);
  if (loaded_) Layout();
}

std::vector<int> TableView::VisibleRows() const {
  std::vector<int> rows;
  for (auto& v : visible_) rows.push_back(v.row);
  return rows;
}

SceneObject* TableView::CellForRow(int row) const {
  for (auto& v : visible_)
    if (v.row == row) return v.cell.Get();
  return nullptr;
}

void TableView::Layout() {
  const int rows = RowCount();
  const float viewport = ViewportHeight();
  // Without a viewport height every row counts as visible.
  const float top = scrollOffset_;
  const float bottom = viewport > 0.0f ? scrollOffset_ + viewport : ContentHeight();
  // A row that only touches an edge is out: at offset 40, a row from 0 to 40 is not visible.
  auto isVisible = [&](int r) {
    return rowTops_[static_cast<size_t>(r)] < bottom && rowTops_[static_cast<size_t>(r) + 1] > top;
  };

  // Rows that scrolled out hand their cells back first, so the new rows can reuse them.
  std::vector<VisibleCell> kept;
  for (auto& v : visible_) {
    if (v.cell && v.row < rows && isVisible(v.row))
      kept.push_back(v);
    else
      Recycle(v.cell.Get());
  }
  visible_ = std::move(kept);

  TableViewDataSource* source = DataSource();
  SceneObject& parent = Content();
  const float width = RowWidth();
  for (int r = 0; r < rows; ++r) {
    if (!isVisible(r)) continue;
    auto it =
        std::find_if(visible_.begin(), visible_.end(), [r](const VisibleCell& v) { return v.row == r; });
    SceneObject* cell = it != visible_.end() ? it->cell.Get() : nullptr;
    if (!cell) {
      // Without a source the kept cells are still moved, but no new ones appear.
      if (!source) continue;
      cell = source->CellForRowInTableView(*this, r);
      if (!cell) continue;
      // A source may hand out a cell it took from the queue without our knowing: drop it there.
      std::erase_if(reusable_, [cell](const Ref<SceneObject>& c) { return c.Get() == cell || !c; });
      cell->SetParent(&parent, false);
      cell->SetActive(true);
      visible_.push_back({r, cell});
    }
    auto* rect = cell->GetComponent<UiRect>();
    if (!rect) rect = cell->AddComponent<UiRect>();
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {0.0f, 0.0f};
    rect->pivot = {0.0f, 0.0f};
    // Rewritten for kept cells too, which is what moves them on a scroll: top 200 at offset 170
    // lands at 30.
    rect->offset = {0.0f, rowTops_[static_cast<size_t>(r)] - scrollOffset_};
    if (width > 0.0f) rect->size.x = width;
    rect->size.y = rowTops_[static_cast<size_t>(r) + 1] - rowTops_[static_cast<size_t>(r)];
  }
  // New cells were appended at the end, so scrolling up would leave them out of order for
  // VisibleRows.
  std::sort(visible_.begin(), visible_.end(),
            [](const VisibleCell& a, const VisibleCell& b) { return a.row < b.row; });
}

}  // namespace gr

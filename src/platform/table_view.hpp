// TableView: a vertically scrolling table of rows whose cells come from a data source.
//
// Cells are ordinary widget objects (a UiRect and labels) parented under the table's content
// object. The table lays each visible cell out in its UiRect: anchored and pivoted at the
// content's top-left corner, offset down by the row's top minus the scroll offset, sized to the
// row width and the row's height (reference pixels). The renderer clips them to the viewport.
// A cell whose row scrolls out is deactivated and offered back through DequeueReusableCell().
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;
class TableView;

/// What a table asks for its rows. A data source that is also a component is forgotten when it
/// is removed; any other must outlive the table.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int NumberOfRowsInTableView(TableView& table) = 0;
  /// Row height in reference pixels (values below 1 count as 1).
  virtual float HeightForRowInTableView(TableView& table, int row) = 0;
  /// The cell to show `row`: a reused cell from table.DequeueReusableCell() or a new one;
  /// nullptr leaves the row empty.
  virtual SceneObject* CellForRowInTableView(TableView& table, int row) = 0;
};

class TableView : public Component {
 public:
  /// Parent of the cells; created below the table's object at Start when not wired.
  Ref<SceneObject> content;
  /// Height of the visible area in reference pixels; 0 takes the UiRect's height of this object.
  float viewportHeight = 0.0f;
  /// Width given to the cells; 0 takes the UiRect's width of this object.
  float rowWidth = 0.0f;

  void SetDataSource(TableViewDataSource* source);
  TableViewDataSource* DataSource() const;

  /// Forgets every row, asks the data source again and lays out the visible cells.
  void ReloadData();
  bool Loaded() const { return loaded_; }
  /// A cell that scrolled out (made active again), or nullptr when none waits.
  SceneObject* DequeueReusableCell();

  /// Pixels scrolled from the top, kept within [0, ContentHeight() - viewport].
  float ScrollOffset() const { return scrollOffset_; }
  void SetScrollOffset(float pixels);
  void ScrollBy(float pixels) { SetScrollOffset(scrollOffset_ + pixels); }
  /// Scrolls so that `row` stands in the middle of the viewport, as far as the content allows
  /// (a row out of range goes to the nearest end). Before the table has loaded it is remembered
  /// and done when the rows are known.
  void ScrollToRow(int row);
  float ContentHeight() const { return rowTops_.empty() ? 0.0f : rowTops_.back(); }
  float ViewportHeight() const;
  int RowCount() const { return static_cast<int>(rowTops_.empty() ? 0 : rowTops_.size() - 1); }
  /// The cell showing `row`, or nullptr when the row is not visible.
  SceneObject* CellForRow(int row) const;
  /// Visible rows, first to last.
  std::vector<int> VisibleRows() const;

  void Start() override;
  /// Fills the table on its first frame while active (and once a data source is set).
  void Update() override;

 private:
  struct VisibleCell {
    int row;
    Ref<SceneObject> cell;
  };
  SceneObject& Content();
  float RowWidth() const;
  void Layout();
  void Recycle(SceneObject* cell);

  TableViewDataSource* source_ = nullptr;
  std::weak_ptr<const Object> sourceLife_;
  bool sourceIsObject_ = false;
  bool loaded_ = false;
  float scrollOffset_ = 0.0f;
  std::optional<int> pendingRow_;  // a ScrollToRow asked for before the rows were known
  std::vector<float> rowTops_;     // rowTops_[i] is the top of row i; the last entry is the total height
  std::vector<VisibleCell> visible_;
  std::vector<Ref<SceneObject>> reusable_;
};

}  // namespace gr

// SimpleTableViewController: the results table's data source; one row per car, each a copy of
// the row template with a VisibleCounterCell.
#pragma once

#include <cstdint>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"
#include "platform/table_view.hpp"

namespace gr {

class SimpleTableViewController : public Component, public TableViewDataSource {
 public:
  /// Rows of the table; the race set-up sets it to the number of racers.
  int32_t m_numRows = 0;
  /// The table this source feeds.
  Ref<TableView> m_tableView;
  /// A row: an object with a UiRect (its height is the row height) and a VisibleCounterCell.
  Template m_cellTemplate;

  /// Registers itself as the data source of its table.
  void Start() override;

  int NumberOfRowsInTableView(TableView& table) override;
  /// The height of the row template's UiRect (40 pixels when it has none).
  float HeightForRowInTableView(TableView& table, int row) override;
  /// A reused cell or a new copy of the row template, filled for `row`.
  SceneObject* CellForRowInTableView(TableView& table, int row) override;

 private:
  /// A new copy of the row template, named "VisibleCounterCellInstance_<n>".
  SceneObject* MakeCell();

  int cellsMade = 0;
  float rowHeight = -1.0f;     // measured from the first copy
  Ref<SceneObject> spareCell;  // the copy measured before any row asked for it
};

}  // namespace gr

/*
 * Feeds a table view with rows copied from one template. Start registers the object with its
 * table, which can then ask for the row count, a row height and cells. The height and cell methods
 * share rowHeight and spareCell: the copy made to measure the height is kept and later handed out
 * as a row.
 */
#include "race/simple_table_view_controller.hpp"

#include <fmt/format.h>

#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr {

namespace {
constexpr float kDefaultRowHeight = 40.0f;
}

void SimpleTableViewController::Start() {
  if (TableView* table = m_tableView.Get()) table->SetDataSource(this);
}

int SimpleTableViewController::NumberOfRowsInTableView(TableView&) { return m_numRows; }

SceneObject* SimpleTableViewController::MakeCell() {
  SceneObject* cell = GetScene().Instantiate(m_cellTemplate, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (!cell) return nullptr;
  cell->SetName(fmt::format("VisibleCounterCellInstance_{0}", ++cellsMade));
  return cell;
}

float SimpleTableViewController::HeightForRowInTableView(TableView&, int) {
  // A negative height means not measured yet. If no copy can be made it stays negative, so the
  // next call tries again.
  if (rowHeight < 0.0f) {
    // The template is a builder, so its height is read off its first copy, which then serves a row.
    SceneObject* cell = MakeCell();
    if (!cell) return kDefaultRowHeight;
    auto* rect = cell->GetComponent<UiRect>();
    rowHeight = rect ? rect->size.y : kDefaultRowHeight;
    cell->SetActive(false);
    spareCell = cell;
  }
  return rowHeight;
}

SceneObject* SimpleTableViewController::CellForRowInTableView(TableView& table, int row) {
  SceneObject* cell = table.DequeueReusableCell();
  // The spare is taken only when the table has nothing to reuse, and its reference is dropped so
  // that it cannot serve two rows.
  if (!cell && (cell = spareCell.Get())) spareCell.Reset();
  if (!cell) cell = MakeCell();
  if (!cell) return nullptr;
  if (auto* counter = cell->GetComponent<VisibleCounterCell>()) counter->SetRowNumber(row);
  return cell;
}

}  // namespace gr

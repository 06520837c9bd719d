// The scrolling table widget and the results table's data source and cells.
#include <fmt/format.h>

#include <algorithm>

#include "race_fixture.hpp"

namespace gr::test {
namespace {

// Rows of 30 px; every cell it makes is counted, and each names the row it last showed.
struct FakeSource : Component, TableViewDataSource {
  int rows = 10;
  int made = 0;
  int asked = 0;
  int NumberOfRowsInTableView(TableView&) override { return rows; }
  float HeightForRowInTableView(TableView&, int) override { return 30.0f; }
  SceneObject* CellForRowInTableView(TableView& table, int row) override {
    ++asked;
    SceneObject* cell = table.DequeueReusableCell();
    if (!cell) {
      cell = GetScene().CreateObject("Cell");
      cell->AddComponent<TextLabel>();
      ++made;
    }
    cell->GetComponent<TextLabel>()->text = std::to_string(row);
    return cell;
  }
};

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("S", [this](Scene& s) {
      panel = s.CreateObject("Panel");
      panel->SetActive(false);
      SceneObject* o = s.CreateObject("Table", panel);
      o->AddComponent<UiRect>()->size = {300.0f, 100.0f};
      table = o->AddComponent<TableView>();
      source = s.CreateObject("Source")->AddComponent<FakeSource>();
      table->SetDataSource(source);
    });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int r : table->VisibleRows()) {
      SceneObject* cell = table->CellForRow(r);
      EXPECT_TRUE(cell->ActiveSelf());
      EXPECT_EQ(cell->Parent(), table->content.Get());
      auto* rect = cell->GetComponent<UiRect>();
      EXPECT_EQ(rect->offset.y, 30.0f * static_cast<float>(r) - table->ScrollOffset());
      EXPECT_EQ(rect->size, Vec2(300.0f, 30.0f));
      out.push_back(cell->GetComponent<TextLabel>()->text);
    }
    return out;
  }
  Engine engine{TestOptions()};
  SceneObject* panel = nullptr;
  TableView* table = nullptr;
  FakeSource* source = nullptr;
};

TEST_F(TableViewTest, FillsWhenFirstShownAndReusesCells) {
  engine.RunFrames(5);
  EXPECT_FALSE(table->Loaded());
  EXPECT_EQ(source->asked, 0);
  panel->SetActive(true);
  engine.Frame(1.0 / 60.0);
  ASSERT_TRUE(table->Loaded());
  EXPECT_EQ(table->ContentHeight(), 300.0f);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0", "1", "2", "3"}));  // 100 px show rows 0 to 3
  EXPECT_EQ(source->made, 4);

  table->SetScrollOffset(45.0f);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(source->made, 4);       // row 4 took row 0's cell
  table->SetScrollOffset(1000.0f);  // clamped to the last page
  EXPECT_EQ(table->ScrollOffset(), 200.0f);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"6", "7", "8", "9"}));  // row 6 shows its last 10 px
  EXPECT_EQ(source->made, 4);

  const int asked = source->asked;
  engine.RunFrames(3);  // filled once, not every frame
  EXPECT_EQ(source->asked, asked);

  source->rows = 2;
  table->ReloadData();
  EXPECT_EQ(table->ScrollOffset(), 0.0f);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(source->made, 4);
}

TEST_F(TableViewTest, RemovedSourceIsNotCalled) {
  source->gameObject().Destroy();
  panel->SetActive(true);
  engine.RunFrames(2);
  EXPECT_FALSE(table->Loaded());
  EXPECT_EQ(table->DataSource(), nullptr);
}

TEST_F(TableViewTest, ScrollToRowCentresTheRowAsFarAsTheContentAllows) {
  panel->SetActive(true);
  engine.Frame(1.0 / 60.0);
  // Ten rows of 30 px in 100 px: a row's middle goes to the viewport's middle, clamped to the ends.
  const std::pair<int, float> cases[] = {{5, 115.0f}, {0, 0.0f},    {1, 0.0f},
                                         {9, 200.0f}, {99, 200.0f}, {-3, 0.0f}};
  for (const auto& [row, offset] : cases) {
    table->ScrollToRow(row);
    EXPECT_EQ(table->ScrollOffset(), offset) << row;
    const int shown = std::clamp(row, 0, 9);
    const auto rows = table->VisibleRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), shown), rows.end()) << row;
    Shown();  // every visible cell laid out at its row
  }
}

TEST_F(TableViewTest, ScrollToRowBeforeTheRowsAreKnownIsDoneWhenTheyAre) {
  table->ScrollToRow(5);
  EXPECT_EQ(table->ScrollOffset(), 0.0f);
  panel->SetActive(true);
  engine.Frame(1.0 / 60.0);
  ASSERT_TRUE(table->Loaded());
  EXPECT_EQ(table->ScrollOffset(), 115.0f);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "4", "5", "6", "7"}));

  // An offset set later wins over a row still waiting for the rows.
  SceneObject* other = engine.CurrentScene()->CreateObject("OtherTable", panel);
  other->AddComponent<UiRect>()->size = {300.0f, 100.0f};
  TableView* fresh = other->AddComponent<TableView>();
  fresh->SetDataSource(source);
  fresh->ScrollToRow(9);
  fresh->SetScrollOffset(0.0f);
  fresh->ReloadData();
  EXPECT_EQ(fresh->ScrollOffset(), 0.0f);
}

class ResultsTable : public RaceFixture {};

TEST_F(ResultsTable, CellsAreCopiesOfTheRowTemplate) {
  RaceManager::RacersCount = 2;
  StartRace();
  RaceManager::Results = std::vector<RaceManager::ResultEntry>{};
  for (int i = 0; i < 12; ++i)
    RaceManager::Results->emplace_back("N" + std::to_string(i), std::chrono::seconds(60 + i));
  auto* source = t.viewController->GetComponent<SimpleTableViewController>();
  source->m_numRows = 12;
  t.raceResults->SetActive(true);
  engine.Frame(engine.Options().fixedStep);
  auto* table = t.table->GetComponent<TableView>();
  ASSERT_TRUE(table->Loaded());
  EXPECT_EQ(table->RowCount(), 12);
  EXPECT_EQ(table->ContentHeight(), 12 * 40.0f);  // the template's height
  ASSERT_EQ(table->VisibleRows().size(), 10u);    // 400 px of 40 px rows
  for (int r = 0; r < 10; ++r) {
    SceneObject* cell = table->CellForRow(r);
    EXPECT_EQ(cell->Name(), "VisibleCounterCellInstance_" + std::to_string(r + 1));
    EXPECT_EQ(cell->GetComponent<VisibleCounterCell>()->m_rowNumberText->text,
              fmt::format("{}. N{}", r + 1, r));
    EXPECT_EQ(cell->GetComponent<VisibleCounterCell>()->m_visibleCountText->text,
              fmt::format("01:{:02}.000", r));
  }
  table->ScrollBy(80.0f);
  EXPECT_EQ(table->CellForRow(11)->GetComponent<VisibleCounterCell>()->m_rowNumberText->text, "12. N11");
  for (SceneObject* o : engine.CurrentScene()->AllObjects())
    EXPECT_NE(o->Name(), "VisibleCounterCellInstance_11");  // scrolled rows reused cells

  // A row the results do not hold stays blank rather than reading past them.
  auto* cell = table->CellForRow(11)->GetComponent<VisibleCounterCell>();
  cell->SetRowNumber(12);
  EXPECT_EQ(cell->m_rowNumberText->text, "");
  EXPECT_EQ(cell->m_visibleCountText->text, "");
}

}  // namespace
}  // namespace gr::test

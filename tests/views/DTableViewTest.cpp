// The table view: rows from the controller, the selection both ways, cells bound to their rows and
// released with them, row heights, column widths and double clicks.

#include "views/controls/DTableView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "core/util/DDataController.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysListView.h"
#include "views/controls/DTableColumn.h"
#include "views/controls/DTableRowModel.h"
#include "views/controls/ShimCanvas.h"
#include "ControlTesting.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

// The VerticalScrollbar="0" matters to the height test, where such a table asks for room for its
// rows. The caret in {^Name} binds each label to the object of its own row, so a cell's text tells
// which object it was built for.
constexpr const char* kNameTable = R"(<TableView VerticalScrollbar="0"><Column Title="Name">
  <StaticText Text="{^Name}"/></Column></TableView>)";

// The name is stored under the key path "Name", which is where the {^Name} of kNameTable looks it
// up.
std::shared_ptr<DObject> Named(const std::string& name) {
  auto object = DCreate<DObject>();
  object->SetStringForKeyPath("Name", name);
  return object;
}

// A shown table over a controller of objects named by the letters.
class TableFixture {
 public:
  // Each letter of names becomes one object, so "abc" gives three rows. The controller is filled
  // and the frame set before content_ is assigned, so the table first meets its rows at their
  // final number and its own final width. The height is fixed at 150, which a test with many rows
  // relies on to overflow.
  explicit TableFixture(const std::string& text, const std::string& names = "abc", double width = 300.0) : table(text) {
    for (char name : names) controller->Add(Named(std::string(1, name)));
    table->frame_ = DRect(10, 10, width, 150);
    table->content_ = controller;
  }

  DSysListView* List() const { return table->Widget(); }
  int Rows() const { return List()->Rows()->rowCount(); }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    // selectedRows() reports a row only when its cells in all columns are selected, so a
    // half-selected row would be missing here.
    for (const QModelIndex& index : List()->selectionModel()->selectedRows()) rows.push_back(index.row());
    return rows;
  }
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list around it. It aims at the middle of column 0, and the row must lie in the
    // visible part for the click to land on it.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers,
                      List()->visualRect(List()->Rows()->index(row, 0)).center());
  }
  // The names of the controller's selected objects, in its order.
  std::string SelectedNames() const {
    std::string names;
    for (const auto& object : controller->selection()) names += object->AsStringForKeyPath("Name");
    return names;
  }
  // Hosts the list shows: old ones stay hidden until they are deleted.
  int VisibleHosts() const {
    int count = 0;
    // The viewport may have children of other kinds, which the cast turns into null. isVisible()
    // also needs the parents to be shown, so the count means something only for a shown table.
    for (QObject* child : List()->viewport()->children()) {
      auto* host = dynamic_cast<ShimCanvas*>(child);
      if (host && host->isVisible()) ++count;
    }
    return count;
  }
  // The texts the first column's cells show, row by row.
  std::vector<std::string> CellTexts() const {
    std::vector<std::string> texts;
    for (ShimCanvas* host : table->CellHosts()) {
      // Hosts of later columns and hosts without a cell are passed over, so the result holds the
      // texts of column 0 alone.
      if (host->ColumnIndex() != 0 || !host->CellView()) continue;
      // Only direct children of the cell are searched. That is enough because the column's content
      // is wrapped in one outer View, which makes the label a child of it. A column without a
      // DStaticText gives an empty list.
      for (const auto& view : host->CellView()->ChildViews()) {
        if (auto label = DCast<DStaticText>(view)) texts.push_back(label->text_());
      }
    }
    return texts;
  }

  ShownControl<DTableView> table;
  std::shared_ptr<DDataController> controller = DCreate<DDataController>();
};

TEST(DTableViewTest, RowsFollowTheArrangedObjectsAndAddingClearsTheSelection) {
  TableFixture fixture(kNameTable);
  EXPECT_EQ(fixture.Rows(), 3);
  EXPECT_EQ(fixture.CellTexts(), (std::vector<std::string>{"a", "b", "c"}));
  // Selected through the controller and not by a click, so the assertion below also shows that the
  // selection travels from the controller to the list.
  fixture.controller->AddToSelection(fixture.controller->ArrangedObjectByIndex(1));
  ASSERT_EQ(fixture.SelectedRows(), std::vector<int>{1});
  fixture.controller->Add(Named("d"));
  EXPECT_EQ(fixture.Rows(), 4);
  EXPECT_TRUE(fixture.SelectedRows().empty());
  EXPECT_EQ(fixture.controller->selectionCount(), 0);
  EXPECT_EQ(fixture.CellTexts(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Checks that the refresh left one visible host for each row. Had the three earlier hosts stayed
  // visible beside the four new ones, this would be 7.
  EXPECT_EQ(fixture.VisibleHosts(), 4);
  fixture.controller->Remove(fixture.controller->ArrangedObjectByIndex(0));
  EXPECT_EQ(fixture.Rows(), 3);
  EXPECT_EQ(fixture.CellTexts(), (std::vector<std::string>{"b", "c", "d"}));
  // A null controller is a valid content: the rows go away and the table stays usable.
  fixture.table->content_ = std::shared_ptr<DDataController>();
  EXPECT_EQ(fixture.Rows(), 0);
}

TEST(DTableViewTest, ClickingARowMakesItsObjectTheWholeSelection) {
  TableFixture fixture(kNameTable);
  // Object "a" is selected beforehand so that the click has something to replace. If a click only
  // added, the count below would be 2.
  fixture.controller->AddToSelection(fixture.controller->ArrangedObjectByIndex(0));
  fixture.ClickRow(2);
  ASSERT_EQ(fixture.controller->selectionCount(), 1);
  EXPECT_EQ(fixture.controller->SelectedObjectByIndex(0), fixture.controller->ArrangedObjectByIndex(2));
  EXPECT_EQ(fixture.SelectedRows(), std::vector<int>{2});
}

// Control-click adds or takes away a row, Shift-click selects the run from the last clicked row,
// Control+A every row; the controller keeps the order they were chosen in.
TEST(DTableViewTest, ControlShiftAndSelectAllChooseSeveralRowsInTheirOrder) {
  // Five rows leave unselected ones on both sides of the run, so a wrong start or end of the Shift
  // run shows in the names.
  TableFixture fixture(kNameTable, "abcde");
  fixture.ClickRow(3);
  EXPECT_EQ(fixture.SelectedNames(), "d");
  // "db" and not "bd": the controller appends the newly chosen object and does not sort by row.
  fixture.ClickRow(1, Qt::ControlModifier);
  EXPECT_EQ(fixture.SelectedNames(), "db");
  // The run starts at row 1, the last one clicked, and ends at row 4. Starting from row 3, the
  // first one clicked, would give only "de". The run replaces the earlier "db", so the names now
  // come in row order.
  fixture.ClickRow(4, Qt::ShiftModifier);
  EXPECT_EQ(fixture.SelectedNames(), "bcde");
  // Row 2 is already selected, so the Control-click takes "c" out and leaves the order of the
  // others as it was.
  fixture.ClickRow(2, Qt::ControlModifier);
  EXPECT_EQ(fixture.SelectedNames(), "bde");
  EXPECT_EQ(fixture.SelectedRows(), (std::vector<int>{1, 3, 4}));
  fixture.List()->setFocus();
  QTest::keyClick(fixture.List(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(fixture.SelectedNames(), "abcde");
  // A plain click chooses its row alone again.
  fixture.ClickRow(0);
  EXPECT_EQ(fixture.SelectedNames(), "a");
  EXPECT_EQ(fixture.SelectedRows(), std::vector<int>{0});
}

TEST(DTableViewTest, TheControllersSelectionMovesTheRowAndClearingItClearsTheRow) {
  TableFixture fixture(kNameTable);
  auto& controller = *fixture.controller;
  // Of several selected objects the first shows.
  controller.selection.Set({controller.ArrangedObjectByIndex(2), controller.ArrangedObjectByIndex(0)});
  // "c" was put before "a" in the selection, so row 2 shows although row 0 stands higher in the
  // table.
  EXPECT_EQ(fixture.SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(controller.selectionCount(), 2);  // the echo of the list leaves it alone
  controller.ClearSelection();
  EXPECT_TRUE(fixture.SelectedRows().empty());
  // An object the rows do not show selects no row.
  controller.AddToSelection(Named("elsewhere"));
  EXPECT_TRUE(fixture.SelectedRows().empty());
}

TEST(DTableViewTest, ANewControllerTakesTheSelectedRowsPosition) {
  TableFixture fixture(kNameTable);
  // Row 2 is the position that has to survive the change of controller. The object "c" itself does
  // not exist in the next one.
  fixture.controller->AddToSelection(fixture.controller->ArrangedObjectByIndex(2));
  auto next = DCreate<DDataController>();
  for (const char* name : {"x", "y", "z", "w"}) next->Add(Named(name));
  fixture.table->content_ = next;
  ASSERT_EQ(next->selectionCount(), 1);
  // The position is carried over, not the object: row 2 now means "z", and the new controller's
  // selection is set to match.
  EXPECT_EQ(next->SelectedObjectByIndex(0), next->ArrangedObjectByIndex(2));
  EXPECT_EQ(fixture.SelectedRows(), std::vector<int>{2});
  // The old controller is no longer heard.
  fixture.controller->Add(Named("late"));
  EXPECT_EQ(fixture.Rows(), 4);
  // With no object at the position nothing is selected.
  auto shorter = DCreate<DDataController>();
  shorter->Add(Named("only"));
  fixture.table->content_ = shorter;
  // Row 2 was still selected, but the shorter controller has only index 0. The selection is
  // dropped, not moved to the nearest row.
  EXPECT_EQ(shorter->selectionCount(), 0);
  EXPECT_TRUE(fixture.SelectedRows().empty());
}

TEST(DTableViewTest, WithoutAVerticalScrollBarTheMinimumHeightHoldsEveryRow) {
  TableFixture fixture(kNameTable, "abcd");
  // Four rows ask for 100, so a row takes 25, and the fifth below raises the minimum to 125
  // without a new layout being requested by the test.
  EXPECT_EQ(fixture.table->calculatedMinSize_().height, 100.0);
  fixture.controller->Add(Named("e"));
  EXPECT_EQ(fixture.table->calculatedMinSize_().height, 125.0);
  TableFixture headed(R"(<TableView VerticalScrollbar="0" HasHeaders="1"><Column><View/></Column></TableView>)", "ab");
  // Two rows take 50 and the header adds 20.
  EXPECT_EQ(headed.table->calculatedMinSize_().height, 70.0);
  TableFixture scrolling(R"(<TableView><Column><View/></Column></TableView>)", "abcd");
  // With its scroll bar left on, the table can be shorter than its rows, so it asks for no height
  // of its own.
  EXPECT_EQ(scrolling.table->calculatedMinSize_().height, 0.0);
}

TEST(DTableViewTest, RefreshedCellsAreReleasedAndUnboundAndNothingGrows) {
  TableFixture fixture(kNameTable);
  auto first = fixture.controller->ArrangedObjectByIndex(0);
  // Both counts are taken while the first cells are live and serve as the baseline. A cell that
  // stayed bound after being replaced would raise them with each refresh, though nothing on screen
  // would differ.
  const size_t nameObservers = first->ObserverCount("Name");
  const size_t rowHeightObservers = fixture.table->ObserverCount(DTableViewXp::kRowHeight);
  // A weak pointer lets the test see the moment the cell dies without keeping it alive.
  std::weak_ptr<DBaseView> oldCell = fixture.table->CellViews().front();
  for (int refresh = 0; refresh < 5; ++refresh) {
    auto reordered = fixture.controller->arrangedObjects();
    // Each round moves the first object to the end, so the order changes every time and the cells
    // must be refreshed. Five rounds over three objects equal two: a b c becomes b c a, then c a
    // b.
    std::rotate(reordered.begin(), reordered.begin() + 1, reordered.end());
    fixture.controller->arrangedObjects.Set(reordered);
  }
  EXPECT_EQ(fixture.CellTexts(), (std::vector<std::string>{"c", "a", "b"}));
  // Three cells, not the eighteen that the first build and five refreshes would leave if replaced
  // cells stayed listed.
  EXPECT_EQ(fixture.table->CellViews().size(), 3u);
  EXPECT_EQ(first->ObserverCount("Name"), nameObservers);
  EXPECT_EQ(fixture.table->ObserverCount(DTableViewXp::kRowHeight), rowHeightObservers);
  // A released cell no longer follows its old object, and goes with its host.
  ASSERT_FALSE(oldCell.expired());
  auto label = DCast<DStaticText>(oldCell.lock()->ChildViews().front());
  first->SetStringForKeyPath("Name", "renamed");
  // The old label keeps its last text while the new cell of the same object takes the new name.
  // That shows the binding was cut at release, before the old cell was destroyed.
  EXPECT_EQ(label->text_(), "a");
  EXPECT_EQ(fixture.CellTexts(), (std::vector<std::string>{"c", "renamed", "b"}));
  // The test's own reference to the label is given up before it checks that the old cell has gone.
  label.reset();
  // Qt holds deferred deletions until control returns to an event loop, and none runs here.
  // Sending those events by hand destroys the old hosts now, so the check below can be made.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(oldCell.expired());
}

class RowsController : public tavrel::test::StandInController {
 public:
  // Registered under the name "Rows", which is what the Content="{Rows}" of the window below
  // resolves to.
  DPropertyObjectT<DDataController> rows{this, "Rows"};
};

TEST(DTableViewTest, AttachingToAWindowBindsTheContentAndAttachesEveryCellOnce) {
  // Qt needs its application object before the first widget, and the view types must be known
  // before the window's XML is read. TableFixture is not used here because the table has to be
  // created inside a window.
  tavrel::test::QtApplication();
  DStandardViewTypes::Register();
  auto controller = DCreate<RowsController>();
  auto data = DCreate<DDataController>();
  for (const char* name : {"a", "b"}) data->Add(Named(name));
  // The data is in place before the window is attached, so the rows must come from the binding
  // made at attachment.
  controller->rows = data;
  auto window = tavrel::test::AttachedWindow(R"(<Window><TableView Name="table" Content="{Rows}"><Column>
    <StaticText Text="{^Name}"/></Column></TableView></Window>)",
                                             controller);
  auto table = DCast<DTableView>(window->FindViewByName("table"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Widget()->Rows()->rowCount(), 2);
  ASSERT_EQ(table->CellViews().size(), 2u);
  for (const auto& cell : table->CellViews()) EXPECT_EQ(cell->Window(), window);
  // Exactly one observer, the label of row 0. A cell attached twice would bind twice and give 2,
  // while its text would still look right.
  EXPECT_EQ(data->ArrangedObjectByIndex(0)->ObserverCount("Name"), 1u);
}

TEST(DTableViewTest, ATallCellRaisesEveryRowToItsHeight) {
  TableFixture fixture(R"(<TableView><Column><View MinHeight="30"/></Column><Column><View/></Column></TableView>)");
  // The second column has no minimum, so the height must come from the tallest cell, not from the
  // last column read.
  EXPECT_EQ(fixture.table->rowHeight_(), 30.0);
  for (int row = 0; row < fixture.Rows(); ++row) {
    EXPECT_EQ(fixture.List()->rowHeight(row), 30 + static_cast<int>(DTableView::kRowPadding));
  }
  // 12 is below the default row height, which acts as a floor: low cells do not shrink the rows.
  TableFixture plain(R"(<TableView><Column><View MinHeight="12"/></Column></TableView>)");
  EXPECT_EQ(plain.table->rowHeight_(), DTableViewXp::kDefaultRowHeight);
}

TEST(DTableViewTest, ColumnsWithoutACellViewAreLeftOutAndTheOthersNumbered) {
  ShownControl<DTableView> table(R"(<TableView><Column Title="none"/><Column><NoSuchView/></Column>
    <Column Title="first" Value="Name"><View/></Column><Column Title="second"><View/></Column></TableView>)");
  // Column "none" has no view at all, and the next one names a view type that does not exist. Both
  // are dropped before numbering, so "first" gets index 0 although it is third in the XML.
  ASSERT_EQ(table->Columns().size(), 2u);
  EXPECT_EQ(table->ColumnByIndex(0)->title_(), "first");
  EXPECT_EQ(table->ColumnByIndex(0)->index_(), 0);
  EXPECT_EQ(table->ColumnByIndex(1)->index_(), 1);
  EXPECT_EQ(table->ColumnByIndex(0)->AsStringForKeyPath("Value"), "Name");
  // The column keeps its content as XML text, wrapped in an outer View, from which a cell can be
  // made for each row. That is why the column itself has no child objects.
  EXPECT_EQ(table->ColumnByIndex(0)->cellTemplate_(), "<View><View/>\n</View>");
  EXPECT_TRUE(table->ColumnByIndex(0)->ChildObjects().empty());
  EXPECT_EQ(table->Widget()->Rows()->columnCount(), 2);
}

TEST(DTableViewTest, HeadersShowTheTitlesAndKeepTheAddedWidths) {
  TableFixture fixture(R"(<TableView HasHeaders="1"><Column Title="Kind"><View MinWidth="60"/></Column>
    <Column Title="Size" MinWidth="45"><View/></Column><Column Title="Tiny"><View/></Column></TableView>)",
                       "ab", 424);
  QHeaderView* header = fixture.List()->horizontalHeader();
  EXPECT_FALSE(header->isHidden());
  EXPECT_EQ(fixture.List()->Rows()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Size");
  // The three widths are the minimum of the cell's view, the column's own MinWidth, and 20 for a
  // column that names neither. They add up to 125 and are not stretched over the 412 units that
  // this frame leaves for columns.
  EXPECT_EQ(header->sectionSize(0), 60);
  EXPECT_EQ(header->sectionSize(1), 45);
  EXPECT_EQ(header->sectionSize(2), 20);
}

struct WidthCase {
  // Used as the test's name suffix, so it must be unique among the cases and made only of letters,
  // digits and underscores.
  const char* name;
  const char* columns;
  // Width of the table's frame. The columns share 12 less than this, so 424 leaves 412.
  double width;
  std::vector<int> widths;
};

class DTableColumnWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(DTableColumnWidthTest, TheColumnsShareTheFrameWidth) {
  const WidthCase& row = GetParam();
  // Two rows fit the frame's height, so no vertical scroll bar takes width away from the columns.
  TableFixture fixture(std::string("<TableView>") + row.columns + "</TableView>", "ab", row.width);
  std::vector<int> widths;
  for (int column = 0; column < fixture.List()->Rows()->columnCount(); ++column) {
    widths.push_back(fixture.List()->horizontalHeader()->sectionSize(column));
  }
  EXPECT_EQ(widths, row.widths);
}

// For 424 the columns share 412. Weights 1 and 3 give 103 and 309. Equal shares would be 206 each,
// but a maximum of 50 leaves 362 to the other column. A share of 103 under a minimum of 200
// becomes 200 and leaves 212. In the last case 100 units over three columns are 33.33 each: edges
// at 33, 67 and 100 give 33, 34 and 33, so no unit is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, DTableColumnWidthTest,
    testing::Values(WidthCase{"WeightsOneAndThree",
                              R"(<Column><View/></Column><Column Weight="3"><View/></Column>)",
                              424,
                              {103, 309}},
                    WidthCase{"FixedWidthInANarrowFrame",
                              R"(<Column Width="100"><View/></Column><Column><View/></Column>)",
                              424,
                              {100, 312}},
                    WidthCase{"FixedWidthInAWideFrame",
                              R"(<Column Width="100"><View/></Column><Column><View/></Column>)",
                              700,
                              {100, 588}},
                    WidthCase{"ShareBelowTheMinimum",
                              R"(<Column MinWidth="200"><View/></Column><Column Weight="3"><View/></Column>)",
                              424,
                              {200, 212}},
                    WidthCase{"ShareAboveTheMaximum",
                              R"(<Column MaxWidth="50"><View/></Column><Column><View/></Column>)",
                              424,
                              {50, 362}},
                    WidthCase{"WeightZeroKeepsItsMinimum",
                              R"(<Column Weight="0" MinWidth="30"><View/></Column><Column><View/></Column>)",
                              424,
                              {30, 382}},
                    WidthCase{"RemaindersAreCarried",
                              R"(<Column><View/></Column><Column><View/></Column><Column><View/></Column>)",
                              112,
                              {33, 34, 33}}),
    [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST(DTableViewTest, AShownVerticalScrollBarNarrowsTheColumnArea) {
  // More rows than the frame holds: the list shows its bar once its geometry settles.
  TableFixture fixture(R"(<TableView><Column><View/></Column></TableView>)", "abcdefghijklmnopqrst", 424);
  QScrollBar* bar = fixture.List()->verticalScrollBar();
  const auto narrowed = [&] {
    // Both conditions are needed, since the bar can be visible before the columns have been
    // resized to it. 412 is the frame's 424 less the inset of 12, and the single column takes all
    // that remains beside the bar.
    return bar->isVisibleTo(fixture.List()) && fixture.List()->horizontalHeader()->sectionSize(0) == 412 - bar->width();
  };
  EXPECT_TRUE(tavrel::test::WaitFor(narrowed));
  EXPECT_EQ(fixture.table->WidthOfColumnArea(), 424 - bar->width() - DTableViewXp::kColumnAreaInset);
}

TEST(DTableViewTest, BorderOffThenOnRestoresTheListsOwnFrame) {
  ShownControl<DTableView> table("<TableView/>");
  // Remembered from the fresh widget instead of written as a constant, because the test is about
  // getting back whatever frame the list started with.
  const QFrame::Shape shape = table->Widget()->frameShape();
  table->border_ = false;
  EXPECT_EQ(table->Widget()->frameShape(), QFrame::NoFrame);
  table->border_ = true;
  EXPECT_EQ(table->Widget()->frameShape(), shape);
}

TEST(DTableViewTest, ADoubleClickPerformsTheCommandWithTheTableAsSender) {
  tavrel::test::CommandRecorder recorder("cmd_open_row");
  TableFixture fixture(R"(<TableView DoubleClickCommand="cmd_open_row"><Column><View/></Column></TableView>)");
  TableFixture silent(R"(<TableView><Column><View/></Column></TableView>)");
  // Pointers are listed so that the fixtures themselves are not copied.
  for (const TableFixture* each : {&fixture, &silent}) {
    const QPoint point = each->List()->visualRect(each->List()->Rows()->index(1, 0)).center();
    // A single click goes first on both tables. As only one command is recorded in the end, it
    // also shows that a single click does not perform it.
    QTest::mouseClick(each->List()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(each->List()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // The one entry belongs to the table with a DoubleClickCommand. The silent table got the same
  // clicks and added none.
  ASSERT_EQ(recorder.senders.size(), 1u);
  EXPECT_EQ(recorder.senders.front(), fixture.table.Control());
}

}  // namespace

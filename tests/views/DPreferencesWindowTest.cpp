// The preferences window: the list of panel names, the one panel shown, and "SelectedPanel" from
// the list and from outside.

#include "views/window/DPreferencesWindow.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DPreferencesController.h"
#include "app/resources/DAppResources.h"
#include "core/xml/DXml.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysListView.h"
#include "views/controls/DTableRowModel.h"
#include "views/controls/DTableView.h"
#include "views/controls/ShimCanvas.h"
#include "views/view/DStandardViewTypes.h"
#include "QtApplication.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;

constexpr const char* kThreePanels = R"(<PreferencesWindow Title="Settings"><View>
  <View Name="General"><StaticText Text="General settings"/></View>
  <View Name="Playback"/>
  <View Name="Advanced"/>
</View></PreferencesWindow>)";

class DPreferencesWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    DStandardViewTypes::Register();
  }
  void TearDown() override {
    if (auto application = DAppIfCreated()) application->RemoveWindowController(controller_);
  }

  std::shared_ptr<DPreferencesWindow> Window(const std::string& text) {
    auto window = DCreate<DPreferencesWindow>();
    window->Deserialize(DXml::Create(text)->ChildByIndex(0));
    controller_->SetWindow(window);
    return window;
  }
  // Shown, and laid out far enough for the rows to be clicked.
  std::shared_ptr<DPreferencesWindow> ShownWindow(const std::string& text) {
    auto window = Window(text);
    window->Show(true);
    EXPECT_TRUE(tavrel::test::WaitFor([&] { return List(*window)->viewport()->height() > 50; }));
    return window;
  }

  static DSysListView* List(const DPreferencesWindow& window) { return window.PanelList()->Widget(); }
  static std::vector<int> HighlightedRows(const DPreferencesWindow& window) {
    std::vector<int> rows;
    for (const QModelIndex& index : List(window)->selectionModel()->selectedRows()) rows.push_back(index.row());
    return rows;
  }
  static std::vector<bool> Visibility(const DPreferencesWindow& window) {
    std::vector<bool> shown;
    for (const auto& panel : window.Panels()) shown.push_back(panel->visible_());
    return shown;
  }
  static std::shared_ptr<DStaticText> FirstLabel(const std::shared_ptr<DBaseView>& view) {
    if (auto label = DCast<DStaticText>(view)) return label;
    for (const auto& child : view->ChildViews()) {
      if (auto label = FirstLabel(child)) return label;
    }
    return nullptr;
  }
  // The names the list's cells show, row by row.
  static std::vector<std::string> Names(const DPreferencesWindow& window) {
    std::vector<std::string> names;
    for (ShimCanvas* host : window.PanelList()->CellHosts()) {
      if (auto label = host->CellView() ? FirstLabel(host->CellView()) : nullptr) names.push_back(label->text_());
    }
    return names;
  }
  static void ClickRow(const DPreferencesWindow& window, int row) {
    DSysListView* list = List(window);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->Rows()->index(row, 0)).center());
  }

  std::shared_ptr<tavrel::test::StandInController> controller_ = DCreate<tavrel::test::StandInController>();
};

TEST_F(DPreferencesWindowTest, TheFirstShowListsThePanelsAndShowsTheFirst) {
  auto window = ShownWindow(kThreePanels);
  ASSERT_EQ(window->Panels().size(), 3u);
  EXPECT_EQ(List(*window)->Rows()->rowCount(), 3);
  EXPECT_EQ(Names(*window), (std::vector<std::string>{"General", "Playback", "Advanced"}));
  EXPECT_EQ(HighlightedRows(*window), std::vector<int>{0});
  EXPECT_EQ(Visibility(*window), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(window->selectedPanel_(), 0);
  // The panel area holds them in reverse order; only the visible one takes room.
  auto area = window->FindViewByName(DPreferencesWindow::kPanelAreaName);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->ChildViews(),
            (std::vector<std::shared_ptr<DBaseView>>{window->Panels()[2], window->Panels()[1], window->Panels()[0]}));
  EXPECT_GT(window->Panels()[0]->frame_().size.width, 0.0);
  window->Hide();
  window->Show(true);
  EXPECT_EQ(List(*window)->Rows()->rowCount(), 3);
}

TEST_F(DPreferencesWindowTest, ChoosingANameShowsItsPanelOnly) {
  auto window = ShownWindow(kThreePanels);
  ClickRow(*window, 2);
  EXPECT_EQ(Visibility(*window), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(window->selectedPanel_(), 2);
  EXPECT_EQ(HighlightedRows(*window), std::vector<int>{2});
  window->Hide();
  window->Show(true);
  EXPECT_EQ(window->selectedPanel_(), 2);
  EXPECT_EQ(HighlightedRows(*window), std::vector<int>{2});
}

TEST_F(DPreferencesWindowTest, SelectedPanelFromOutsideShowsThePanelAndMovesTheRow) {
  auto window = ShownWindow(kThreePanels);
  window->selectedPanel_ = 1;
  EXPECT_EQ(Visibility(*window), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(HighlightedRows(*window), std::vector<int>{1});
  window->selectedPanel_ = 3;  // out of range: nothing changes
  EXPECT_EQ(Visibility(*window), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(HighlightedRows(*window), std::vector<int>{1});

  auto early = Window(kThreePanels);
  early->selectedPanel_ = 2;
  early->Show(true);
  EXPECT_EQ(Visibility(*early), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(HighlightedRows(*early), std::vector<int>{2});
  EXPECT_EQ(early->selectedPanel_(), 2);
}

TEST_F(DPreferencesWindowTest, PanelsThatMakeNoViewAreLeftOut) {
  auto window = ShownWindow(R"(<PreferencesWindow><View><View Name="One"/><NoSuchPanel Name="Two"/>
    <View Name="Three"/></View></PreferencesWindow>)");
  EXPECT_EQ(Names(*window), (std::vector<std::string>{"One", "Three"}));
  auto empty = Window("<PreferencesWindow><View/></PreferencesWindow>");
  empty->Show(true);
  ASSERT_NE(empty->PanelList(), nullptr);
  EXPECT_EQ(List(*empty)->Rows()->rowCount(), 0);
}

TEST_F(DPreferencesWindowTest, ThePreferencesControllerBuildsThisWindowFromTheResources) {
  DStandardViewTypes::Install();
  DAppRes()->AddViewTemplates(DXml::Create(std::string("<gui>") + kThreePanels + "</gui>"));
  auto preferences = DCreate<DPreferencesController>();
  preferences->LoadWindow();
  auto window = DCast<DPreferencesWindow>(preferences->Window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title_(), "Settings");
  EXPECT_EQ(window->Panels().size(), 3u);
  if (auto application = DAppIfCreated()) application->RemoveWindowController(preferences);
}

}  // namespace

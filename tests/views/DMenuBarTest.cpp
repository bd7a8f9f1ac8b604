// Menu bars read from "MenuBar" elements, validated through the application and attached to windows.

#include "views/menu/DMenuBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "core/xml/DXml.h"
#include "views/menu/DMenuItem.h"
#include "MenuTestSupport.h"

namespace {

using namespace Zell;

std::shared_ptr<DMenuBar> BarFrom(const std::string& text) {
  auto bar = DCreate<DMenuBar>();
  EXPECT_TRUE(bar->Deserialize(DXml::Create(text)->ChildByIndex(0)));
  return bar;
}

constexpr const char* kBar = R"(<MenuBar Name="Main">
    <MenuItem Title="File" Command="cmd_top">
      <MenuItem Title="Open" Command="cmd_open"/>
      <MenuItem Title="Export"><MenuItem Title="Movie" Command="cmd_export"/></MenuItem>
    </MenuItem>
    <Separator/>
    <MenuItem Title="Edit"><MenuItem Title="Export too" Command="cmd_export"/><MenuItem Title="Nobody" Command="cmd_none"/></MenuItem>
  </MenuBar>)";

TEST(DMenuBarTest, TheMenusAreTheMenuItemChildrenInOrder) {
  tavrel::test::QtApplication();
  auto bar = BarFrom(kBar);
  EXPECT_EQ(bar->name_(), "Main");
  ASSERT_EQ(bar->Menus().size(), 2u);
  EXPECT_EQ(bar->Menus()[0]->title_(), "File");
  EXPECT_EQ(bar->Menus()[1]->title_(), "Edit");
  // Depth first in menu order; the menus' own commands are not compared.
  EXPECT_EQ(bar->FindMenuItemByCommand("cmd_export")->title_(), "Movie");
  EXPECT_EQ(bar->FindMenuItemByCommand("cmd_top"), nullptr);
  EXPECT_EQ(bar->FindMenuItemByCommand("cmd_missing"), nullptr);
}

TEST(DMenuBarTest, OpeningAMenuValidatesItsEntriesThroughTheResponderChain) {
  tavrel::test::ActiveWindow active;
  active.controller->Answer("cmd_export");
  auto bar = BarFrom(kBar);
  bar->AttachToWindow(active.window);
  ASSERT_TRUE(active.Show());
  auto edit = bar->Menus()[1];
  edit->Menu()->popup(QPoint(0, 0));
  EXPECT_TRUE(edit->MenuItems()[0]->enabled_());
  EXPECT_FALSE(edit->MenuItems()[1]->enabled_());  // registered nowhere
  EXPECT_FALSE(edit->MenuItems()[1]->PlatformMenuItem()->isEnabled());
  edit->Menu()->hide();
  active.controller->enabled = false;
  edit->Menu()->popup(QPoint(0, 0));
  EXPECT_FALSE(edit->MenuItems()[0]->enabled_());
  edit->Menu()->hide();
}

TEST(DMenuBarTest, AMenuAddedAfterAttachingIsAttachedAtOnce) {
  tavrel::test::ActiveWindow active;
  active.controller->Answer("cmd_late");
  auto bar =
      BarFrom(R"(<MenuBar><MenuItem Title="File"><MenuItem Title="Open" Command="cmd_open"/></MenuItem></MenuBar>)");
  EXPECT_EQ(bar->Menus()[0]->MenuItems()[0]->GetCommand(), nullptr);  // not attached yet
  bar->AttachToWindow(active.window);
  EXPECT_EQ(bar->GetWindow(), active.window);
  EXPECT_NE(bar->Menus()[0]->MenuItems()[0]->GetCommand(), nullptr);
  auto late = DCreate<DMenuItem>();
  late->title_ = "Late";
  late->AddMenuItemWithTitle("Do", "cmd_late");
  bar->AddMenu(late);
  ASSERT_EQ(bar->Menus().size(), 2u);
  auto entry = late->MenuItems()[0];
  ASSERT_NE(entry->GetCommand(), nullptr);
  EXPECT_TRUE(static_cast<bool>(entry->Handler()));
  ASSERT_TRUE(active.Show());
  entry->PlatformMenuItem()->trigger();
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_late"});
}

}  // namespace

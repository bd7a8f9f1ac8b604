// The drop-down menu of an action button: read from the template, attached with the button's window,
// opened by a press of either mouse button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "core/xml/DObjectFactory.h"
#include "views/controls/DButton.h"
#include "views/controls/DSysButton.h"
#include "views/menu/DMenuItem.h"
#include "views/view/DStandardViewTypes.h"
#include "MenuTestSupport.h"

namespace {

using namespace Zell;

constexpr const char* kWindow = R"(<Window DefaultSize="200,100"><WidgetPanel>
    <Button Name="Gear" Style="Action" Frame="10,10,60,24" Title="Gear">
      <ActionMenu>
        <MenuItem Title="Reveal" Command="cmd_reveal"/><MenuItem Title="---"/>
        <MenuItem Title="Copy" Command="cmd_copy"/><MenuItem Title="Plain"/>
      </ActionMenu>
    </Button>
    <Button Name="Push" Frame="80,10,60,24" Title="Push" Command="cmd_push">
      <ActionMenu><MenuItem Title="Never" Command="cmd_reveal"/></ActionMenu>
    </Button>
  </WidgetPanel></Window>)";

class DButtonActionMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    DStandardViewTypes::Install();
    DObjectFactory::RegisterStandardTypes();
  }
};

TEST_F(DButtonActionMenuTest, APressOpensTheMenuOfTheAttachedEntriesAndShowsTheButtonPressed) {
  tavrel::test::ActiveWindow active(kWindow);
  active.controller->Answer("cmd_reveal");
  active.controller->Answer("cmd_push");
  auto gear = DCast<DButton>(active.window->FindViewByName("Gear"));
  ASSERT_NE(gear, nullptr);
  auto menu = DCast<DMenuItem>(gear->actionMenu_());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->MenuItems().size(), 4u);
  EXPECT_TRUE(static_cast<bool>(menu->MenuItems()[0]->Handler()));
  ASSERT_TRUE(active.Show());
  EXPECT_EQ(menu->Window(), active.window);  // attached with the button

  int clicks = 0;
  gear->AddObserver(active.controller, DButtonXp::kClick, [&] { ++clicks; });
  QTest::mousePress(gear->Widget(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->actions().size(), 2);  // the entries with a command, one level deep
  EXPECT_EQ(popup->actions()[0]->text(), "Reveal");
  EXPECT_TRUE(popup->actions()[0]->isEnabled());
  EXPECT_FALSE(popup->actions()[1]->isEnabled());  // nobody answers "cmd_copy"
  EXPECT_TRUE(gear->Widget()->IsMouseCaptured());
  popup->actions()[0]->trigger();
  popup->hide();
  EXPECT_FALSE(gear->Widget()->IsMouseCaptured());
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_reveal"});
  EXPECT_EQ(clicks, 0);  // the press opened the menu in place of a click

  // A push button with a menu is a plain button.
  auto push = DCast<DButton>(active.window->FindViewByName("Push"));
  QTest::mouseClick(push->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(active.controller->performed, (std::vector<std::string>{"cmd_reveal", "cmd_push"}));
}

}  // namespace

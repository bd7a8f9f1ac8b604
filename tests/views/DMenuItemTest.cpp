// Menu items on QMenu and QAction: trees from XML, states, key gestures, attaching to a window and
// validation before a submenu shows.

#include "views/menu/DMenuItem.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "app/command/DCommand.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"
#include "views/menu/KeyGesture.h"
#include "MenuTestSupport.h"
#include "QtApplication.h"

namespace {

using namespace Zell;

std::shared_ptr<DMenuItem> MenuFrom(const std::string& text) {
  auto item = DCreate<DMenuItem>();
  item->Deserialize(DXml::Create(text)->ChildByIndex(0));
  return item;
}

QStringList Texts(QMenu* menu) {
  QStringList texts;
  for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
  return texts;
}

// Counts the window's actions that carry the key sequence.
int ShortcutsFor(QWidget* window, const QKeySequence& sequence) {
  int count = 0;
  for (QAction* action : window->actions()) count += action->shortcut() == sequence ? 1 : 0;
  return count;
}

class DMenuItemTest : public testing::Test {
 protected:
  void SetUp() override { tavrel::test::QtApplication(); }
};

TEST_F(DMenuItemTest, ANewItemIsAnEnabledUncheckedEmptyEntry) {
  auto item = DCreate<DMenuItem>();
  EXPECT_TRUE(item->enabled_());
  EXPECT_EQ(item->state_(), 0);
  EXPECT_EQ(item->title_(), "");
  EXPECT_EQ(item->command_(), "");
  ASSERT_NE(item->PlatformMenuItem(), nullptr);
  EXPECT_TRUE(item->PlatformMenuItem()->isEnabled());
  EXPECT_FALSE(item->PlatformMenuItem()->isChecked());
  EXPECT_FALSE(item->IsSeparator());
  EXPECT_EQ(item->Menu(), nullptr);
}

TEST_F(DMenuItemTest, AnXmlTreeGivesAMenuInOrderWithSeparatorsAndCheckMarks) {
  auto menu = MenuFrom(R"(<MenuItem Title="File">
      <MenuItem Title="Open" Command="cmd_open" Tooltip="Opens a file"/>
      <MenuItem Title="---"/>
      <Other Title="not an entry"/>
      <MenuItem Title="Loop &amp; Repeat" State="2"/>
      <MenuItem Title="Recent"><MenuItem Title="a.mov"/></MenuItem>
    </MenuItem>)");
  ASSERT_EQ(menu->MenuItems().size(), 4u);
  QMenu* qmenu = menu->Menu();
  ASSERT_NE(qmenu, nullptr);
  EXPECT_EQ(menu->PlatformMenuItem()->menu(), qmenu);
  EXPECT_EQ(Texts(qmenu), (QStringList{"Open", "---", "Loop && Repeat", "Recent"}));
  EXPECT_TRUE(menu->MenuItems()[1]->IsSeparator());
  QAction* loop = qmenu->actions()[2];
  EXPECT_TRUE(loop->isCheckable());
  EXPECT_TRUE(loop->isChecked());
  EXPECT_EQ(qmenu->actions()[0]->toolTip(), "Opens a file");
  EXPECT_EQ(menu->MenuItems()[3]->ParentItem(), menu);
  EXPECT_EQ(Texts(menu->MenuItems()[3]->Menu()), QStringList{"a.mov"});
  menu->MenuItems()[2]->state_ = 0;
  EXPECT_FALSE(loop->isChecked());
}

TEST_F(DMenuItemTest, ASeparatorStaysOneAndASubmenuIgnoresDisabling) {
  auto item = DCreate<DMenuItem>();
  item->title_ = "---";
  EXPECT_TRUE(item->IsSeparator());
  item->title_ = "Back again";
  EXPECT_TRUE(item->IsSeparator());
  EXPECT_TRUE(item->PlatformMenuItem()->isSeparator());

  auto leaf = DCreate<DMenuItem>();
  leaf->enabled_ = false;
  EXPECT_FALSE(leaf->PlatformMenuItem()->isEnabled());
  auto submenu = DCreate<DMenuItem>();
  submenu->AddMenuItemWithTitle("Entry", "");
  submenu->enabled_ = false;
  EXPECT_TRUE(submenu->PlatformMenuItem()->isEnabled());
}

TEST_F(DMenuItemTest, BuiltEntriesAndClearingThem) {
  auto menu = DCreate<DMenuItem>();
  int validations = 0;
  menu->SetActionHandler([&](std::shared_ptr<DMenuItem>, DMenuItemXp::Action) { ++validations; });
  auto entry = DCast<DMenuItem>(menu->AddMenuItemWithTitle("Plain", ""));
  menu->AddSeparator();
  ASSERT_EQ(menu->MenuItems().size(), 2u);
  EXPECT_EQ(entry->command_(), "");
  EXPECT_EQ(menu->MenuItems()[1]->title_(), "---");
  EXPECT_TRUE(menu->MenuItems()[1]->IsSeparator());
  EXPECT_TRUE(static_cast<bool>(entry->Handler()));  // handed down on adding
  menu->ClearMenuItems();
  EXPECT_TRUE(menu->MenuItems().empty());
  EXPECT_TRUE(menu->Menu()->actions().isEmpty());
  EXPECT_EQ(entry->ParentItem(), nullptr);
  EXPECT_FALSE(static_cast<bool>(entry->Handler()));
  EXPECT_EQ(validations, 0);
}

TEST_F(DMenuItemTest, ShowingASubmenuValidatesEachEntryThatIsNoSeparatorOnce) {
  auto menu = MenuFrom(R"(<MenuItem Title="Edit">
      <MenuItem Title="Cut" Command="cmd_cut"/><MenuItem Title="---"/><MenuItem Title="Paste" Command="cmd_paste"/>
    </MenuItem>)");
  menu->Menu()->popup(QPoint(10, 10));  // no handler yet: nothing is validated, nothing breaks
  menu->Menu()->hide();
  std::vector<std::string> validated;
  menu->SetActionHandler([&](std::shared_ptr<DMenuItem> item, DMenuItemXp::Action action) {
    if (action == DMenuItemXp::Validate) validated.push_back(item->title_());
  });
  menu->Menu()->popup(QPoint(10, 10));
  EXPECT_EQ(validated, (std::vector<std::string>{"Cut", "Paste"}));
  menu->Menu()->hide();
}

struct GestureCase {
  const char* name;
  const char* text;
  const char* sequence;  // "" for an unreadable text
};

class KeyGestureTest : public testing::TestWithParam<GestureCase> {};

TEST_P(KeyGestureTest, ReadsTheGestureTextsOfTheResources) {
  std::string error;
  const QKeySequence sequence = KeyGesture::FromText(GetParam().text, error);
  EXPECT_EQ(sequence, QKeySequence::fromString(GetParam().sequence, QKeySequence::PortableText));
  EXPECT_EQ(error.empty(), std::string(GetParam().sequence).size() > 0) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyGestureTest,
    testing::Values(GestureCase{"ControlLetter", "Control+O", "Ctrl+O"},
                    GestureCase{"CtrlShiftComma", "Ctrl+Shift+OemComma", "Ctrl+Shift+,"},
                    GestureCase{"FunctionKey", "F11", "F11"}, GestureCase{"DigitKey", "Ctrl+D1", "Ctrl+1"},
                    GestureCase{"PlusKey", "Ctrl++", "Ctrl++"}, GestureCase{"WindowsKey", "Windows+Left", "Meta+Left"},
                    GestureCase{"Spaces", " Alt + Return ", "Alt+Return"}, GestureCase{"UnknownKey", "Ctrl+Bogus", ""},
                    GestureCase{"UnknownModifier", "Hyper+O", ""}, GestureCase{"NoKey", "Ctrl+", ""},
                    GestureCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

TEST_F(DMenuItemTest, AnAttachedItemPerformsItsCommandFromTheMenuAndItsKeys) {
  tavrel::test::ActiveWindow active;
  active.controller->Answer("cmd_open");
  auto menu =
      MenuFrom(R"(<MenuItem Title="File"><MenuItem Title="Open" Command="cmd_open" Keys="Control+O"/></MenuItem>)");
  menu->AttachToWindow(active.window);
  auto open = menu->MenuItems()[0];
  ASSERT_NE(open->GetCommand(), nullptr);
  EXPECT_EQ(open->PlatformMenuItem()->text(), "Open\t" + QKeySequence("Ctrl+O").toString(QKeySequence::NativeText));
  ASSERT_TRUE(active.Show());
  // Attaching again keeps one shortcut: two equal ones would both be dead.
  menu->AttachToWindow(active.window);
  EXPECT_EQ(ShortcutsFor(active.window->GetPlatformWindow(), QKeySequence("Ctrl+O")), 1);
  active.Type(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_open"});
  open->PlatformMenuItem()->trigger();
  EXPECT_EQ(active.controller->performed.size(), 2u);
  // The enable test is asked when the keys arrive, whatever the entry showed last.
  open->enabled_ = false;
  active.Type(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(active.controller->performed.size(), 3u);
  active.controller->enabled = false;
  active.Type(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(active.controller->performed.size(), 3u);
}

TEST_F(DMenuItemTest, AnUnreadableGestureIsLoggedAndTheItemWorksWithoutIt) {
  tavrel::test::ActiveWindow active;
  active.controller->Answer("cmd_bogus");
  auto item = MenuFrom(R"(<MenuItem Title="Bogus" Command="cmd_bogus" Keys="Ctrl+Bogus"/>)");
  tavrel::test::LogCapture log;
  item->AttachToWindow(active.window);
  EXPECT_TRUE(log.Contains("DMenuItem::AttachToWindow : 'Bogus' is not a key (key:Ctrl+Bogus)\n")) << log.Text();
  ASSERT_NE(item->GetCommand(), nullptr);
  EXPECT_EQ(item->PlatformMenuItem()->text(), "Bogus");
  ASSERT_TRUE(active.Show());
  item->PlatformMenuItem()->trigger();
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_bogus"});
}

TEST_F(DMenuItemTest, EntriesAddedToAnAttachedMenuAreAttachedAtOnce) {
  tavrel::test::ActiveWindow active;
  auto menu = MenuFrom(R"(<MenuItem Title="View"/>)");
  menu->AttachToWindow(active.window);
  auto late = DCast<DMenuItem>(menu->AddMenuItemWithTitle("Late", "cmd_late"));
  EXPECT_EQ(late->Window(), active.window);
  EXPECT_NE(late->GetCommand(), nullptr);
  // Without a command or as a separator an entry gets no binding.
  auto plain = DCast<DMenuItem>(menu->AddMenuItemWithTitle("Plain", ""));
  EXPECT_EQ(plain->GetCommand(), nullptr);
}

TEST_F(DMenuItemTest, AContextMenuShowsTheAttachedEntriesWithCommandsOneLevelDeep) {
  tavrel::test::ActiveWindow active;
  active.controller->Answer("cmd_b");
  auto menu = MenuFrom(R"(<MenuItem>
      <MenuItem Title="A" Command="cmd_a"/><MenuItem Title="---"/><MenuItem Title="None"/>
      <MenuItem Title="B" Command="cmd_b"><MenuItem Title="Deep" Command="cmd_c"/></MenuItem>
    </MenuItem>)");
  std::unique_ptr<QMenu> before(menu->CreateContextMenu());
  EXPECT_TRUE(before->actions().isEmpty());  // nothing attached yet
  menu->AttachToWindow(active.window);
  ASSERT_TRUE(active.Show());
  std::unique_ptr<QMenu> context(menu->CreateContextMenu());
  EXPECT_EQ(Texts(context.get()), (QStringList{"A", "B"}));
  EXPECT_EQ(context->actions()[1]->menu(), nullptr);
  // Enabled as the responder chain answers when the menu is made.
  EXPECT_FALSE(context->actions()[0]->isEnabled());
  EXPECT_TRUE(context->actions()[1]->isEnabled());
  context->actions()[1]->trigger();
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_b"});
}

}  // namespace

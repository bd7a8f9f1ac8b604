// The pop-up menu button: items with separators and disabled entries, the selection by value and
// by object, the pull-down look that only sends commands, path levels, and the font-fixed height.

#include "views/controls/DPopup.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QStandardItemModel>

#include "views/controls/DSysPopup.h"
#include "views/fonts/DFont.h"
#include "views/menu/DMenuItem.h"
#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::CommandRecorder;
using tavrel::test::ShownControl;

constexpr const char* kThreeItems =
    R"(<Popup><Menu><MenuItem Title="A"/><MenuItem Title="---"/><MenuItem Title="B" Name="bee"/></Menu></Popup>)";

std::shared_ptr<DObject> Item(const std::string& title, const std::string& command = "") {
  auto item = DCreate<DMenuItem>();
  item->title_ = title;
  if (!command.empty()) item->command_ = command;
  return item;
}

bool RowEnabled(QComboBox* box, int row) {
  auto* model = qobject_cast<QStandardItemModel*>(box->model());
  return model && model->item(row) && model->item(row)->isEnabled();
}

TEST(DPopupTest, ValueSelectsTheItemPastTheSeparatorAtItsOwnIndex) {
  ShownControl<DPopup> popup(kThreeItems);
  ASSERT_NE(popup.Control(), nullptr);
  const auto items = popup->content_();
  ASSERT_EQ(items.size(), 3u);
  DSysPopup* box = popup->Widget();
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemData(1, Qt::AccessibleDescriptionRole).toString(), "separator");

  popup->value_ = std::string("B");
  EXPECT_EQ(popup->selectedObject_.Get(), items[2]);
  EXPECT_EQ(box->currentIndex(), 2);
  EXPECT_EQ(box->currentText(), "B");

  // A text no item has: nothing chosen, the text stays.
  popup->value_ = std::string("C");
  EXPECT_EQ(popup->selectedObject_.Get(), nullptr);
  EXPECT_EQ(popup->value_(), "C");
  EXPECT_EQ(box->currentIndex(), -1);
}

TEST(DPopupTest, ChoosingAnItemSetsTheObjectAndTheValueUnderTheValueKey) {
  struct Row {
    const char* name;
    const char* attributes;
    const char* value;
  };
  for (const Row& row : {Row{"title", "", "B"}, Row{"value tag", R"( ValueTag="Name")", "bee"}}) {
    std::string text = kThreeItems;
    text.insert(6, row.attributes);
    ShownControl<DPopup> popup(text);
    emit popup->Widget()->activated(2);
    EXPECT_EQ(popup->selectedObject_.Get(), popup->content_()[2]) << row.name;
    EXPECT_EQ(popup->value_(), row.value) << row.name;
  }
}

TEST(DPopupTest, NewContentKeepsTheChoiceByObjectOrByValue) {
  ShownControl<DPopup> byObject("<Popup/>");
  auto a = Item("A");
  auto b = Item("B");
  byObject->SetContent({a, b});
  byObject->selectedObject_ = b;
  byObject->SetContent({Item("X"), b});
  EXPECT_EQ(byObject->selectedObject_.Get(), b);
  EXPECT_EQ(byObject->Widget()->currentIndex(), 1);
  byObject->SetContent({Item("X")});  // the object is gone: the list shows no choice
  EXPECT_EQ(byObject->Widget()->currentIndex(), -1);

  ShownControl<DPopup> byValue(R"(<Popup ValueTag="Title"/>)");
  byValue->SetContent({Item("A"), Item("B")});
  byValue->value_ = std::string("B");
  auto newB = Item("B");
  byValue->SetContent({newB, Item("C")});
  EXPECT_EQ(byValue->selectedObject_.Get(), newB);
  EXPECT_EQ(byValue->Widget()->currentIndex(), 0);

  // A value that came before any item chooses once the items arrive.
  ShownControl<DPopup> early(R"(<Popup Value="B"/>)");
  auto lateB = Item("B");
  early->SetContent({Item("A"), lateB});
  EXPECT_EQ(early->selectedObject_.Get(), lateB);
}

TEST(DPopupTest, DisabledItemsAreGreyedRows) {
  ShownControl<DPopup> popup(
      R"(<Popup><Menu><MenuItem Title="On"/><MenuItem Title="Off" Enabled="false"/></Menu></Popup>)");
  EXPECT_TRUE(RowEnabled(popup->Widget(), 0));
  EXPECT_FALSE(RowEnabled(popup->Widget(), 1));
}

TEST(DPopupTest, PlainEntriesAreEnabledUnlessTheirEnabledIsFalse) {
  ShownControl<DPopup> popup("<Popup/>");
  auto plain = DCreate<DObject>();
  plain->SetStringForKeyPath("Title", "Plain");
  auto off = DCreate<DObject>();
  off->SetStringForKeyPath("Title", "Off");
  off->SetBoolForKeyPath("Enabled", false);
  auto on = DCreate<DObject>();
  on->SetStringForKeyPath("Title", "On");
  on->SetBoolForKeyPath("Enabled", true);
  popup->SetContent({plain, off, on});
  EXPECT_TRUE(RowEnabled(popup->Widget(), 0));
  EXPECT_FALSE(RowEnabled(popup->Widget(), 1));
  EXPECT_TRUE(RowEnabled(popup->Widget(), 2));
}

TEST(DPopupTest, PullDownShowsItsTitleAndOnlyPerformsCommands) {
  CommandRecorder recorder("cmd_test_pulldown");
  ShownControl<DPopup> popup(R"(<Popup Look="Down" Title="Actions"/>)");
  popup->SetContent({Item("Run", "cmd_test_pulldown"), Item("No command")});
  DSysPopup* box = popup->Widget();
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(box->currentText(), "Actions");
  EXPECT_TRUE(qobject_cast<QListView*>(box->view())->isRowHidden(0));
  EXPECT_FALSE(RowEnabled(box, 0));

  emit box->activated(1);
  ASSERT_EQ(recorder.senders.size(), 1u);
  EXPECT_EQ(recorder.senders[0], popup.Control());
  emit box->activated(2);  // no command: nothing at all
  emit box->activated(0);  // the title row
  EXPECT_EQ(recorder.senders.size(), 1u);
  EXPECT_EQ(popup->selectedObject_.Get(), nullptr);
  EXPECT_FALSE(popup->value_.Populated());
  EXPECT_EQ(box->currentText(), "Actions");
}

TEST(DPopupTest, ContentFromPathListsEachLevelUpToTheTop) {
  struct Row {
    const char* path;
    std::vector<std::string> titles;
    std::vector<std::string> paths;
  };
  for (const Row& row : {Row{"/a/b/c.mov", {"c.mov", "b", "a"}, {"/a/b/c.mov", "/a/b", "/a"}},
                         Row{"x/y", {"y", "x"}, {"x/y", "x"}}, Row{"/", {}, {}}, Row{"", {}, {}}}) {
    tavrel::test::QtApplication();
    auto popup = DCreate<DPopup>();
    popup->SetContentFromPath(row.path);
    std::vector<std::string> titles, paths;
    for (const auto& item : popup->content_()) {
      titles.push_back(item->AsStringForKeyPath("Title"));
      paths.push_back(item->AsStringForKeyPath("Filepath"));
    }
    EXPECT_EQ(titles, row.titles) << row.path;
    EXPECT_EQ(paths, row.paths) << row.path;
  }
}

TEST(DPopupTest, TheFontFixesTheHeight) {
  ShownControl<DPopup> popup(kThreeItems);
  auto font = DCreate<DFont>();
  font->InitAsControlFontWithSize(12.0, DFontStyle::Normal);
  popup->SetControlFont(font);
  EXPECT_EQ(popup->calculatedMinSize_().height, 20.0);
  EXPECT_EQ(popup->calculatedMaxSize_().height, 20.0);
  EXPECT_GT(popup->calculatedMinSize_().width, 0.0);
}

TEST(DPopupTest, AFlatLookIsAppliedAndTakenBack) {
  ShownControl<DPopup> popup(R"(<Popup Border="false"/>)");
  EXPECT_FALSE(popup->Widget()->hasFrame());
  EXPECT_EQ(popup->Widget()->palette().color(QPalette::Button).alpha(), 1);
  popup->border_ = true;
  EXPECT_TRUE(popup->Widget()->hasFrame());
}

TEST(DPopupTest, APopupThatCannotBeChosenFromShowsItsChoiceAndStaysShut) {
  ShownControl<DPopup> popup(
      R"(<Popup Enabled="false" Value="1:1"><Menu><MenuItem Title="4:3"/><MenuItem Title="1:1"/></Menu></Popup>)");
  EXPECT_FALSE(popup->Widget()->isEnabled());
  EXPECT_EQ(popup->Widget()->currentText(), "1:1");
  popup->enabled_ = true;
  EXPECT_TRUE(popup->Widget()->isEnabled());
}

}  // namespace

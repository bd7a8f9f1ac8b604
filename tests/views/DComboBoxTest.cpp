// The combo box: the raw text while editing and on Escape, commits on Return and focus loss,
// suggestions chosen from the open list, new suggestions that leave the value alone, and the
// placeholder over disagreeing objects.

#include "views/controls/DComboBox.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "core/util/DDataController.h"
#include "core/util/DFormatter.h"
#include "views/controls/DSysComboBox.h"
#include "views/fonts/DFont.h"
#include "views/menu/DMenuItem.h"
#include "ControlTesting.h"
#include "TextStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;
using Source = tavrel::test::CountingSource;

// The items keep the order of the titles, so a title's place in the list is also its row in the
// box, which the index checks below rely on.
DObjectVector Suggestions(std::initializer_list<const char*> titles) {
  DObjectVector items;
  for (const char* title : titles) {
    auto item = DCreate<DMenuItem>();
    item->title_ = std::string(title);
    items.push_back(item);
  }
  return items;
}

class DComboBoxTest : public testing::Test {
 protected:
  // The formatter goes into the shared registry under a name, because the tests refer to it by
  // that name in the Formatter attribute. It has to be registered before a combo box is loaded
  // from markup that uses it.
  void SetUp() override {
    tavrel::test::QtApplication();
    DFormatters()->Register("TestComboBrackets", [] { return DCreate<tavrel::test::BracketFormatter>(); });
  }

  // Builds a combo box whose Text is bound to the name of source_. The name is set before the
  // binding root, so the box starts from it, and the write counter is cleared after binding, so a
  // test counts just the writes that its own actions cause.
  std::unique_ptr<ShownControl<DComboBox>> Bound(const std::string& initial, const std::string& attributes = "") {
    source_->name = initial;
    auto combo = std::make_unique<ShownControl<DComboBox>>("<ComboBox Text=\"{^Name}\" " + attributes + "/>", 120.0);
    (*combo)->SetBindingRoot(source_);
    source_->writes = 0;
    return combo;
  }
  // The event is sent straight to the widget and handled before this returns, so the tests don't
  // depend on the window system granting real focus.
  static void Focus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &event);
  }

  std::shared_ptr<Source> source_ = DCreate<Source>();
};

// The bracket formatter makes the shown text differ from the stored one, "[clip]" against "clip",
// so the checks can tell which of the two the box holds at each step.
TEST_F(DComboBoxTest, EscapeRestoresTheRawTextAndReturnCommitsTheTyping) {
  auto combo = Bound("", R"(Formatter="TestComboBrackets")");
  source_->name = std::string("clip");
  DSysComboBox* box = (*combo)->Widget();
  EXPECT_EQ(box->currentText(), "[clip]");
  Focus(box, QEvent::FocusIn);
  EXPECT_TRUE((*combo)->userIsEditingText_());
  // Selecting everything first makes the typed keys replace the text; otherwise they would be
  // inserted into what is there.
  box->lineEdit()->selectAll();
  QTest::keyClicks(box, "typed");
  EXPECT_EQ(box->currentText(), "typed");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(box->currentText(), "clip");  // raw, not formatted
  EXPECT_EQ(source_->name(), "clip");

  // Return commits but doesn't end the editing. The source gets "other" while the editing flag
  // stays set, and leaving the box then clears the flag and shows the formatted value again.
  box->lineEdit()->selectAll();
  QTest::keyClicks(box, "[other]");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(source_->name(), "other");  // parsed by the formatter
  EXPECT_TRUE((*combo)->userIsEditingText_());
  Focus(box, QEvent::FocusOut);
  EXPECT_FALSE((*combo)->userIsEditingText_());
  EXPECT_EQ(box->currentText(), "[other]");
}

// With "KeystrokeUpdate" every keystroke is committed, parsed by the formatter, and the box keeps
// what was typed: the formatted value shows once the editing ends.
TEST_F(DComboBoxTest, KeystrokeCommitsLeaveTheTypingAsItIs) {
  auto combo = Bound("", R"(Formatter="TestComboBrackets" KeystrokeUpdate="true")");
  DSysComboBox* box = (*combo)->Widget();
  Focus(box, QEvent::FocusIn);
  box->lineEdit()->selectAll();
  // Each turn presses just the last letter of its prefix, so the expected text builds up from the
  // earlier keys: after "c", pressing "l" has to give "cl". Had the box been reformatted to "[c]"
  // after the first commit, the next comparison would fail.
  for (const QString typed : {"c", "cl", "cli", "clip"}) {
    QTest::keyClick(box, typed.back().toLatin1());
    EXPECT_EQ(box->currentText().toStdString(), typed.toStdString());
    EXPECT_EQ(source_->name(), typed.toStdString());
  }
  // The cursor stands behind the fourth letter, so the commits did not move it back while typing.
  EXPECT_EQ(box->lineEdit()->cursorPosition(), 4);
  Focus(box, QEvent::FocusOut);
  EXPECT_EQ(source_->name(), "clip");
  EXPECT_EQ(box->currentText().toStdString(), "[clip]");
}

TEST_F(DComboBoxTest, ChoosingASuggestionWritesTextAndNewSuggestionsLeaveItAlone) {
  auto combo = Bound("beta");
  DSysComboBox* box = (*combo)->Widget();
  (*combo)->content_.SetVector(Suggestions({"alpha", "beta", "gamma"}));
  // Loading picks the row that matches the value and writes nothing.
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(source_->name(), "beta");
  EXPECT_EQ(source_->writes, 0);

  Focus(box, QEvent::FocusIn);
  box->hidePopup();  // as the open list closes on a choice
  // Row 2 is "gamma". The signal is raised by hand in place of a mouse choice, after the list has
  // been closed.
  emit box->activated(2);
  EXPECT_EQ(source_->name(), "gamma");  // at once, even while editing
  EXPECT_EQ((*combo)->text_(), "gamma");
  EXPECT_TRUE((*combo)->userIsEditingText_());

  (*combo)->content_.SetVector(Suggestions({"one", "two"}));
  // "gamma" is not among the new suggestions, so no row is current, yet the text and the bound
  // value stay. The write count of 1 comes from the choice above, so replacing the list wrote
  // nothing.
  EXPECT_EQ((*combo)->text_(), "gamma");
  EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_EQ(box->currentText(), "gamma");
  EXPECT_EQ(source_->writes, 1);
}

TEST_F(DComboBoxTest, SuggestionsFromTheTemplateMenu) {
  ShownControl<DComboBox> combo(
      R"(<ComboBox Text="b"><Menu><MenuItem Title="a"/><MenuItem Title="b"/></Menu></ComboBox>)");
  ASSERT_EQ(combo->Widget()->count(), 2);
  EXPECT_EQ(combo->Widget()->itemText(1), "b");
  EXPECT_EQ(combo->text_(), "b");
}

// The two selected objects hold "1" and "2", so the box shows the placeholder. Return and focus
// loss without typing must not write that placeholder into both.
TEST_F(DComboBoxTest, LeavingNeverCommitsThePlaceholder) {
  auto data = DCreate<DDataController>();
  auto a = DCreate<Source>();
  a->name = std::string("1");
  auto b = DCreate<Source>();
  b->name = std::string("2");
  data->AddToSelection(a);
  data->AddToSelection(b);
  ShownControl<DComboBox> combo(R"(<ComboBox Text="{^Selection.Name}"/>)", 120.0);
  combo->SetBindingRoot(data);
  DSysComboBox* box = combo->Widget();
  EXPECT_EQ(box->currentText(), "Multiple Values");
  EXPECT_EQ(box->lineEdit()->palette().color(QPalette::Text), QColor(178, 178, 178));
  Focus(box, QEvent::FocusIn);
  QTest::keyClick(box, Qt::Key_Return);
  Focus(box, QEvent::FocusOut);
  EXPECT_EQ(a->name(), "1");
  EXPECT_EQ(b->name(), "2");
  // Real typing does count: the "7" replaces the placeholder and reaches both objects when the
  // focus leaves.
  box->lineEdit()->selectAll();
  QTest::keyClicks(box, "7");
  Focus(box, QEvent::FocusOut);
  EXPECT_EQ(a->name(), "7");
  EXPECT_EQ(b->name(), "7");
}

TEST_F(DComboBoxTest, VisibleRowsAndTheFontFixedHeight) {
  ShownControl<DComboBox> combo(R"(<ComboBox NumberOfVisibleItems="0"/>)");
  // A row count of zero is raised to one, so the open list can show at least one row.
  EXPECT_EQ(combo->Widget()->maxVisibleItems(), 1);
  auto font = DCreate<DFont>();
  font->InitAsControlFontWithSize(12.0, DFontStyle::Normal);
  combo->SetControlFont(font);
  EXPECT_EQ(combo->calculatedMinSize_().height, 22.0);
}

}  // namespace

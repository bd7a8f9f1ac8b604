// The text field: when it commits, what it refuses, corrections and parsing by its formatter, the
// placeholder over disagreeing objects, and keystroke updates that write back into it.

#include "views/controls/DTextField.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QTest>

#include <cctype>

#include "core/util/DDataController.h"
#include "core/util/DFormatter.h"
#include "views/controls/DSysTextField.h"
#include "ControlTesting.h"
#include "TextStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;
using TextFieldSource = tavrel::test::CountingSource;

// Refuses any digit while typing.
class NoDigitsFormatter : public DFormatter {
 public:
  bool IsValidString(std::string text) override {
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  }
};

// Refuses every change and corrects it into one it would refuse again.
class NeverSatisfiedFormatter : public DFormatter {
 public:
  bool IsValidStringChange(std::string newText, std::string, std::string& corrected) override {
    corrected = newText + "!";
    return false;
  }
};

class DTextFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    DFormatters()->Register("TestNoDigits", [] { return DCreate<NoDigitsFormatter>(); });
    DFormatters()->Register("TestBrackets", [] { return DCreate<tavrel::test::BracketFormatter>(); });
    DFormatters()->Register("TestNeverSatisfied", [] { return DCreate<NeverSatisfiedFormatter>(); });
  }

  // A field whose "Text" is bound to the source's "Name".
  std::unique_ptr<ShownControl<DTextField>> Bound(const std::string& attributes = "") {
    auto field = std::make_unique<ShownControl<DTextField>>("<TextField Text=\"{^Name}\" " + attributes + "/>", 120.0);
    (*field)->SetBindingRoot(source_);
    source_->writes = 0;  // the binding's own first write-back
    return field;
  }
  static void Focus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &event);
  }

  std::shared_ptr<TextFieldSource> source_ = DCreate<TextFieldSource>();
};

TEST_F(DTextFieldTest, EscapeThrowsTheEditAwayAndReturnCommitsIt) {
  auto field = Bound();
  DSysTextField* box = (*field)->Widget();
  QTest::keyClicks(box, "abc");
  EXPECT_EQ(box->text(), "abc");
  EXPECT_EQ((*field)->text_(), "");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ((*field)->text_(), "");
  EXPECT_EQ(source_->writes, 0);
  QTest::keyClicks(box, "abc");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ((*field)->text_(), "abc");
  EXPECT_EQ(source_->name(), "abc");
  EXPECT_EQ(source_->writes, 1);
  // Return again with nothing edited writes nothing.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(source_->writes, 1);
}

TEST_F(DTextFieldTest, FocusInAndOutWithoutAnEditWritesNothingEvenWhenFormatted) {
  source_->name = std::string("clip");
  source_->writes = 0;
  auto field = Bound(R"(Formatter="TestBrackets")");
  // The formatter applies from the next "Text": the source changes once more.
  source_->name = std::string("clip two");
  source_->writes = 0;
  DSysTextField* box = (*field)->Widget();
  EXPECT_EQ(box->text(), "[clip two]");
  Focus(box, QEvent::FocusIn);
  Focus(box, QEvent::FocusOut);
  EXPECT_EQ(source_->writes, 0);
  EXPECT_EQ(source_->name(), "clip two");
  // An edit is parsed by the formatter, which drops the brackets it shows.
  Focus(box, QEvent::FocusIn);
  box->selectAll();
  QTest::keyClicks(box, "[take]");
  Focus(box, QEvent::FocusOut);
  EXPECT_EQ(source_->name(), "take");
  EXPECT_EQ(box->text(), "[take]");
}

TEST_F(DTextFieldTest, TypedTextTheFormatterRefusesIsDropped) {
  auto field = Bound(R"(Formatter="TestNoDigits")");
  DSysTextField* box = (*field)->Widget();
  QTest::keyClicks(box, "a1b");
  EXPECT_EQ(box->text(), "ab");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(source_->name(), "ab");
}

TEST_F(DTextFieldTest, ThePlaceholderIsNeverCommittedAndTypingOverASelectionReplacesIt) {
  auto data = DCreate<DDataController>();
  auto a = DCreate<TextFieldSource>();
  a->name = std::string("1");
  auto b = DCreate<TextFieldSource>();
  b->name = std::string("2");
  data->AddToSelection(a);
  data->AddToSelection(b);
  ShownControl<DTextField> field(R"(<TextField Text="{^Selection.Name}" Formatter="PositiveWholeNumber"/>)", 120.0);
  field->SetBindingRoot(data);
  DSysTextField* box = field->Widget();
  EXPECT_EQ(box->text(), "Multiple Values");
  EXPECT_EQ(box->palette().color(QPalette::Text), QColor(178, 178, 178));
  Focus(box, QEvent::FocusIn);
  QTest::keyClick(box, Qt::Key_Return);
  Focus(box, QEvent::FocusOut);
  EXPECT_EQ(a->name(), "1");
  EXPECT_EQ(b->name(), "2");
  // A digit after the placeholder would not be a number; over the whole selection it is.
  box->end(false);
  QTest::keyClicks(box, "7");
  EXPECT_EQ(box->text(), "Multiple Values");
  box->selectAll();
  QTest::keyClicks(box, "7");
  EXPECT_EQ(box->text(), "7");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(a->name(), "7");
  EXPECT_EQ(b->name(), "7");
}

TEST_F(DTextFieldTest, ARefusedChangeCommitsTheFormattersCorrection) {
  auto field = Bound(R"(Formatter="FileName")");
  DSysTextField* box = (*field)->Widget();
  box->setText("cut:one");  // as a paste puts it in
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(source_->name(), "cut one");
  EXPECT_EQ(box->text(), "cut one");
}

TEST_F(DTextFieldTest, KeystrokeUpdatesCommitEachKeyOnceEvenWhenEveryCommitIsCorrected) {
  auto field = Bound(R"(KeystrokeUpdate="true" Formatter="TestNeverSatisfied")");
  DSysTextField* box = (*field)->Widget();
  QTest::keyClicks(box, "a");
  EXPECT_EQ(source_->name(), "a!");
  EXPECT_EQ(box->text(), "a!");
  QTest::keyClicks(box, "b");
  EXPECT_EQ(source_->name(), "a!b!");
  EXPECT_EQ(box->text(), "a!b!");
  // One commit per key: the corrected text put into the box is no edit of its own.
  EXPECT_EQ(source_->writes, 2);
}

TEST_F(DTextFieldTest, ATextWiderThanTheFieldIsItsToolTipAndTheFieldOneLineHigh) {
  ShownControl<DTextField> field(R"(<TextField Text="short" Placeholder="Title"/>)", 120.0);
  EXPECT_EQ(field->Widget()->placeholderText(), "Title");
  const double height = field->calculatedMinSize_().height;
  EXPECT_EQ(field->calculatedMaxSize_().height, height);
  EXPECT_TRUE(field->Widget()->toolTip().isEmpty());
  field->frame_ = DRect(0, 0, 20, height);
  field->text_ = std::string("a text far wider than twenty units");
  EXPECT_EQ(field->Widget()->toolTip(), "a text far wider than twenty units");
}

TEST_F(DTextFieldTest, AFieldThatCannotBeEditedReadsAsItsTextAndTakesNoTyping) {
  ShownControl<DTextField> field(R"(<TextField Text="720" Enabled="false"/>)", 120.0);
  EXPECT_FALSE(field->Widget()->isEnabled());
  EXPECT_FALSE(field->Widget()->hasFrame());
  EXPECT_EQ(field->Widget()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(field->Widget()->palette().color(QPalette::Disabled, QPalette::Base).alpha(), 0);
  QTest::keyClicks(field->Widget(), "5");
  EXPECT_EQ(field->text_(), "720");
  field->enabled_ = true;
  EXPECT_TRUE(field->Widget()->isEnabled());
  EXPECT_TRUE(field->Widget()->hasFrame());
  EXPECT_EQ(field->Widget()->cursor().shape(), Qt::IBeamCursor);
  field->enabled_ = false;
  EXPECT_FALSE(field->Widget()->hasFrame());
}

}  // namespace

// The time code field: its fixed sizes per control size, the round trip of the value between
// "TimeCode" and the entry widget (edits typed into the widget), its description and its size
// calculation.

#include "inspector/timecode/TimeCodeField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>

#include "core/object/DCreate.h"
#include "media/time/MoxTimeCode.h"
#include "mox/time/CTimeCode.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "views/QtApplication.h"
#include "views/fonts/DFont.h"
#include "views/fonts/DFontManager.h"

namespace {

using Quillmarsh::Mox::CTimeCode;
using Tavrel::TimeCodeField;

// The code comes in by value, so setting its frames changes a local copy. The argument supplies
// the kind (scale, duration, modulus, drop flag) and the result is a new object each time, which
// lets the tests tell objects apart by pointer.
std::shared_ptr<MoxTimeCode> TimeCode(CTimeCode code, int64_t frames) {
  code.FromFrames(frames);
  auto object = Zell::DCreate<MoxTimeCode>();
  object->SetTimeCode(code);
  return object;
}

// 29.97 frames per second, drop-frame.
CTimeCode DropFrame() { return CTimeCode(30000, 1001, 30, true); }

class TimeCodeFieldTest : public testing::Test {
 protected:
  // The observer counts changes of the field's time code from either side, whether a test assigns
  // it or the widget delivers an edit.
  void SetUp() override {
    field_->timeCode_.AddObserver(observer_, [this] { ++changes_; });
  }

  Tavrel::DSysTimeCodeEntryField& Entry() { return *field_->Widget(); }
  // Replaces the whole text and then sends one key press. sendEvent delivers synchronously, so the
  // outcome can be checked as soon as this returns. Return commits the text, Escape throws it
  // away.
  void Type(const QString& text, int key = Qt::Key_Return) {
    Entry().setText(text);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&Entry(), &press);
  }

  // Declared before the field because members are initialised in order and Qt needs its
  // application object before a widget is made.
  QApplication& application_ = tavrel::test::QtApplication();
  std::shared_ptr<TimeCodeField> field_ = Zell::DCreate<TimeCodeField>();
  std::shared_ptr<Zell::DObject> observer_ = Zell::DCreate<Zell::DObject>();
  int changes_ = 0;
};

TEST_F(TimeCodeFieldTest, EachControlSizeFixesTheWidgetAndItsFont) {
  struct Case {
    const char* size;
    int width, height;
    Zell::DControlSize font;
  };
  const Case cases[] = {
      {"Small", 80, 20, Zell::DControlSize::Small},
      {"Normal", 90, 22, Zell::DControlSize::Normal},
      {"Mini", 70, 18, Zell::DControlSize::Mini},
  };
  // The minimum width goes into the calculated size while the widget keeps its own fixed width:
  // for "Normal" the calculated minimum is 64 x 22, the widget 90 x 22.
  field_->minWidth_ = 64.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    field_->controlSize_ = std::string(c.size);
    EXPECT_EQ(Entry().minimumSize(), QSize(c.width, c.height));
    EXPECT_EQ(Entry().maximumSize(), QSize(c.width, c.height));
    EXPECT_EQ(field_->calculatedMinSize_(), Zell::DSize(64.0, c.height));
    EXPECT_EQ(field_->calculatedMaxSize_().height, c.height);
    const QFont font = Zell::DFonts()->ControlFont(c.font)->PlatformFont();
    EXPECT_EQ(Entry().font().family(), font.family());
    // A QFont reports -1 for the size unit it was not set with, so comparing both units covers a
    // font set in pixels or in points.
    EXPECT_EQ(Entry().font().pixelSize(), font.pixelSize());
    EXPECT_EQ(Entry().font().pointSizeF(), font.pointSizeF());
  }
  // Another name leaves the size as it was.
  field_->controlSize_ = std::string("Huge");
  // 70 x 18 is the "Mini" size, left by the last case of the loop, so this check depends on the
  // order of the cases.
  EXPECT_EQ(Entry().maximumSize(), QSize(70, 18));
}

TEST_F(TimeCodeFieldTest, ARepeatedSizeCalculationChangesNothing) {
  field_->controlSize_ = std::string("Small");
  // Clearing the stored result gives the next calculation something to change, hence true. The
  // second run finds equal values and returns false.
  field_->calculatedMinSize_ = Zell::DSize();
  EXPECT_TRUE(field_->DoMinMaxCalculation());
  EXPECT_EQ(field_->calculatedMinSize_(), Zell::DSize(0.0, 20.0));
  EXPECT_FALSE(field_->DoMinMaxCalculation());
}

TEST_F(TimeCodeFieldTest, SettingTheTimeCodeShowsItAndRaisesNoEdit) {
  // Drop-frame counting skips labels 00 and 01 at the start of minute one, so frame 1800 reads
  // 00:01:00;02.
  auto code = TimeCode(DropFrame(), 1800);
  field_->timeCode_ = code;
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(Entry().text(), "00:01:00;02");
  EXPECT_EQ(field_->timeCode_(), code) << "the object set, not a copy made by the widget";
  // Leaving the box with the shown text is no edit either.
  Entry().clearFocus();
  // clearFocus sends no event when the widget has no focus, so the focus-out is also sent by hand.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&Entry(), &out);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(field_->timeCode_(), code);
  // An empty time code leaves the box as it was.
  field_->timeCode_ = nullptr;
  EXPECT_EQ(Entry().text(), "00:01:00;02");
}

TEST_F(TimeCodeFieldTest, AnEditPutsANewTimeCodeInTheFieldOnce) {
  auto code = TimeCode(DropFrame(), 1800);
  field_->timeCode_ = code;
  // The assignment above already counted as one change.
  changes_ = 0;
  Type("00:10:00:00");
  ASSERT_EQ(changes_, 1) << "one change per edit";
  auto edited = field_->timeCode_();
  ASSERT_NE(edited, code);
  const CTimeCode value = edited->GetTimeCode();
  // 10 x 60 x 30 is 18000 labels; two are skipped in nine of the ten minutes, which leaves 17982
  // frames.
  EXPECT_EQ(value.GetTotalFrames(), 17982) << "ten drop-frame minutes";
  EXPECT_TRUE(value.IsDropFrame()) << "the code keeps its kind whatever separator was typed";
  EXPECT_EQ(value.GetTimeScale(), 30000);
  EXPECT_EQ(value.GetDuration(), 1001);
  EXPECT_EQ(value.GetModulus(), 30);
  EXPECT_EQ(code->GetTimeCode().GetTotalFrames(), 1800) << "the old object is untouched";
  EXPECT_EQ(Entry().text(), "00:10:00;00");

  // The same value again, text that is no time code, and an edit thrown away change nothing.
  Type("00:10:00;00");
  Type("00:61:00:00");
  EXPECT_EQ(Entry().text(), "00:10:00;00");
  Type("01:00:00:00", Qt::Key_Escape);
  EXPECT_EQ(Entry().text(), "00:10:00;00");
  EXPECT_EQ(changes_, 1);
  // The same pointer as before shows that the object was not even replaced by an equal one.
  EXPECT_EQ(field_->timeCode_(), edited);
}

TEST_F(TimeCodeFieldTest, TheDescriptionListsTheValuesLineByLine) {
  field_->source_ = std::string("Video Track");
  // 1800 frames x 1001 / 30000 is 60.06 seconds, shown as the whole number 60.
  field_->timeCode_ = TimeCode(DropFrame(), 1800);
  EXPECT_EQ(field_->GetHumanReadableDescription(),
            "<QMTimeCode>\n\n\tValue: 00:01:00;02\n\tSource: Video Track\n\tDrop-Frame: Yes\n\tScale: 30000\n\n"
            "\tModulus: 30\n\n\tDuration: 1001\n\n\tTotal Frame Count: 1800\n\tTotal Seconds:60\n\n");

  // Without a time scale the seconds are the ticks themselves; the scale shows as it is.
  field_->source_ = std::string();
  // 50 frames of 2 ticks make 100 ticks. The value still reads two seconds, since it comes from
  // the modulus: 50 / 25.
  field_->timeCode_ = TimeCode(CTimeCode(0, 2, 25), 50);
  EXPECT_EQ(field_->GetHumanReadableDescription(),
            "<QMTimeCode>\n\n\tValue: 00:00:02:00\n\tSource: \n\tDrop-Frame: No\n\tScale: 0\n\n"
            "\tModulus: 25\n\n\tDuration: 2\n\n\tTotal Frame Count: 50\n\tTotal Seconds:100\n\n");

  field_->timeCode_ = nullptr;
  EXPECT_EQ(field_->GetHumanReadableDescription(), "");
}

TEST_F(TimeCodeFieldTest, AWidgetWhoseFieldIsGoneIgnoresEdits) {
  // The field itself stays alive here, so the test can look at it and see that the edit did not
  // arrive.
  Entry().SetOwner(nullptr);
  Type("00:00:01:00");
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(field_->timeCode_(), nullptr);
}

}  // namespace

// The check box and the radio button: their values, clicks, bound objects that disagree and their
// measured sizes.

#include "views/controls/DCheckbox.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/util/DDataController.h"
#include "views/controls/DRadioButton.h"
#include "views/controls/DSysCheckbox.h"
#include "views/controls/DSysRadioButton.h"
#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::CommandRecorder;
using tavrel::test::ShownControl;

// Serves both control types. Qt accepts clicks on a check box or radio button only within the area
// its style gives to indicator and label, so the middle of a wide control with a short title could
// miss. Four pixels from the left edge aims at the indicator.
template <typename T>
void Click(T& control) {
  QTest::mouseClick(control.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, control.Widget()->height() / 2));
}

TEST(DCheckboxTest, AnyNonZeroValueShowsCheckedAndAClickTurnsItOff) {
  ShownControl<DCheckbox> box(R"(<Checkbox Title="Loop" Value="5"/>)");
  EXPECT_EQ(box->Widget()->checkState(), Qt::Checked);
  Click(*box.Control());
  // The value is a number, but a click knows only 0 and 1: 5 becomes 0, and the next click gives
  // 1, not 5 again.
  EXPECT_EQ(box->value_(), 0);
  EXPECT_EQ(box->Widget()->checkState(), Qt::Unchecked);
  Click(*box.Control());
  EXPECT_EQ(box->value_(), 1);
  EXPECT_EQ(box->Widget()->checkState(), Qt::Checked);  // never the undetermined state after a click
}

// Two bound objects whose "Level" the box shows.
class DCheckboxBindingTest : public testing::Test {
 protected:
  // Adds an object to the selection that the box's "{^Selection.Level}" reads, and returns it so
  // that a test can check what was written back. It may be called before or after the box is
  // bound.
  std::shared_ptr<DObject> Bound(int level) {
    auto object = DCreate<DObject>();
    object->SetInt32ForKeyPath("Level", level);
    data_->AddToSelection(object);
    return object;
  }

  std::shared_ptr<DDataController> data_ = DCreate<DDataController>();
};

TEST_F(DCheckboxBindingTest, DisagreeingObjectsShowUndeterminedAndAClickSetsBothOn) {
  auto a = Bound(0);
  auto b = Bound(1);
  ShownControl<DCheckbox> box(R"(<Checkbox Title="Mute" Value="{^Selection.Level}"/>)");
  // The path in the XML starts from this root, so the box can show the selection only from here
  // on.
  box->SetBindingRoot(data_);
  EXPECT_TRUE(box->value_.MultipleValues());
  EXPECT_EQ(box->Widget()->checkState(), Qt::PartiallyChecked);
  // Levels 0 and 1 disagree, which gives the undetermined state. A click from there means on, and
  // the 1 is written to both objects.
  Click(*box.Control());
  EXPECT_EQ(a->AsInt32ForKeyPath("Level"), 1);
  EXPECT_EQ(b->AsInt32ForKeyPath("Level"), 1);
  EXPECT_EQ(box->Widget()->checkState(), Qt::Checked);
}

TEST_F(DCheckboxBindingTest, TheClickReachesEveryObjectAlsoWhenTheBoxHeldTheNewValue) {
  auto a = Bound(1);
  ShownControl<DCheckbox> box(R"(<Checkbox Title="Mute" Value="{^Selection.Level}"/>)");
  box->SetBindingRoot(data_);
  ASSERT_EQ(box->value_(), 1);
  auto b = Bound(0);  // the box still holds 1, now for two objects that disagree
  ASSERT_TRUE(box->value_.MultipleValues());
  // The click leads to 1, which the box already holds. If an equal value were skipped as no
  // change, "b" would stay at 0; the write has to go through while the objects disagree.
  Click(*box.Control());
  EXPECT_EQ(a->AsInt32ForKeyPath("Level"), 1);
  EXPECT_EQ(b->AsInt32ForKeyPath("Level"), 1);
}

TEST(DRadioButtonTest, AGroupedButtonStaysOnAnUngroupedOneTurnsOffAgain) {
  ShownControl<DRadioButton> loose(R"(<RadioButton Title="Loose"/>)");
  ShownControl<DRadioButton> grouped(R"(<RadioButton Title="Grouped" RadioGroup="speed"/>)");
  // Two rounds are needed to tell them apart: after the first both are on, after the second the
  // loose one is off and the grouped one still on.
  for (int i = 0; i < 2; ++i) {
    Click(*loose.Control());
    Click(*grouped.Control());
  }
  EXPECT_FALSE(loose->value_());
  EXPECT_FALSE(loose->Widget()->isChecked());
  EXPECT_TRUE(grouped->value_());
  EXPECT_TRUE(grouped->Widget()->isChecked());
}

// Qt makes radio buttons with the same parent exclusive by default, so checking the second would
// uncheck the first. Here both must stay checked, because grouping is left to "RadioGroup" and not
// to the widget tree.
TEST(DRadioButtonTest, SiblingWidgetsAreNoGroupOfTheirOwn) {
  ShownControl<DRadioButton> first(R"(<RadioButton Title="A" Value="1"/>)");
  auto second =
      DCast<DRadioButton>(DObjectFactory::CreateObject(DXml::Create(R"(<RadioButton Title="B"/>)")->ChildByIndex(0)));
  // Moves the second widget under the first one's parent, which makes them siblings for Qt.
  second->Element()->setParent(first.Top());
  second->value_ = true;
  EXPECT_TRUE(first->Widget()->isChecked());
  EXPECT_TRUE(second->Widget()->isChecked());
}

TEST(DCheckboxTest, ClickObserversOfABoxSeeTheNewValueThoseOfARadioButtonTheOld) {
  CommandRecorder recorder("cmd_test_toggle");
  ShownControl<DCheckbox> box(R"(<Checkbox Title="B" Command="cmd_test_toggle"/>)");
  ShownControl<DRadioButton> radio(R"(<RadioButton Title="R" Command="cmd_test_toggle"/>)");
  std::vector<std::string> seen;
  auto observer = DCreate<DObject>();
  box->click_.AddObserver(observer, [&] { seen.push_back("box " + std::to_string(box->value_())); });
  radio->click_.AddObserver(observer, [&] {
    seen.push_back("radio " + std::to_string(radio->value_()) + " after " + std::to_string(recorder.senders.size()));
  });
  Click(*box.Control());
  Click(*radio.Control());
  // The box has its new value 1 when its observers run, the radio button still its old 0. The
  // "after 1" counts the command of the box clicked before; the radio button's own command follows
  // its click observers, which brings the total to 2.
  EXPECT_EQ(seen, (std::vector<std::string>{"box 1", "radio 0 after 1"}));
  ASSERT_EQ(recorder.senders.size(), 2u);
  EXPECT_EQ(recorder.senders[0], box.Control());
  EXPECT_EQ(recorder.senders[1], radio.Control());
}

TEST(DCheckboxTest, DisabledControlsChangeNothingFireNothingSendNothing) {
  CommandRecorder recorder("cmd_test_off");
  ShownControl<DCheckbox> box(R"(<Checkbox Title="B" Enabled="false" Command="cmd_test_off"/>)");
  ShownControl<DRadioButton> radio(R"(<RadioButton Title="R" Enabled="false" Command="cmd_test_off"/>)");
  int clicks = 0;
  auto observer = DCreate<DObject>();
  box->click_.AddObserver(observer, [&] { ++clicks; });
  radio->click_.AddObserver(observer, [&] { ++clicks; });
  Click(*box.Control());
  Click(*radio.Control());
  // Calls the views directly, past the widgets that ignore the mouse while disabled, so the views'
  // own check is tested too.
  box->ButtonClicked();
  radio->ButtonClicked();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(recorder.senders.empty());
  EXPECT_EQ(box->value_(), 0);
  EXPECT_FALSE(radio->value_());
}

TEST(DCheckboxTest, ATitledControlIsItsSizeHintAnd14WideAnUntitledOneExactlyItsHint) {
  ShownControl<DCheckbox> titled(R"(<Checkbox Title="Show subtitles"/>)");
  ShownControl<DCheckbox> bare(R"(<Checkbox/>)");
  ShownControl<DRadioButton> radio(R"(<RadioButton Title="Fit"/>)");
  const QSize hint = titled->Widget()->sizeHint();
  // A title adds 14 to the width and nothing to the height, so a hint of 100 by 20 would give 114
  // by 20. The radio button follows the same rule, and the bare box keeps its hint.
  EXPECT_EQ(titled->calculatedMinSize_(), DSize(hint.width() + 14.0, hint.height()));
  EXPECT_EQ(titled->calculatedMaxSize_().height, hint.height());
  EXPECT_EQ(bare->calculatedMinSize_().width, bare->Widget()->sizeHint().width());
  EXPECT_EQ(radio->calculatedMinSize_().width, radio->Widget()->sizeHint().width() + 14.0);
}

}  // namespace

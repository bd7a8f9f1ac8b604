// The button: clicks, toggling, commands, measuring, image looks and their state pictures.

#include "views/controls/DButton.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/resources/DAppResources.h"
#include "views/controls/DSysButton.h"
#include "views/images/DImageSet.h"
#include "ControlTesting.h"
#include "ResourceFolders.h"

namespace {

using namespace Zell;
using tavrel::test::CommandRecorder;
using tavrel::test::ShownControl;

// Sends a real press and release to the middle of the widget, so Qt's own handling, such as
// ignoring a disabled widget, takes part in the test.
void Click(DButton& button) { QTest::mouseClick(button.Widget(), Qt::LeftButton); }

TEST(DButtonTest, ToggleFlipsAtEachClickAndStaysOnInARadioGroup) {
  struct Row {
    const char* name;
    const char* attributes;
    bool afterOne;
    bool afterTwo;
  };
  // A push button never keeps a value. A plain toggle goes on and off again. In a radio group the
  // second click leaves the button on, so clicking the chosen button cannot turn it off.
  const Row rows[] = {{"push", R"(Title="P")", false, false},
                      {"toggle", R"(Title="T" Style="Toggle")", true, false},
                      {"grouped toggle", R"(Title="G" Style="Toggle" RadioGroup="g")", true, true}};
  for (const Row& row : rows) {
    ShownControl<DButton> button(std::string("<Button ") + row.attributes + "/>");
    ASSERT_NE(button.Control(), nullptr) << row.name;
    Click(*button.Control());
    EXPECT_EQ(button->value_(), row.afterOne) << row.name;
    Click(*button.Control());
    EXPECT_EQ(button->value_(), row.afterTwo) << row.name;
  }
}

TEST(DButtonTest, AClickFiresClickThenTheCommandThenToggles) {
  CommandRecorder recorder("cmd_test_button");
  ShownControl<DButton> button(R"(<Button Title="Go" Style="Toggle" Command="cmd_test_button"/>)");
  std::vector<std::string> events;
  auto observer = DCreate<DObject>();
  button->click_.AddObserver(observer, [&] {
    // The text freezes value and command count at the moment the observer runs. "value off,
    // commands 0" therefore means that click observers come before both the command and the
    // toggling, so they still see the old value.
    events.push_back(std::string("click, value ") + (button->value_() ? "on" : "off") + ", commands " +
                     std::to_string(recorder.senders.size()));
  });
  Click(*button.Control());
  EXPECT_EQ(events, std::vector<std::string>{"click, value off, commands 0"});
  ASSERT_EQ(recorder.senders.size(), 1u);
  EXPECT_EQ(recorder.senders[0], button.Control());
  EXPECT_TRUE(button->value_());
}

TEST(DButtonTest, ADisabledButtonFiresNothingSendsNothingAndKeepsItsValue) {
  CommandRecorder recorder("cmd_test_disabled");
  ShownControl<DButton> button(R"(<Button Title="No" Style="Toggle" Enabled="false" Command="cmd_test_disabled"/>)");
  EXPECT_FALSE(button->Widget()->isEnabled());
  int clicks = 0;
  auto observer = DCreate<DObject>();
  button->click_.AddObserver(observer, [&] { ++clicks; });
  // Qt already withholds the mouse click from a disabled widget, so this step alone would not show
  // whether the view checks "Enabled" too. The direct call to ButtonClicked below does.
  Click(*button.Control());
  button->ButtonClicked();  // also when the click reaches the view some other way
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(recorder.senders.empty());
  EXPECT_FALSE(button->value_());
}

TEST(DButtonTest, ATitledStandardButtonIsItsSizeHintAnd14Wide) {
  ShownControl<DButton> titled(R"(<Button Title="Export Movie"/>)");
  ShownControl<DButton> plain(R"(<Button/>)");
  const QSize hint = titled->Widget()->sizeHint();
  // The extra 14 goes to the width only: a hint of 90 by 24 would give a minimum of 104 by 24. The
  // maximum height equals the hint as well, so the button cannot grow taller. Without a title
  // nothing is added.
  EXPECT_EQ(titled->calculatedMinSize_(), DSize(hint.width() + 14.0, hint.height()));
  EXPECT_EQ(titled->calculatedMaxSize_().height, hint.height());
  EXPECT_EQ(plain->calculatedMinSize_().width, plain->Widget()->sizeHint().width());
  EXPECT_EQ(titled->Widget()->text(), "Export Movie");
  // A longer title asks for more room.
  const double before = titled->calculatedMinSize_().width;
  // Assigning the title is enough to have the button measured again; no layout call is needed.
  titled->title_ = std::string("Export Movie and Frames");
  EXPECT_GT(titled->calculatedMinSize_().width, before);
}

// The observer drops the holder's reference to the button while the widget is still handling the
// mouse release. The widget must therefore outlive the view and be deleted later, or Qt would
// return into a destroyed object.
TEST(DButtonTest, ReleasingTheButtonInsideItsClickIsHarmless) {
  auto button = std::make_unique<ShownControl<DButton>>(R"(<Button Title="Close"/>)");
  // The pointer is taken before the click, since the control is gone afterwards. A QPointer turns
  // null by itself when its widget is destroyed.
  QPointer<QWidget> widget = (*button)->Widget();
  auto observer = DCreate<DObject>();
  (*button)->click_.AddObserver(observer, [&] { button->Control().reset(); });
  QTest::mouseClick(widget, Qt::LeftButton);
  EXPECT_FALSE(widget.isNull());  // still inside Qt's click handling
  EXPECT_TRUE(tavrel::test::WaitFor([&] {
    // Deferred deletions normally wait for the event loop to regain control, so they are sent here
    // explicitly until the widget is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return widget.isNull();
  }));
}

// Image sets of one-colour pictures, registered with the application's resources.
class DButtonImageTest : public testing::Test {
 protected:
  // Each state has a colour of its own, so one pixel tells which picture is drawn. The four sets
  // differ in the states they cover: "PlusButton" has no pushed or down-over picture, "DownOnly"
  // and "UpOnly" have still fewer, which gives the cases for falling back.
  void SetUp() override {
    tavrel::test::QtApplication();
    DStandardViewTypes::Install();
    folders_ = std::make_unique<tavrel::test::ResourceFolders>();
    folders_->WritePng("btn_up.png", 20, 16, Qt::red);
    folders_->WritePng("btn_over.png", 20, 16, Qt::green);
    folders_->WritePng("btn_down.png", 20, 16, Qt::blue);
    folders_->WritePng("btn_pushed.png", 20, 16, Qt::yellow);
    folders_->WritePng("btn_downover.png", 20, 16, Qt::cyan);
    folders_->WritePng("btn_disabled.png", 20, 16, Qt::gray);
    DAppRes()->AddImageSets(DXml::Create(R"(<ImageSetList>
        <ImageSet Name="PlusButton" FixedWidth="1"><Up File="btn_up"/><Over File="btn_over"/>
          <Down File="btn_down"/><Disabled File="btn_disabled"/></ImageSet>
        <ImageSet Name="Full"><Up File="btn_up"/><Pushed File="btn_pushed"/><Down File="btn_down"/>
          <Over File="btn_over"/><DownOver File="btn_downover"/><Disabled File="btn_disabled"/></ImageSet>
        <ImageSet Name="DownOnly"><Up File="btn_up"/><Down File="btn_down"/></ImageSet>
        <ImageSet Name="UpOnly"><Up File="btn_up"/></ImageSet>
      </ImageSetList>)"));
  }

  // Renders the widget off screen and reads its middle pixel, which lies inside the picture and
  // clear of the margins.
  static QColor CentreColour(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }
  // A missing image becomes "none", so a table row can expect it like a file name.
  static std::string FileOf(const std::shared_ptr<DImage>& image) { return image ? image->file_() : "none"; }

  std::unique_ptr<tavrel::test::ResourceFolders> folders_;
};

TEST_F(DButtonImageTest, LookAddShowsThePlusButtonSetAtItsFixedSize) {
  ShownControl<DButton> button(R"(<Button Look="Add" Margin="2,3,4,5"/>)");
  // The XML names no image; the look "Add" alone fills in the set's name.
  EXPECT_EQ(button->imageName_(), "PlusButton");
  ASSERT_NE(button->ImageSet(), nullptr);
  EXPECT_EQ(button->Widget()->GetLook(), DSysButton::Look::kNoTitle);
  // The picture plus the margins; "FixedWidth" pins the width.
  EXPECT_EQ(button->calculatedMinSize_(), DSize(26, 24));
  // The margins 2,3,4,5 add 2 + 4 to the width and 3 + 5 to the height: 20 + 6 = 26 and 16 + 8 =
  // 24. Minimum and maximum agree, so the button has one possible size.
  EXPECT_EQ(button->calculatedMaxSize_(), DSize(26, 24));
  EXPECT_EQ(CentreColour(button->Widget()), QColor(Qt::red));
  button->enabled_ = false;
  // Changing the property is enough to switch the picture.
  EXPECT_EQ(CentreColour(button->Widget()), QColor(Qt::gray));

  // The look "Push" brings no image set, so the button stays a standard one.
  ShownControl<DButton> push(R"(<Button Look="Push" Title="Plain"/>)");
  EXPECT_EQ(push->imageName_(), "");
  EXPECT_EQ(push->Widget()->GetLook(), DSysButton::Look::kStandard);
}

TEST_F(DButtonImageTest, TheTitlePositionChoosesTheImageLook) {
  // Both buttons share set and title, so the position alone makes the difference; leaving it out
  // means centred.
  ShownControl<DButton> under(R"(<Button ImageName="UpOnly" Title="Info" TitlePosition="Under"/>)");
  ShownControl<DButton> centred(R"(<Button ImageName="UpOnly" Title="Info"/>)");
  EXPECT_EQ(under->Widget()->GetLook(), DSysButton::Look::kTitleUnder);
  EXPECT_EQ(centred->Widget()->GetLook(), DSysButton::Look::kTitleCentered);
  // The title under the picture adds a line; a centred one keeps the picture's height.
  EXPECT_GT(under->calculatedMinSize_().height, 16.0);
  EXPECT_EQ(centred->calculatedMinSize_().height, 16.0);
}

TEST_F(DButtonImageTest, StatePicturesFollowMouseToggleAndEnabled) {
  struct Row {
    const char* set;
    const char* style;
    bool on;
    bool pressed;
    bool over;
    bool enabled;
    const char* file;
  };
  // A pressed push button prefers the pushed picture and falls back to the down one. If both are
  // missing it gets no picture at all, not the up one, whereas a missing over picture does fall
  // back to up. A toggle that is on uses the down picture at rest and the down-over one under the
  // mouse.
  const Row rows[] = {
      {"Full", "Push", false, false, false, true, "btn_up"},
      {"Full", "Push", false, true, true, true, "btn_pushed"},
      {"Full", "Push", false, false, true, true, "btn_over"},
      {"Full", "Push", false, false, false, false, "btn_disabled"},
      {"DownOnly", "Push", false, true, true, true, "btn_down"},
      {"UpOnly", "Push", false, false, true, true, "btn_up"},  // no over picture: nothing changes
      {"Full", "Toggle", true, false, false, true, "btn_down"},
      {"Full", "Toggle", true, false, true, true, "btn_downover"},
      {"Full", "Toggle", false, false, false, true, "btn_up"},
      {"UpOnly", "Push", false, true, true, true, "none"},  // asks for a down picture it lacks
  };
  for (const Row& row : rows) {
    // No widget is shown here. Mouse and enabled state go in as arguments, so only style and value
    // have to be set on the view.
    auto button = DCreate<DButton>();
    button->style_ = std::string(row.style);
    button->value_ = row.on;
    auto set = DCast<DImageSet>(DAppRes()->FindImageSetByName(row.set));
    ASSERT_NE(set, nullptr);
    const std::string file = FileOf(button->ImageForState(set, row.pressed, row.over, row.enabled));
    EXPECT_EQ(file, row.file) << row.set << " " << row.style << " pressed " << row.pressed << " over " << row.over;
  }
}

TEST_F(DButtonImageTest, AToggleButtonThatIsOnShowsItsDownPictureAtRest) {
  ShownControl<DButton> button(R"(<Button ImageName="PlusButton" Style="Toggle"/>)");
  EXPECT_EQ(CentreColour(button->Widget()), QColor(Qt::red));
  QTest::mouseClick(button->Widget(), Qt::LeftButton);
  EXPECT_TRUE(button->value_());
  // The pointer has left the widget's centre for the grab; the up slot now holds the down picture.
  QTest::mouseMove(button.Top(), QPoint(300, 150));
  // Blue is the down picture, drawn although nothing is pressed. Without moving the mouse away,
  // the set's over picture could come into play.
  EXPECT_EQ(CentreColour(button->Widget()), QColor(Qt::blue));
}

}  // namespace

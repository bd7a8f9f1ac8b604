// The audio meter window from the product's "Meters" template, offscreen: the layout of rows and
// track groups, the window's size and place, the level ballistics on a set clock, mute and solo
// with the mouse, the coalesced refresh, reused meters, and the keys and commands that reach the
// frontmost document's player.

#include "shell/meters/MeterWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "animation/core/Time.h"
#include "animation/layer/Layer.h"
#include "animation/layer/TextLayer.h"
#include "animation/view/AnimView.h"
#include "animation/view/FrameTick.h"
#include "app/screens/DScreen.h"
#include "app/screens/DScreenSet.h"
#include "core/object/DChangeBatch.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"
#include "views/QtApplication.h"
#include "playback/IPlayerTransport.h"
#include "views/trackers/MouseTracker.h"
#include "views/window/DWindow.h"

namespace {

using DesktopAnimation::TestClock;
using Meter = MeterWindowController::ChannelMeter;

// A player window controller that records the transport calls it receives.
class RecordingPlayer : public Zell::DWindowController, public Tavrel::IPlayerTransport {
 public:
  void LoadWindow() override {}
  bool TogglePlay() override { return Record("TogglePlay"); }
  bool Shuttle(int step) override { return Record("Shuttle(" + std::to_string(step) + ")"); }
  bool PlayAtSpeed(double) override { return Record("PlayAtSpeed"); }
  bool StepFrames(int frames) override { return Record("StepFrames(" + std::to_string(frames) + ")"); }
  bool GoToAdjacentChapter(int) override { return Record("GoToAdjacentChapter"); }
  void ToggleFullScreen() override { Record("ToggleFullScreen"); }
  // Answers true to the caller and keeps the calls in order. Shuttle and StepFrames include their
  // argument in the text; PlayAtSpeed and GoToAdjacentChapter leave it out, so a test cannot tell
  // their values apart.
  bool Record(std::string call) {
    calls.push_back(std::move(call));
    return true;
  }

  std::vector<std::string> calls;
};

// Channels are numbered from 1 and labelled by turns, odd ones Left and even ones Right. Meters
// and matrix rows are indexed from 0, so channel 2 of the first track is meter 1.
std::shared_ptr<MoxAudioTrack> Track(const std::string& name, int channels) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  std::vector<std::shared_ptr<MoxAudioChannel>> list;
  for (int c = 1; c <= channels; ++c) {
    auto channel = Zell::DCreate<MoxAudioChannel>();
    channel->channel = c;
    channel->label = c % 2 ? MoxAudioLabel::Left : MoxAudioLabel::Right;
    list.push_back(channel);
  }
  track->channels = list;
  // After the channels, which give the track a summary label of their own.
  track->trackLabel = name;
  return track;
}

class MeterWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    auto application = tavrel::test::ProductApplication();
    // The application and its resources outlive a single test, so the images and templates are
    // loaded once for the whole run; the other steps are repeated because they concern this test's
    // own objects.
    static bool loaded = false;
    if (!loaded) {
      application->Resources()->LoadImageSets(SAppController::kImagesFile);
      application->Resources()->LoadViewTemplates("meters.xml");
      loaded = true;
    }
    SAppController::RegisterViewTypes();
    // The document gets its presentation and player before it becomes frontmost, so that whoever
    // follows the frontmost document finds it complete.
    document_->presentation = presentation_;
    document_->mainWindowController_ = player_;
    application->frontmostDocument_ = document_;
  }
  void TearDown() override {
    // A test may end before Open, so there may be no window to close. The frontmost document is
    // cleared because the application would otherwise carry this test's document into the next
    // one.
    if (meters_) meters_->TryToClose();
    Zell::DApp()->frontmostDocument_ = nullptr;
  }

  // The meter window made, loaded and shown as the application command shows it: without taking
  // the focus.
  void Open() {
    meters_ = Zell::DCreate<MeterWindowController>();
    meters_->LoadWindow();
    ASSERT_NE(Window(), nullptr);
    Window()->Show(false);
    // The layout arrives some time after the window is shown. Tests read positions and divide by
    // the meter's length, so a view that still has no width must not be used.
    ASSERT_TRUE(tavrel::test::WaitFor([&] { return View() && View()->frame_().size.width > 0; }))
        << "the meter view was never laid out";
  }
  std::shared_ptr<Zell::DWindow> Window() { return std::dynamic_pointer_cast<Zell::DWindow>(meters_->Window()); }
  std::shared_ptr<DesktopAnimation::AnimView> View() { return meters_->MeterView(); }
  const Meter& MeterAt(std::size_t i) { return meters_->Meters().at(i); }
  void UseTracks(std::vector<std::shared_ptr<MoxAudioTrack>> tracks) { presentation_->audioTracks = std::move(tracks); }
  void Publish(std::vector<double> levels) { presentation_->SetMeterLevels(std::move(levels)); }
  // The first meter stands for all, as they share one length. There has to be at least one meter,
  // since `at` throws otherwise.
  double Length() { return MeterAt(0).frame->Bounds().size.width; }
  // Where the layer's bar begins and how long it is, as a fraction of the meter.
  double BarFraction(const std::shared_ptr<DesktopAnimation::Layer>& bar) {
    return bar->Bounds().size.width / Length();
  }
  // The marker's position is measured from the left edge of the meter's frame: 0 is the bottom of
  // the scale and 1 the top.
  double PeakFraction(const Meter& meter) {
    return (meter.peakMarker->Position().x - meter.frame->AbsoluteFrame().origin.x) / Length();
  }

  void Mouse(QEvent::Type type, Zell::DPoint at) {
    const QPointF point(at.x, at.y);
    // A move carries no button of its own but still has the left one held, which makes it a drag;
    // a release has none held any more. The event goes straight to the view's element, so it has
    // been handled when this returns.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, point, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(View()->Element(), &event);
  }
  Zell::DPoint CentreOf(const std::shared_ptr<DesktopAnimation::Layer>& layer) {
    const Zell::DRect frame = layer->AbsoluteFrame();
    return Zell::DPoint(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
  }

  // The application controller's key bindings and images (it registers itself for them).
  std::shared_ptr<SAppController> application_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SDocument> document_ = Zell::DCreate<SDocument>();
  std::shared_ptr<SPresentation> presentation_ = Zell::DCreate<SPresentation>();
  std::shared_ptr<RecordingPlayer> player_ = Zell::DCreate<RecordingPlayer>();
  std::shared_ptr<MeterWindowController> meters_;
};

TEST_F(MeterWindowTest, TwoStereoTracksLayOutAsTwoGroupsOfRowsInTheViewsWidth) {
  UseTracks({Track("A", 2), Track("B", 2)});
  Open();
  ASSERT_EQ(View()->frame_().size.width, 400.0) << "the template's width";
  ASSERT_EQ(meters_->ShownMeterCount(), 4u);
  ASSERT_EQ(meters_->TrackLabels().size(), 2u);
  const auto& labels = meters_->TrackLabels();
  const auto& boxes = meters_->TrackBoxes();
  // Positions are centres. Rows are 16 high and 20 apart, so the first has its centre at 18 and
  // reaches from 10 to 26. A box covers both rows of its track, 20 + 16 = 36 high with its centre
  // at 28, while a track label stands at the first row of its group, at 18 and 58.
  EXPECT_EQ(labels[0]->Position(), Zell::DPoint(30, 18));
  EXPECT_EQ(labels[1]->Position(), Zell::DPoint(30, 58));
  EXPECT_EQ(labels[0]->text.value, "A");
  EXPECT_EQ(labels[1]->text.value, "B");
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(boxes[k]->Bounds().size, Zell::DSize(16, 36));
    EXPECT_EQ(boxes[k]->Position(), Zell::DPoint(52, k == 0 ? 28 : 68));
    EXPECT_FALSE(boxes[k]->IsHidden());
  }
  const double rows[] = {18, 38, 58, 78};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Meter& meter = MeterAt(i);
    EXPECT_EQ(meter.trackName, i < 2 ? "A" : "B");
    EXPECT_EQ(meter.soloButton->Position(), Zell::DPoint(74, rows[i]));
    EXPECT_EQ(meter.muteButton->Position(), Zell::DPoint(98, rows[i]));
    EXPECT_EQ(meter.numberText->Position(), Zell::DPoint(52, rows[i] + 2));
    // In a view 400 wide the meter is 204 long. With its centre at 214 it runs from 112 to 316,
    // and the channel label's centre comes 36 further on, at 352.
    EXPECT_EQ(meter.frame->Bounds().size, Zell::DSize(204, 16));
    EXPECT_EQ(meter.frame->Position(), Zell::DPoint(214, rows[i]));
    EXPECT_EQ(meter.labelText->Position(), Zell::DPoint(352, rows[i] + 2));
    EXPECT_EQ(meter.numberText->text.value, std::to_string(i % 2 + 1));
    EXPECT_EQ(meter.labelText->text.value, i % 2 ? "Right" : "Left");
    EXPECT_EQ(meter.soloButton->contents.value, meters_->SoloImage(false));
    EXPECT_EQ(meter.muteButton->contents.value, meters_->MuteImage(false));
    // Without this the comparison with MuteImage above would also hold if both were null because
    // the images had not loaded.
    EXPECT_NE(meter.muteButton->contents.value, nullptr) << "the image sets are in the resources";
    EXPECT_EQ(meter.numberText->Superlayer(), meters_->RootLayer());
  }
  // Four rows of 20 and a margin of 16 make 96.
  EXPECT_EQ(Window()->contentSize_().height, 96.0);
}

TEST_F(MeterWindowTest, TheWindowIsAsHighAsItsRowsButAtLeastTwoAndOpensAtTheBottomLeft) {
  UseTracks({Track("A", 1)});
  Open();
  EXPECT_EQ(meters_->ShownMeterCount(), 1u);
  // One row would need 20 + 16 = 36, but the height never goes below that of two rows, 2 * 20 + 16
  // = 56.
  EXPECT_EQ(Window()->contentSize_().height, 56.0);
  auto screen = Zell::DScreens()->ScreenForWindow(Window());
  ASSERT_NE(screen, nullptr);
  const Zell::DRect usable = screen->usableFrame_();
  const Zell::DRect frame = Window()->Frame();
  EXPECT_EQ(frame.origin.x, usable.origin.x);
  // The y axis points down, so equal lower edges mean that the window stands on the bottom of the
  // usable area.
  EXPECT_EQ(frame.origin.y + frame.size.height, usable.origin.y + usable.size.height);

  UseTracks({Track("A", 6)});
  EXPECT_EQ(meters_->ShownMeterCount(), 6u);
  // Six rows give 6 * 20 + 16 = 136. The new track list alone changes the height; the window is
  // not opened again.
  EXPECT_EQ(Window()->contentSize_().height, 136.0);
  EXPECT_EQ(Window()->contentSize_().width, 400.0) << "the width stays";
}

// The layout walk must not read a first meter that was never made.
TEST_F(MeterWindowTest, AVideoOnlyDocumentShowsNoMeterAndLaysOutWithoutOne) {
  Open();
  EXPECT_TRUE(meters_->Meters().empty());
  EXPECT_TRUE(meters_->TrackLabels().empty());
  EXPECT_EQ(meters_->RootLayer()->Sublayers().size(), 0u);
  // Levels and a new view size both arrive while there is no meter; neither may index into the
  // empty list.
  Publish({-10.0, -10.0});
  View()->frame_ = Zell::DRect(0, 0, 380, 56);
  EXPECT_TRUE(meters_->Meters().empty());

  // Then a document with audio, and back to one without: the meters leave the root layer.
  auto withAudio = Zell::DCreate<SDocument>();
  auto presentation = Zell::DCreate<SPresentation>();
  presentation->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{Track("A", 2)};
  withAudio->presentation = presentation;
  Zell::DApp()->frontmostDocument_ = withAudio;
  EXPECT_EQ(meters_->Presentation(), presentation);
  EXPECT_EQ(meters_->ShownMeterCount(), 2u);
  Zell::DApp()->frontmostDocument_ = document_;
  EXPECT_EQ(meters_->Presentation(), presentation_);
  EXPECT_EQ(meters_->ShownMeterCount(), 0u);
  EXPECT_EQ(meters_->RootLayer()->Sublayers().size(), 0u);
}

TEST_F(MeterWindowTest, ANarrowViewGivesMetersOfNoLength) {
  UseTracks({Track("A", 2)});
  Open();
  // The 400 wide view leaves 204 for the meter, so 196 goes to everything else. A width of 150
  // would give -46, which must become 0. The label then stands 36 after the meter's left edge, 112
  // + 0 + 36 = 148.
  View()->frame_ = Zell::DRect(0, 0, 150, 56);
  EXPECT_EQ(MeterAt(0).frame->Bounds().size.width, 0.0);
  EXPECT_EQ(MeterAt(0).labelText->Position().x, 148.0);
  Publish({0.0, 0.0});
  // The width is compared directly because BarFraction would divide by a length of 0.
  EXPECT_EQ(MeterAt(0).greenBar->Bounds().size.width, 0.0);
}

TEST_F(MeterWindowTest, TheColourThresholdsFollowTheCurrentLevel) {
  struct Case {
    const char* name;
    double level;
    bool green, yellow, red;
  };
  // The scale runs from -72 to +6, 78 decibels, with yellow above 66 and red above 72. The
  // expected changes fit a level rounded to a whole decibel: -5.6 is 66.4 and stays at 66, -5.5 is
  // 66.5 and becomes 67, and +0.5 is 72.5 and becomes 73. Levels beyond either end count as that
  // end.
  const Case cases[] = {
      {"silence", -72.0, false, false, false},     {"below the floor", -200.0, false, false, false},
      {"just audible", -71.4, true, false, false}, {"-5.6 dB", -5.6, true, false, false},
      {"-5.5 dB", -5.5, true, true, false},        {"+0.4 dB", 0.4, true, true, false},
      {"+0.5 dB", 0.5, true, true, true},          {"over the top", 12.0, true, true, true},
  };
  UseTracks({Track("A", 1)});
  Open();
  TestClock clock(100.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each level after a second of silence from a fresh start, so that no earlier bar is falling.
    Publish({});
    // A fall over the whole scale takes 78 / 12 = 6.5 s and the peak holds for 4 s, so after 100 s
    // nothing of the case before is left.
    clock.Advance(100.0);
    Publish({c.level});
    const Meter& meter = MeterAt(0);
    EXPECT_EQ(!meter.greenBar->IsHidden(), c.green);
    EXPECT_EQ(!meter.yellowBar->IsHidden(), c.yellow);
    EXPECT_EQ(!meter.redBar->IsHidden(), c.red);
  }
  // The segments end at the thresholds and at the level.
  const Meter& meter = MeterAt(0);
  // The last case was over the top, so all three segments are full: green 66 of 78, yellow 6 and
  // red 6.
  EXPECT_DOUBLE_EQ(BarFraction(meter.greenBar), 11.0 / 13.0);
  EXPECT_DOUBLE_EQ(BarFraction(meter.yellowBar), 1.0 / 13.0);
  EXPECT_DOUBLE_EQ(BarFraction(meter.redBar), 1.0 / 13.0);
  EXPECT_EQ(meter.yellowBar->AbsoluteFrame().origin.x,
            meter.greenBar->AbsoluteFrame().origin.x + meter.greenBar->Bounds().size.width);
}

TEST_F(MeterWindowTest, ADropFallsTwelveDecibelsASecondWhileThePeakHoldsFourSecondsThenFalls) {
  UseTracks({Track("A", 2)});
  Open();
  // The clock stands still until it is advanced, so each fall below can be worked out exactly.
  TestClock clock(100.0);
  Publish({-1.0, -1.0});
  const Meter& meter = MeterAt(0);
  EXPECT_FALSE(meter.yellowBar->IsHidden());
  // A level of -1 lies 71 above the floor of -72, hence 71 of 78.
  EXPECT_DOUBLE_EQ(PeakFraction(meter), 71.0 / 78.0);

  Publish({-40.0, -40.0});
  EXPECT_TRUE(meter.yellowBar->IsHidden()) << "at once";
  // The colours follow the new level while the length still follows the old one. The displayed 71
  // exceeds the green part, so green is full at 66 / 78 = 11 / 13.
  EXPECT_DOUBLE_EQ(BarFraction(meter.greenBar), 11.0 / 13.0) << "the length has not fallen yet";
  // Thirteen steps of 0.25 s are 3.25 s, in which the bar falls 12 * 3.25 = 39, from 71 to 32.
  // That is just where -40 lies, so it stops there.
  for (int step = 0; step < 13; ++step) {
    clock.Advance(0.25);
    Publish({-40.0, -40.0});
  }
  EXPECT_DOUBLE_EQ(BarFraction(meter.greenBar), 32.0 / 78.0) << "after 3.25 s";
  EXPECT_DOUBLE_EQ(meter.displayed, 32.0);
  EXPECT_DOUBLE_EQ(PeakFraction(meter), 71.0 / 78.0) << "held";
  clock.Advance(0.75);  // 4 s after the peak
  Publish({-40.0, -40.0});
  // The hold includes its last moment: at exactly 4 s the peak has not moved.
  EXPECT_DOUBLE_EQ(PeakFraction(meter), 71.0 / 78.0) << "still held at 4 s";
  clock.Advance(1.0);
  Publish({-40.0, -40.0});
  EXPECT_DOUBLE_EQ(meter.peak, 71.0 / 78.0 - 0.25) << "a quarter of the length one second later";
  // It falls until it meets the bar, which catches it again and holds it for another 4 s.
  int steps = 0;
  // The fall grows with the square of the time, 0.25 * t * t. The gap to the bar is 39 / 78 = 0.5,
  // closed at t = 1.41 s. The loop begins at t = 1, so the publish at 1.5 s is the first past that
  // point, and the catch is expected with the one after it. The limit of 20 ends the loop if the
  // peak is never caught.
  while (meter.peak != 32.0 / 78.0 && steps < 20) {
    clock.Advance(0.1);
    Publish({-40.0, -40.0});
    ++steps;
  }
  ASSERT_DOUBLE_EQ(meter.peak, 32.0 / 78.0) << "never caught again";
  // The catch must restart the hold from now; the 3.9 s that follow are inside the new 4 s, so the
  // peak stays.
  EXPECT_EQ(meter.peakTime, clock.Now());
  EXPECT_EQ(steps, 6) << "it meets the bar 1.41 s into its fall";
  clock.Advance(3.9);
  Publish({-40.0, -40.0});
  EXPECT_DOUBLE_EQ(meter.peak, 32.0 / 78.0);

  // A drop to silence hides every segment at once while the displayed level still decays.
  Publish({-72.0, -72.0});
  EXPECT_TRUE(meter.greenBar->IsHidden());
  // No time has passed since the last publish, so the displayed level has had no chance to fall,
  // although the segments are already hidden.
  EXPECT_DOUBLE_EQ(meter.displayed, 32.0);
}

TEST_F(MeterWindowTest, AnEmptyLevelListEmptiesEveryMeterAtOnce) {
  UseTracks({Track("A", 2)});
  Open();
  TestClock clock(100.0);
  Publish({-3.0, 2.0});
  // The clock is not moved between the two calls, so the meters are emptied by the empty list
  // itself and not by falling.
  Publish({});
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Meter& meter = MeterAt(i);
    EXPECT_TRUE(meter.greenBar->IsHidden());
    EXPECT_TRUE(meter.yellowBar->IsHidden());
    EXPECT_TRUE(meter.redBar->IsHidden());
    EXPECT_EQ(meter.peak, 0.0);
    EXPECT_EQ(meter.peakMarker->Opacity(), 0.0f) << "the peak marker goes";
  }
  // Fewer levels than meters: the rest are emptied.
  Publish({-3.0});
  EXPECT_FALSE(MeterAt(0).greenBar->IsHidden());
  EXPECT_TRUE(MeterAt(1).greenBar->IsHidden());
}

TEST_F(MeterWindowTest, MutingAChannelStartsItsPeakFallingAtOnceAndCatchesNoNewOne) {
  UseTracks({Track("A", 2)});
  Open();
  TestClock clock(100.0);
  Publish({-1.0, -1.0});
  clock.Advance(1.0);
  // The channel is given by its number, so 1 is meter 0.
  document_->SetChannelMuted("A", 1, true);
  Publish({-1.0, -1.0});
  // One second after the catch the peak has fallen by 0.25 * 1 * 1, without the 4 s of hold. At
  // two seconds the fall would be 0.25 * 4 = 1, more than the 71 / 78 it began with, so it stops
  // at 0.
  EXPECT_DOUBLE_EQ(MeterAt(0).peak, 71.0 / 78.0 - 0.25) << "falling as if the hold had ended at the catch";
  EXPECT_DOUBLE_EQ(MeterAt(1).peak, 71.0 / 78.0) << "the other channel holds";
  clock.Advance(1.0);
  Publish({-1.0, -1.0});
  EXPECT_DOUBLE_EQ(MeterAt(0).peak, 0.0) << "no new peak while muted";
  EXPECT_FALSE(MeterAt(0).greenBar->IsHidden()) << "the bar itself still shows the level";
  EXPECT_EQ(MeterAt(0).muteButton->contents.value, meters_->MuteImage(true));
}

TEST_F(MeterWindowTest, APressDraggedOffTheButtonTogglesNothingAndAReleaseOverItToggles) {
  // Two tracks share a name. Meters 0 and 1 belong to the first "A", 2 and 3 to the second, 4 and
  // 5 to "B".
  UseTracks({Track("A", 2), Track("A", 2), Track("B", 2)});
  Open();
  const Meter& meter = MeterAt(0);
  const auto before = presentation_->channelMatrix();
  const Zell::DPoint on = CentreOf(meter.soloButton);

  Mouse(QEvent::MouseButtonPress, on);
  EXPECT_EQ(meter.soloButton->contents.value, meters_->SoloImage(true)) << "what a release would make";
  // x = 300 lies on the meter, which runs from 112 to 316, and so is well off the button at 74.
  // Leaving shows the real state again and coming back shows the preview again.
  Mouse(QEvent::MouseMove, Zell::DPoint(300, on.y));
  EXPECT_EQ(meter.soloButton->contents.value, meters_->SoloImage(false));
  Mouse(QEvent::MouseMove, on);
  EXPECT_EQ(meter.soloButton->contents.value, meters_->SoloImage(true));
  Mouse(QEvent::MouseMove, Zell::DPoint(300, on.y));
  Mouse(QEvent::MouseButtonRelease, Zell::DPoint(300, on.y));
  // The matrix is replaced by a new object when something is toggled, so comparing the pointers is
  // enough to show that nothing was.
  EXPECT_EQ(presentation_->channelMatrix(), before) << "nothing toggled";
  EXPECT_EQ(meter.soloButton->contents.value, meters_->SoloImage(false)) << "its state again";
  EXPECT_FALSE(meters_->MouseTracker()->IsCapturing());

  Mouse(QEvent::MouseButtonPress, on);
  Mouse(QEvent::MouseButtonRelease, on);
  ASSERT_NE(presentation_->channelMatrix(), before) << "a new matrix";
  const auto& rows = presentation_->channelMatrix()->Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Rows are indexed by track and then by channel, both from 0. The toggle goes by track name and
  // channel, so the first channel of both "A" tracks changes while their second channel and "B" do
  // not.
  EXPECT_TRUE(rows[0][0].solo);
  EXPECT_TRUE(rows[1][0].solo) << "every track of the name";
  EXPECT_FALSE(rows[0][1].solo);
  EXPECT_FALSE(rows[2][0].solo);
  EXPECT_FALSE(rows[0][0].mute);
  EXPECT_EQ(meter.soloButton->contents.value, meters_->SoloImage(true));
  EXPECT_EQ(MeterAt(2).soloButton->contents.value, meters_->SoloImage(true)) << "all buttons refreshed";

  // The mute button of the second channel of "B".
  Mouse(QEvent::MouseButtonPress, CentreOf(MeterAt(5).muteButton));
  Mouse(QEvent::MouseButtonRelease, CentreOf(MeterAt(5).muteButton));
  EXPECT_TRUE(presentation_->channelMatrix()->Rows()[2][1].mute);
  EXPECT_TRUE(presentation_->channelMatrix()->Rows()[0][0].solo) << "the solo stays";

  // A press beside the buttons does nothing.
  const auto matrix = presentation_->channelMatrix();
  Mouse(QEvent::MouseButtonPress, CentreOf(meter.frame));
  Mouse(QEvent::MouseButtonRelease, CentreOf(meter.frame));
  EXPECT_EQ(presentation_->channelMatrix(), matrix);
}

// A quick second click arrives as a double-click event; it toggles back what the first click toggled.
TEST_F(MeterWindowTest, MutingAndAtOnceUnmutingAChannelLeavesItPlaying) {
  UseTracks({Track("A", 2)});
  Open();
  const Zell::DPoint on = CentreOf(MeterAt(1).muteButton);
  Mouse(QEvent::MouseButtonPress, on);
  Mouse(QEvent::MouseButtonRelease, on);
  ASSERT_NE(presentation_->channelMatrix(), nullptr);
  EXPECT_TRUE(presentation_->channelMatrix()->Rows()[0][1].mute) << "the first click mutes";
  Mouse(QEvent::MouseButtonDblClick, on);
  Mouse(QEvent::MouseButtonRelease, on);
  EXPECT_FALSE(presentation_->channelMatrix()->Rows()[0][1].mute) << "the second click unmutes";
  EXPECT_EQ(MeterAt(1).muteButton->contents.value, meters_->MuteImage(false));
  EXPECT_FALSE(meters_->MouseTracker()->IsCapturing());
}

TEST_F(MeterWindowTest, ChangesInOneBatchRunOneWash) {
  UseTracks({Track("A", 2)});
  Open();
  // Opening the window has already run some washes, so the test counts from here.
  const std::size_t washes = meters_->WashCount();
  const auto label = meters_->TrackLabels().at(0);
  {
    Zell::DChangeBatch batch;
    document_->SetChannelMuted("A", 1, true);
    document_->SetChannelSoloed("A", 2, true);
    document_->audioLayoutChanged.NotifyObservers();
    // Inside the batch the changes merely gather as flags; the wash runs when the batch goes out
    // of scope. What depends on the refresh can therefore be checked only after the closing brace.
    EXPECT_EQ(meters_->PendingFlags(), MeterWindowController::kDirtyMeters | MeterWindowController::kDirtyLabels);
    EXPECT_EQ(meters_->WashCount(), washes);
  }
  EXPECT_EQ(meters_->WashCount(), washes + 1);
  EXPECT_EQ(meters_->PendingFlags(), 0u);
  EXPECT_NE(meters_->TrackLabels().at(0), label) << "rebuilt";
  EXPECT_EQ(MeterAt(0).muteButton->contents.value, meters_->MuteImage(true));
  EXPECT_EQ(MeterAt(1).soloButton->contents.value, meters_->SoloImage(true));
}

TEST_F(MeterWindowTest, AFallingAndRisingChannelCountReusesTheMetersAndTheirLevels) {
  UseTracks({Track("A", 8)});
  Open();
  TestClock clock(100.0);
  Publish(std::vector<double>(8, -10.0));
  std::vector<std::shared_ptr<DesktopAnimation::Layer>> frames;
  for (const Meter& meter : meters_->Meters()) frames.push_back(meter.frame);

  UseTracks({Track("A", 2)});
  // Meters beyond the shown count are kept for later and just taken out of the root layer, so the
  // length of this list is not the number of rows on screen.
  EXPECT_EQ(meters_->Meters().size(), 8u);
  EXPECT_EQ(meters_->ShownMeterCount(), 2u);
  EXPECT_EQ(MeterAt(5).frame->Superlayer(), nullptr) << "it left the root layer";
  EXPECT_EQ(Window()->contentSize_().height, 56.0);

  UseTracks({Track("B", 8)});
  ASSERT_EQ(meters_->Meters().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // The same layers and the displayed level of 62, which is -10 above the floor of -72, have
    // survived being hidden. The name must be the new track's, so a reused meter keeps its levels
    // but not its labels.
    EXPECT_EQ(MeterAt(i).frame, frames[i]);
    EXPECT_EQ(MeterAt(i).displayed, 62.0);
    EXPECT_EQ(MeterAt(i).trackName, "B");
    EXPECT_EQ(MeterAt(i).frame->Superlayer(), meters_->RootLayer());
  }
  EXPECT_EQ(Window()->contentSize_().height, 176.0);
}

TEST_F(MeterWindowTest, ItFollowsTheFrontmostDocumentAndItsPresentation) {
  UseTracks({Track("A", 2)});
  Open();
  EXPECT_EQ(meters_->document_(), document_);
  auto other = Zell::DCreate<SPresentation>();
  other->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{Track("C", 1)};
  document_->presentation = other;
  EXPECT_EQ(meters_->Presentation(), other);
  EXPECT_EQ(MeterAt(0).trackName, "C");
  // The old presentation's levels no longer reach the meters.
  TestClock clock(100.0);
  presentation_->SetMeterLevels({0.0});
  EXPECT_TRUE(MeterAt(0).greenBar->IsHidden());
  other->SetMeterLevels({0.0});
  EXPECT_FALSE(MeterAt(0).greenBar->IsHidden());

  Zell::DApp()->frontmostDocument_ = nullptr;
  EXPECT_EQ(meters_->Presentation(), nullptr);
  EXPECT_EQ(meters_->ShownMeterCount(), 0u);
  // The last document's observers went with it.
  document_->presentation = presentation_;
  EXPECT_EQ(meters_->Presentation(), nullptr);
}

TEST_F(MeterWindowTest, TheMetersAreDrawnInTheView) {
  // With the frame tick set by hand, the two ticks below bring the layers up to date before the
  // view is grabbed. The tick is shared by the whole process, so it is given back at the end.
  DesktopAnimation::FrameTick::Instance().SetManual(true);
  UseTracks({Track("A", 2)});
  Open();
  TestClock clock(100.0);
  Publish({-10.0, -2.0});
  DesktopAnimation::FrameTick::Instance().Tick(1.0);
  DesktopAnimation::FrameTick::Instance().Tick(2.0);
  const QImage shown = View()->Element()->grab().toImage();
  ASSERT_FALSE(shown.isNull());
  // The meter begins at x = 112 and the first row's centre is at y = 18, so 120 is near the start
  // of the bar, where a level of -10 is green.
  const QColor green = shown.pixelColor(120, 18);
  EXPECT_GT(green.green(), 200);
  EXPECT_LT(green.red(), 60);
  // A level of -2 reaches 70 / 78 = 0.897 and yellow begins at 66 / 78 = 0.846, so 0.88 of the
  // length is inside the yellow part. The second row's centre is at 38.
  const QColor yellow = shown.pixelColor(112 + int(204 * 0.88), 38);
  EXPECT_GT(yellow.red(), 200);
  EXPECT_GT(yellow.green(), 200);
  DesktopAnimation::FrameTick::Instance().SetManual(false);
}

TEST_F(MeterWindowTest, TransportKeysInTheMeterWindowReachTheFrontmostPlayer) {
  UseTracks({Track("A", 2)});
  Open();
  QWidget* platform = Window()->GetPlatformWindow();
  // Space is sent as press and release and must give a single TogglePlay; for K the press alone is
  // enough, and it stops the shuttle with a step of 0.
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(platform, &event);
  }
  QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
  QApplication::sendEvent(platform, &key);
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"TogglePlay", "Shuttle(0)"}));
}

TEST_F(MeterWindowTest, ACommandTheWindowLacksComesFromThePlayerThenTheDocument) {
  Open();
  meters_->SetAction("cmd_meters_own", [] {});
  // Both the player and the document know "cmd_both", so the result shows which of them is asked
  // first.
  player_->SetAction("cmd_both", [] {});
  document_->SetAction("cmd_both", [] {});
  document_->SetAction("cmd_document_only", [] {});
  EXPECT_EQ(meters_->FindCommand("cmd_meters_own"), meters_->CommandGroup()->FindCommand("cmd_meters_own"));
  EXPECT_EQ(meters_->FindCommand("cmd_both"), player_->FindCommand("cmd_both"));
  EXPECT_EQ(meters_->FindCommand("cmd_document_only"), document_->FindCommand("cmd_document_only"));
  // The comparison above would also hold if both sides were null.
  EXPECT_NE(meters_->FindCommand("cmd_document_only"), nullptr);
  EXPECT_EQ(meters_->FindCommand("cmd_nobody"), nullptr);
  // The document's own commands (its transport and mute and solo) come through.
  EXPECT_NE(meters_->FindCommand("cmd_toggle_play"), nullptr);

  // A document without its player is not asked.
  document_->mainWindowController_ = nullptr;
  // The document still has the command; without a player controller the search does not get as far
  // as the document.
  EXPECT_EQ(meters_->FindCommand("cmd_document_only"), nullptr);
}

}  // namespace

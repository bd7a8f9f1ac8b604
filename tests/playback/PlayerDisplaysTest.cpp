// The player window offscreen: the views the "Player" template gives, what the read-outs, buttons,
// placeholders, scrubber and volume bars show, and the commands that change them.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PlayerLoadingKit.h"
#include "animation/layer/Layer.h"
#include "animation/layer/ShapeLayer.h"
#include "animation/view/AnimView.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/DPreferences.h"
#include "app/resources/DAppResources.h"
#include "core/xml/DObjectFactory.h"
#include "playback/window/PlayerScrubber.h"
#include "playback/window/PlayerVolumeSlider.h"
#include "video/view/VideoView.h"
#include "views/controls/DButtonXp.h"
#include "views/controls/DStaticTextXp.h"
#include "views/images/DImage.h"
#include "playback/IPlaceholderImages.h"
#include "playback/IPlayerDocument.h"
#include "views/trackers/MouseTrackerXp.h"
#include "views/view/DStandardViewTypes.h"
#include "views/window/DWindow.h"

namespace {

using namespace tavrel::test;
using Quillmarsh::Mox::CAssetVideoReader;

// One second in the player's ticks of 100 ns.
constexpr int64_t kSecond = 10'000'000;

// The document model's keys that the displays read, beyond loading's.
class DisplaysModel : public TestDocumentModel {
 public:
  Zell::DPropertyT<std::string> timeFormat{this, "TimeFormat"};
  Zell::DPropertyT<bool> showRemainingTime{this, "ShowRemainingTime", false};
};

// A tracker whose pointer the test places; capture is recorded.
class PlacedMouseTracker : public Tavrel::MouseTrackerXp {
 public:
  void BeginMouseCapture() override { capturing = true; }
  void EndMouseCapture() override { capturing = false; }
  bool IsCapturing() override { return capturing; }
  // Answers with whatever the test stored. A press or release is then simulated by setting
  // `location` and notifying the observers of mouseDown_ or mouseUp_.
  Zell::DPoint MouseLocationInView() override { return location; }

  Zell::DPoint location;
  bool capturing = false;
};

class DisplaysPlayer : public LoadingPlayer {
 public:
  std::vector<std::shared_ptr<PlacedMouseTracker>> trackers;  // the scrubber's, then the slider's

 protected:
  // Keeps every tracker it gives out. Tests find them by order of creation, so index 0 is the
  // scrubber's and index 1 the volume slider's.
  std::shared_ptr<Tavrel::MouseTrackerXp> CreateMouseTracker() override {
    trackers.push_back(Zell::DCreate<PlacedMouseTracker>());
    return trackers.back();
  }

 public:
  // The scrubber's own hit test, not the test kit's stand-in.
  std::optional<double> HitTrimHandle(TrimHandle handle) override { return PlayerControllerXp::HitTrimHandle(handle); }
};

// Two separate image objects, so comparing pointers tells which of the placeholders a view was
// given.
class Placeholders : public Tavrel::IPlaceholderImages {
 public:
  std::shared_ptr<Zell::DImageXp> AudioOnlyImage() override { return audioOnly; }
  std::shared_ptr<Zell::DImageXp> UnsupportedVideoImage() override { return unsupported; }
  std::shared_ptr<Zell::DImageXp> audioOnly = Zell::DCreate<Zell::DImage>();
  std::shared_ptr<Zell::DImageXp> unsupported = Zell::DCreate<Zell::DImage>();
};

// Sets up the types, images and templates once per process. The flag is raised before the work, so
// a failed attempt is not repeated. The ASSERT leaves only this function; a caller notices through
// the window it then lacks.
void RegisterPlayerTemplate() {
  static bool done = false;
  if (done) return;
  done = true;
  Zell::DApp();
  Zell::DStandardViewTypes::Install();
  Zell::DObjectFactory::RegisterStandardTypes();
  Zell::DObjectFactory::Register<Tavrel::VideoView>();
  Zell::DObjectFactory::Register<DesktopAnimation::AnimView>();
  auto resources = Zell::DAppRes();
  ASSERT_NE(resources, nullptr);
  resources->LoadImageSets("images.xml");
  resources->LoadViewTemplates("player.xml");
}

// A document that indexes for as long as the test says, at the progress it says.
class IndexingDocument : public Zell::DObject, public Tavrel::IPlayerDocument {
 public:
  bool IsIndexing() const override { return indexing; }
  double IndexingProgress() const override { return progress; }
  // Counts only the calls that carry an estimate, so a test can tell an update during indexing
  // from a final one.
  void UpdatePresentationDurations(bool estimated) override { estimates += estimated ? 1 : 0; }
  bool indexing = false;
  double progress = 1.0;
  int estimates = 0;
};

class PlayerDisplays : public ::testing::Test {
 protected:
  // The template has to be registered before LoadWindow, which builds the window from it. The
  // document, model and surface are attached first as well, so the views find them when they are
  // made.
  void SetUp() override {
    RegisterPlayerTemplate();
    Tavrel::IPlaceholderImages::SetInstance(placeholders);
    player->SetDocument(document, model);
    player->SetVideoSurface(surface);
    player->LoadWindow();
    ASSERT_NE(player->Window(), nullptr);
  }
  void TearDown() override {
    player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
    // The instance is shared by the whole process, so the test's placeholders are taken out again.
    Tavrel::IPlaceholderImages::SetInstance({});
    // The application keeps a window's controller until the window closes; once it lets go nothing
    // else may keep the player, whose sound stream would otherwise follow the default sink on.
    if (const auto application = Zell::DAppIfCreated()) application->RemoveWindowController(player);
    // A weak pointer does not keep the player alive, so it shows whether dropping the fixture's
    // pointer was enough. Any owner left over, such as a callback holding the player, fails the
    // test here.
    const std::weak_ptr<DisplaysPlayer> closed = player;
    player.reset();
    EXPECT_TRUE(closed.expired());
  }

  // Null when there is no view of that name and also when it is of another type, so a null check
  // covers both.
  template <class View>
  std::shared_ptr<View> ViewNamed(const std::string& name) {
    return std::dynamic_pointer_cast<View>(player->FindWindowView(name));
  }
  // Any number other than 1 gives the second read-out.
  std::shared_ptr<Zell::DButtonXp> Timecode(int which) {
    return ViewNamed<Zell::DButtonXp>(which == 1 ? "Timecode1" : "Timecode2");
  }
  // A synthetic 30 fps video of `frames` frames (100 units a frame on a scale of 3000).
  void GiveVideo(int64_t frames) {
    // The duration is set here as well, since the read-outs and the scrubber work from it. 300
    // frames give exactly 100,000,000 ticks; 100 frames would be 33,333,333.3 and become
    // 33,333,334.
    player->SetVideoReader(MoxPtr<CAssetVideoReader>::FromReturned(new SyntheticVideoReader(frames, 100, 3000)));
    // Rounded up, as frame times in ticks are.
    player->TransportModel()->durationTicks = (frames * kSecond + 29) / 30;
  }
  // The trim is in ticks and is set before the player gets the presentation. The pointer is
  // returned so that a test can go on changing the same object.
  std::shared_ptr<SPresentation> Presentation(uint32_t mode, int64_t trimIn, int64_t trimOut) {
    auto presentation = Zell::DCreate<SPresentation>();
    presentation->trimIn = trimIn;
    presentation->trimOut = trimOut;
    player->SetPresentation(presentation, mode);
    return presentation;
  }

  std::shared_ptr<Placeholders> placeholders = std::make_shared<Placeholders>();
  std::shared_ptr<DisplaysPlayer> player = Zell::DCreate<DisplaysPlayer>();
  std::shared_ptr<DisplaysModel> model = Zell::DCreate<DisplaysModel>();
  std::shared_ptr<IndexingDocument> document = Zell::DCreate<IndexingDocument>();
  std::shared_ptr<RecordingSurface> surface = Zell::DCreate<RecordingSurface>();
};

// The calls below must cope with a missing window: each display update returns without a view to
// write to, and toggling the fps row leaves it reported as hidden.
TEST(PlayerWindow, WithoutTheTemplateThePlayerHasNoWindowAndItsDisplaysDoNothing) {
  // No template is registered in this process (each test runs in its own).
  auto player = Zell::DCreate<DisplaysPlayer>();
  player->LoadWindow();
  EXPECT_EQ(player->Window(), nullptr);
  player->UpdateTimeDisplay();
  player->UpdateScrubber();
  player->UpdateTrimMarks();
  player->UpdateVolumeBars();
  player->UpdateWindowTitle();
  player->OnFullScreenChanged();
  player->ToggleFpsDisplay();
  EXPECT_FALSE(player->IsFpsDisplayVisible());
  EXPECT_EQ(player->Scrubber(), nullptr);
}

TEST_F(PlayerDisplays, TheTemplateHoldsEveryViewThePlayerDrives) {
  for (const char* name :
       {"FpsDisplayRow", "FpsDisplay", "SpeedDisplayRow", "SpeedDisplayIcon", "SpeedDisplayText", "TransportControlRow",
        "TransportView", "VideoView", "Timecode1", "Timecode2", "Scrubber", "VolumeSlider", "MuteButton", "PlayButton"})
    EXPECT_NE(player->FindWindowView(name), nullptr) << name;
  auto video = ViewNamed<Tavrel::VideoViewXp>("VideoView");
  ASSERT_NE(video, nullptr);
  EXPECT_NE(video->FindViewByName("ReportProblemView"), nullptr);
  EXPECT_NE(ViewNamed<DesktopAnimation::AnimViewXp>("Scrubber"), nullptr);
  EXPECT_NE(ViewNamed<Zell::DButtonXp>("Timecode1"), nullptr);
  // The flair is the transport view's height, padded up to the control row's.
  EXPECT_GT(player->TransportViewHeight(), 0.0);
  EXPECT_DOUBLE_EQ(video->flairHeight_(), player->TransportViewHeight());
  // Height and padding of the flair add up to the control row's height, so the strip under the
  // picture matches the row that lies on it.
  EXPECT_DOUBLE_EQ(video->flairPadding_(), player->ControlRowHeight() - player->TransportViewHeight());
  // The scrubber's layers and the volume bars are built, and the command closes the window.
  ASSERT_NE(player->Scrubber(), nullptr);
  EXPECT_EQ(player->Scrubber()->Root()->Sublayers().size(), 7u);
  // The playhead comes last among the seven layers, which puts it in front of the track, shades
  // and handles.
  EXPECT_EQ(player->Scrubber()->Root()->Sublayers().back(), player->Scrubber()->Playhead());
  ASSERT_NE(player->VolumeSlider(), nullptr);
  EXPECT_EQ(player->VolumeSlider()->Bars().size(), 8u);
  EXPECT_NE(player->FindCommand("cmd_close"), nullptr);
}

// A read-out must not change its width while its text changes, or the controls next to it would
// move. The expected widths therefore depend only on the length of the video, not on format or
// remaining time.
TEST_F(PlayerDisplays, ReadoutsKeepTheWidthOfTheirWidestFormInEveryFormat) {
  struct Case {
    int64_t frames;
    double width1, width2;
    const char* widestClock;
  };
  // 30 fps: 108000 frames are one hour. The first read-out is as wide as a time code (86), the second
  // as the remaining time, one character more than the total.
  for (const Case& c : {Case{300, 86, 74, "00:00.00"}, Case{108000, 86, 86, "0:00:00.00"}}) {
    GiveVideo(c.frames);
    for (const char* format : {"hmsf", "frames", "timecode"}) {
      for (const bool remaining : {false, true}) {
        SCOPED_TRACE(std::to_string(c.frames) + " " + format + (remaining ? " remaining" : ""));
        model->timeFormat = std::string(format);
        model->showRemainingTime = remaining;
        // 65.5 seconds. This position lies past the end of the 10 second video, and the widths
        // must hold there too.
        player->TransportModel()->positionTicks = 65 * kSecond + kSecond / 2;
        player->UpdateTimeDisplay();
        EXPECT_EQ(Timecode(1)->minWidth_(), c.width1);
        EXPECT_EQ(Timecode(2)->minWidth_(), c.width2);
        // The window measures the widest texts in its own font.
        EXPECT_NE(Timecode(1)->sizingTitles_().find(c.widestClock), std::string::npos) << Timecode(1)->sizingTitles_();
        // The form with a semicolon is the widest time code and is listed for sizing even though
        // this video runs at a plain 30 fps.
        EXPECT_NE(Timecode(1)->sizingTitles_().find("00:00:00;00"), std::string::npos);
        EXPECT_NE(Timecode(2)->sizingTitles_().find(std::string("-") + c.widestClock), std::string::npos);
      }
    }
  }
  model->timeFormat = std::string("hmsf");
  model->showRemainingTime = false;
  player->UpdateTimeDisplay();
  // The hour-long video of the last round is still loaded, and the position is still 65.5 s: one
  // minute and 5.50 seconds.
  EXPECT_EQ(Timecode(1)->title_(), "01:05.50");
  EXPECT_EQ(Timecode(2)->title_(), "1:00:00.00");
  model->showRemainingTime = true;
  player->UpdateTimeDisplay();
  // 3600 - 65.5 = 3534.5 seconds, which is 58 minutes and 54.50 seconds, with the sign that marks
  // remaining time.
  EXPECT_EQ(Timecode(2)->title_(), "-58:54.50");
  EXPECT_TRUE(Timecode(2)->enabled_());
}

TEST_F(PlayerDisplays, FrameReadoutsCountFramesAndTheTimeCodeFormatLeavesTheSecondEmpty) {
  model->timeFormat = std::string("frames");
  // Chosen around changes in the number of digits, plus an empty video. The sizing text has one
  // zero per digit of the total: 99 frames give "-00 F", 100 give "-000 F".
  for (const int64_t frames : {0, 99, 100, 999}) {
    GiveVideo(frames);
    player->UpdateTimeDisplay();
    EXPECT_EQ(Timecode(2)->title_(), std::to_string(frames) + " F");
    EXPECT_NE(Timecode(2)->sizingTitles_().find("-" + std::string(std::to_string(frames).size(), '0') + " F"),
              std::string::npos)
        << Timecode(2)->sizingTitles_();
  }
  // The time code format leaves the second read-out empty and disabled, at its width.
  model->timeFormat = std::string("timecode");
  player->UpdateTimeDisplay();
  EXPECT_EQ(Timecode(1)->minWidth_(), 86);
  EXPECT_EQ(Timecode(1)->title_(), "00:00:00:00");
  EXPECT_FALSE(Timecode(2)->enabled_());
  EXPECT_EQ(Timecode(2)->title_(), "");
  // The last video has 999 frames, about 33 seconds, so the width is that of the form without
  // hours.
  EXPECT_EQ(Timecode(2)->minWidth_(), 74);
}

TEST_F(PlayerDisplays, TheSpeedRowShowsHalfOrWholeTimesWithTheDirectionsIcon) {
  auto row = player->FindWindowView("SpeedDisplayRow");
  auto text = ViewNamed<Zell::DStaticTextXp>("SpeedDisplayText");
  auto icon = player->FindWindowView("SpeedDisplayIcon");
  struct Case {
    double speed;
    bool visible;
    std::string text, icon;
  };
  // The sign picks the icon and the size picks the text. Any of the tested speeds below one reads
  // as a half, so 0.25 shows the same text as 0.5; normal speed and standstill hide the row.
  for (const Case& c : {Case{-0.5, true, "½x", "SpeedBwd"}, Case{0.25, true, "½x", "SpeedFwd"},
                        Case{-4.0, true, "4x", "SpeedBwd"}, Case{1.0, false, "", ""}, Case{0.0, false, "", ""}}) {
    player->TransportModel()->playbackSpeed = c.speed;
    player->UpdateSpeedDisplay(true);
    EXPECT_EQ(row->visible_(), c.visible) << c.speed;
    // A hidden row's text and icon are not checked, because what they hold then does not matter.
    if (!c.visible) continue;
    EXPECT_EQ(text->text_(), c.text) << c.speed;
    EXPECT_EQ(icon->imageName_(), c.icon) << c.speed;
  }
  player->TransportModel()->playbackSpeed = 2.0;
  // With false the row hides although the speed of 2 would otherwise show it.
  player->UpdateSpeedDisplay(false);
  EXPECT_FALSE(row->visible_());
}

TEST_F(PlayerDisplays, TheFpsRowTogglesAndShowsTheMeasuredRate) {
  EXPECT_FALSE(player->IsFpsDisplayVisible());
  // Set before the row is shown, so the text has to be filled in by the toggle itself and not by a
  // later measurement.
  player->TransportModel()->playbackFps = 24;
  player->ToggleFpsDisplay();
  EXPECT_TRUE(player->IsFpsDisplayVisible());
  EXPECT_EQ(ViewNamed<Zell::DStaticTextXp>("FpsDisplay")->text_(), "24 fps");
  player->ToggleFpsDisplay();
  EXPECT_FALSE(player->IsFpsDisplayVisible());
}

TEST_F(PlayerDisplays, TheButtonsFollowTheMuteAndThePlayState) {
  auto mute = player->FindWindowView("MuteButton");
  auto slider = player->FindWindowView("VolumeSlider");
  player->UpdateMuteButton();
  EXPECT_EQ(mute->imageName_(), "Speaker");
  EXPECT_TRUE(slider->visible_());
  model->mute = true;
  player->UpdateMuteButton();
  EXPECT_EQ(mute->imageName_(), "Mute");
  // The bars stay (dimmed) so that the speaker does not move under the pointer.
  EXPECT_TRUE(slider->visible_());

  auto play = player->FindWindowView("PlayButton");
  // The button shows what a press would do. Starting and Restarting already count as playing and
  // offer the pause; Seeking and Finished offer play.
  for (const auto& [state, image] :
       std::vector<std::pair<Tavrel::PlayState, std::string>>{{Tavrel::PlayState::Starting, "PauseButton"},
                                                              {Tavrel::PlayState::Playing, "PauseButton"},
                                                              {Tavrel::PlayState::Restarting, "PauseButton"},
                                                              {Tavrel::PlayState::Seeking, "PlayButton"},
                                                              {Tavrel::PlayState::Finished, "PlayButton"}}) {
    player->TransportModel()->playerState = state;
    player->UpdatePlayButton();
    EXPECT_EQ(play->imageName_(), image) << static_cast<int>(state);
  }
}

TEST_F(PlayerDisplays, TheTitleNamesTheFile) {
  player->UpdateWindowTitle();
  // No presentation is set yet, so the title is the application's name alone.
  EXPECT_EQ(player->Window()->AsStringForKeyPath("Title"), "Tavrel");
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  player->SetPresentation(file.presentation, 0);
  player->UpdateWindowTitle();
  const std::string name = file.loaded.asset->filename();
  // With an empty name the comparison below would say nothing about the file.
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(player->Window()->AsStringForKeyPath("Title"), name + " - Tavrel");
}

TEST_F(PlayerDisplays, AnAudioOnlyFileShowsItsPlaceholder) {
  ShownFile file("tone.wav");
  ASSERT_TRUE(file.Opened());
  player->SetPresentation(file.presentation, 0);
  player->LoadMedia();
  ASSERT_TRUE(bool(player->CurrentAudioReader()));
  player->UpdateVideoViewContent();
  auto video = ViewNamed<Tavrel::VideoViewXp>("VideoView");
  // Compared by pointer with the image of the fixture, which proves that the audio-only one was
  // taken and not the one for undecodable video.
  EXPECT_EQ(video->placeholderImage_(), placeholders->audioOnly);
  EXPECT_EQ(video->surface_(), nullptr);
  EXPECT_FALSE(video->FindViewByName("ReportProblemView")->visible_());
  // Without video the clock is the only format, and the preference keeps the user's choice.
  Zell::DPrefs()->SetStringForKeyPath("DefaultTimeFormat", "timecode");
  model->timeFormat = std::string("frames");
  // From "frames" a video would go on to "timecode"; without one the model falls to the clock. The
  // preference was set to a different value beforehand, so a stray write to it would be seen.
  player->CycleTimeFormat();
  EXPECT_EQ(model->timeFormat(), "hmsf");
  EXPECT_EQ(Zell::DPrefs()->AsStringForKeyPath("DefaultTimeFormat"), "timecode");
}

TEST_F(PlayerDisplays, AVideoThatCannotBeDecodedOffersAProblemReport) {
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  // An empty reader plays the part of a video that no decoder takes. It must be in place before
  // LoadMedia, which asks for the reader.
  player->videoReaderMaker = [] { return MoxPtr<CAssetVideoReader>(); };
  player->SetPresentation(file.presentation, 0);
  player->LoadMedia();
  ASSERT_FALSE(bool(player->CurrentVideoReader()));
  player->UpdateVideoViewContent();
  auto video = ViewNamed<Tavrel::VideoViewXp>("VideoView");
  EXPECT_EQ(video->placeholderImage_(), placeholders->unsupported);
  // The report is offered for video that could not be decoded; for a file that is audio only it
  // stays hidden.
  EXPECT_TRUE(video->FindViewByName("ReportProblemView")->visible_());
}

TEST_F(PlayerDisplays, VolumeBarsLightUpToTheVolumeAndMutingHalvesThemAndLocksThePointer) {
  GiveVideo(300);
  const auto opacities = [&] {
    std::vector<float> out;
    for (const auto& bar : player->VolumeSlider()->Bars()) out.push_back(bar->Opacity());
    return out;
  };
  // An unlit bar has opacity 0.2, a lit one 1.0.
  const std::vector<float> none(8, 0.2f);
  std::vector<float> one(8, 0.2f);
  one[0] = 1.0f;
  model->volume = 0.0;
  player->UpdateVolumeBars();
  EXPECT_EQ(opacities(), none);
  // Each of the eight bars covers 0.125 of the volume, but any volume above zero lights the first
  // one, so a very low volume still differs from none.
  model->volume = 0.01;
  player->UpdateVolumeBars();
  EXPECT_EQ(opacities(), one);
  model->mute = true;
  player->UpdateVolumeBars();
  const std::vector<float> muted = opacities();
  // Muting halves what is there, 1.0 to 0.5 and 0.2 to 0.1, so the volume can still be read from
  // the bars.
  for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(muted[i], one[i] / 2) << i;

  ASSERT_EQ(player->trackers.size(), 2u);
  const std::shared_ptr<PlacedMouseTracker>& pointer = player->trackers[1];
  // With the padding, 48 of the 60 units count. The pointer at 30 is (30 - 6) / 48 = 0.5 of the
  // volume.
  player->FindWindowView("VolumeSlider")->frame_ = Zell::DRect(0, 0, 60, 36);  // padded 6 at either end
  pointer->location = Zell::DPoint(30, 5);                                     // the middle
  // Still muted: the press neither changes the volume nor starts a capture.
  pointer->mouseDown_.NotifyObservers();
  EXPECT_DOUBLE_EQ(model->volume(), 0.01);
  EXPECT_FALSE(pointer->capturing);
  // Unmuted, a press takes the volume from the pointer and holds it to the release.
  model->mute = false;
  pointer->mouseDown_.NotifyObservers();
  EXPECT_TRUE(pointer->capturing);
  EXPECT_DOUBLE_EQ(model->volume(), 0.5);
  pointer->location = Zell::DPoint(66, 5);
  // The release applies its own position, as no move came in between. 66 would be 60 / 48 = 1.25
  // and is held at 1.0.
  pointer->mouseUp_.NotifyObservers();
  EXPECT_DOUBLE_EQ(model->volume(), 1.0);
  EXPECT_FALSE(pointer->capturing);
}

TEST_F(PlayerDisplays, CyclingTheTimeFormatStoresItAsTheDefault) {
  GiveVideo(300);
  // Three steps close the circle and the fourth enters it again, so the wrap from "hmsf" to
  // "frames" is covered. Model and preference are checked after every step.
  for (const char* next : {"frames", "timecode", "hmsf", "frames"}) {
    player->CycleTimeFormat();
    EXPECT_EQ(model->timeFormat(), next);
    EXPECT_EQ(Zell::DPrefs()->AsStringForKeyPath("DefaultTimeFormat"), next);
  }
  // The check is relative to the value found, so it holds whichever way the setting starts.
  const bool shown = model->showRemainingTime();
  player->ToggleRemainingTime();
  EXPECT_EQ(model->showRemainingTime(), !shown);
  EXPECT_EQ(Zell::DPrefs()->AsBoolForKeyPath("DefaultShowRemainingTime"), !shown);
}

// Gives the scrubber a fixed size, so the tests can work out layer positions by hand.
class ScrubberLayout : public PlayerDisplays {
 protected:
  void SetUp() override {
    PlayerDisplays::SetUp();
    view = ViewNamed<DesktopAnimation::AnimViewXp>("Scrubber");
    ASSERT_NE(view, nullptr);
    // 400 x 36: the unit is 4, the centre (200, 18), the track 368 wide.
    view->frame_ = Zell::DRect(0, 0, 400, 36);
    scrubber = player->Scrubber();
  }
  std::shared_ptr<DesktopAnimation::AnimViewXp> view;
  std::shared_ptr<Tavrel::PlayerScrubber> scrubber;
};

TEST_F(ScrubberLayout, TheLayersFollowTheViewsSize) {
  // In units of 4, the track is three high and leaves 32, eight units, of the view's width free.
  // The playhead is six units high and the handles are three by three.
  EXPECT_EQ(scrubber->Track()->Bounds(), Zell::DRect(0, 0, 368, 12));
  EXPECT_EQ(scrubber->Track()->Position(), Zell::DPoint(200, 18));
  EXPECT_FLOAT_EQ(scrubber->Track()->BorderWidth(), 1.0f);
  EXPECT_EQ(scrubber->Playhead()->Bounds(), Zell::DRect(0, 0, 1, 24));
  EXPECT_EQ(scrubber->TrimInHandle()->Bounds(), Zell::DRect(0, 0, 12, 12));
  EXPECT_NE(scrubber->TrimOutHandle()->Path(), nullptr);
  // The right end of the track: 200 + 184. The bar is placed by that end and grows to the left
  // from it as more remains to be indexed.
  EXPECT_EQ(scrubber->UnindexedBar()->Position(), Zell::DPoint(384, 18));
  const Zell::DThickness padding = scrubber->Tracker()->trackPadding_();
  // 16 from the view's edge to the track and half of the playhead's width of 1, so a pointer
  // position maps to the middle of the playhead.
  EXPECT_DOUBLE_EQ(padding.left, 16.5);
  EXPECT_DOUBLE_EQ(padding.right, 16.5);
  // 40.5 / 9 = 4.5 rounds up to 5; the centre 20.25 rounds to 20.
  view->frame_ = Zell::DRect(0, 0, 20, 40.5);
  EXPECT_EQ(scrubber->Unit(), 5);
  // The room left at both ends would be wider than this view of 20, so the lower limit applies and
  // the width cannot become negative.
  EXPECT_EQ(scrubber->TrackWidth(), 8);  // never below 8
  EXPECT_EQ(scrubber->Track()->Position(), Zell::DPoint(10, 20));
}

TEST_F(ScrubberLayout, ThePlayheadAndTheUnindexedBarFollowThePositionAndTheIndexing) {
  GiveVideo(300);  // 10 s
  // A quarter of the last seekable time and not of the duration, since the playhead reaches the
  // right end at the last frame that can be shown.
  player->TransportModel()->positionTicks = player->LastSeekableTicks() / 4;
  player->UpdateScrubber();
  EXPECT_FALSE(scrubber->Playhead()->IsHidden());
  // The playhead travels 367, the track's 368 less its own width, so it ends inside the track. A
  // quarter of the way is at 108.25.
  EXPECT_NEAR(scrubber->Playhead()->Position().x, 16.5 + 367 * 0.25, 1e-3);
  EXPECT_TRUE(scrubber->UnindexedBar()->IsHidden());
  player->SetVideoReader({});
  player->UpdateScrubber();
  // Without a reader there is no position to show, even though the duration in the model is still
  // set.
  EXPECT_TRUE(scrubber->Playhead()->IsHidden());
}

TEST_F(ScrubberLayout, WhileTheDocumentIndexesTheBarCoversWhatIsNotIndexedAndTheEndIsSeekable) {
  GiveVideo(300);  // 10 s
  auto presentation = Presentation(0, 0, SPresentation::kNoTrimOut);
  // The estimate is in seconds while durationTicks is in ticks; both say ten seconds.
  presentation->estimatedDuration = 10.0;
  presentation->durationTicks = 10 * kSecond;
  document->indexing = true;
  document->progress = 0.25;
  player->UpdateDuration();
  EXPECT_EQ(player->TransportModel()->durationTicks(), 10 * kSecond);
  player->UpdateScrubber();
  // The duration update while indexing asked the document once for estimated durations.
  EXPECT_EQ(document->estimates, 1);
  ASSERT_FALSE(scrubber->UnindexedBar()->IsHidden());
  // A quarter is indexed, so the bar covers the other three quarters, 276 of 368.
  EXPECT_NEAR(scrubber->UnindexedBar()->Bounds().size.width, 368 * 0.75, 1e-9);
  // The estimate may grow: its last frame is not held back.
  EXPECT_EQ(player->LastSeekableTicks(), player->EndTicks());

  // With indexing over the duration is final. The bar goes, and the last frame counts from its
  // start, which puts the last seekable time before the end.
  document->indexing = false;
  player->UpdateDuration();
  player->UpdateScrubber();
  EXPECT_TRUE(scrubber->UnindexedBar()->IsHidden());
  EXPECT_LT(player->LastSeekableTicks(), player->EndTicks());  // the last frame is held back
}

TEST_F(ScrubberLayout, APressOnTheLowerHalfOfATrimHandleGrabsItAndOnTheUpperHalfScrubs) {
  GiveVideo(300);
  Presentation(PlayerControllerXp::kEditMode, 2 * kSecond, 8 * kSecond);
  player->UpdateScrubber();  // the wash's refresh draws the marks with the playhead
  ASSERT_FALSE(scrubber->TrimInHandle()->IsHidden());
  const double end = double(player->LastSeekableTicks());
  // The left end of the track, 200 - 184 = 16, plus the trim's share of its width. Two of nearly
  // ten seconds put the handle's point at about 90.
  const double inX = 200 - 184 + 2 * kSecond / end * 368;
  EXPECT_NEAR(scrubber->TrimInHandle()->Position().x, inX, 1e-9);
  EXPECT_FALSE(scrubber->LeftShade()->IsHidden());
  // The shade covers the part before the trim-in, so it is as wide as the handle is far from the
  // track's left end.
  EXPECT_NEAR(scrubber->LeftShade()->Bounds().size.width, 2 * kSecond / end * 368, 1e-9);

  // The trim-in handle spans inX - 12 .. inX across and 12 .. 24 down.
  const std::shared_ptr<PlacedMouseTracker>& pointer = player->trackers[0];
  // Six to the left of the handle's point, and at 22 in the lower half, which runs from 18 to 24.
  pointer->location = Zell::DPoint(inX - 6, 22);
  const std::optional<double> offset = player->HitTrimHandle(PlayerControllerXp::TrimHandle::In);
  ASSERT_TRUE(offset.has_value());
  // The result is the distance still to go from the pointer, so a drag can keep the handle where
  // it was grabbed.
  EXPECT_NEAR(*offset, 6.5, 1e-9);  // to the handle's point and half the playhead
  pointer->mouseDown_.NotifyObservers();
  EXPECT_TRUE(player->IsDraggingTrimHandle());
  pointer->mouseUp_.NotifyObservers();

  // The same place across but at 14, above the middle: there the press belongs to the scrubber, so
  // the playhead can still be moved where a handle lies.
  pointer->location = Zell::DPoint(inX - 6, 14);
  EXPECT_FALSE(player->HitTrimHandle(PlayerControllerXp::TrimHandle::In).has_value());
  pointer->mouseDown_.NotifyObservers();
  EXPECT_FALSE(player->IsDraggingTrimHandle());
  pointer->mouseUp_.NotifyObservers();
}

TEST_F(ScrubberLayout, TrimMarksHideOutsideEditModeAndWithNothingSeekable) {
  Presentation(PlayerControllerXp::kEditMode, 2 * kSecond, 8 * kSecond);
  // The marks are placed as fractions of the last seekable time. With a duration of zero there is
  // nothing to divide by, so they hide even in edit mode.
  player->TransportModel()->durationTicks = 0;
  player->UpdateTrimMarks();
  EXPECT_TRUE(scrubber->TrimInHandle()->IsHidden());
  EXPECT_TRUE(scrubber->LeftShade()->IsHidden());
  GiveVideo(300);
  // Now there is a length to place the marks in, so only the mode can be what hides them.
  Presentation(0, 2 * kSecond, 8 * kSecond);
  player->UpdateTrimMarks();
  EXPECT_TRUE(scrubber->TrimOutHandle()->IsHidden());
  EXPECT_TRUE(scrubber->RightShade()->IsHidden());
}

TEST_F(ScrubberLayout, InPreviewTheReadoutsAndTheScrubberSpanTheTrim) {
  GiveVideo(300);  // 10 s
  Presentation(PlayerControllerXp::kPreviewMode, 2 * kSecond, 6 * kSecond);
  player->TransportModel()->positionTicks = 4 * kSecond;
  player->UpdateTimeDisplay();
  // The position counts from the trim-in, 4 - 2 = 2 seconds, and the total is the trim's length, 6
  // - 2 = 4 seconds.
  EXPECT_EQ(Timecode(1)->title_(), "00:02.00");
  EXPECT_EQ(Timecode(2)->title_(), "00:04.00");
  player->UpdateScrubber();
  // The trim-in is taken from both the position and the last seekable time, so the playhead starts
  // at the left end of the track when playback starts at the trim-in.
  const double fraction = 2.0 * kSecond / double(player->LastSeekableTicks() - 2 * kSecond);
  EXPECT_NEAR(scrubber->Playhead()->Position().x, 16.5 + 367 * fraction, 1e-3);
  // Elsewhere the whole duration counts.
  Presentation(0, 2 * kSecond, 6 * kSecond);
  player->UpdateTimeDisplay();
  EXPECT_EQ(Timecode(1)->title_(), "00:04.00");
  EXPECT_EQ(Timecode(2)->title_(), "00:10.00");
}

// The real window drawn offscreen: the transport row lies along the bottom over the video's flair
// strip. TAVREL_PLAYER_SNAPSHOT names a PNG file to keep the picture in.
// In full screen the transport row lies over the picture's foot: while it shows, the video view keeps
// subtitles above it; once it has hidden, and out of full screen, they sit at the picture's foot.
TEST_F(PlayerDisplays, WhileTheFullScreenRowShowsSubtitlesKeepAboveIt) {
  GiveVideo(300);
  // The clock is a number the test moves by hand and shares with the player's callback, so the
  // idle time passes without waiting.
  auto now = std::make_shared<int64_t>(0);
  player->SetSystemClock([now] { return *now; });
  auto video = ViewNamed<Tavrel::VideoViewXp>("VideoView");
  ASSERT_NE(video, nullptr);
  ASSERT_GT(player->ControlRowHeight(), 0.0);
  player->fullScreen = true;
  player->ShowFullScreenControls();
  EXPECT_EQ(video->subtitleClearance_(), player->ControlRowHeight());
  *now += 31'000'000;  // past the three idle seconds
  // 31,000,000 ticks are 3.1 seconds since the row was shown. The tick finds the idle time
  // exceeded and hides the row, which gives the clearance back.
  player->FullScreenIdleTick();
  EXPECT_EQ(video->subtitleClearance_(), 0.0);
  player->ShowFullScreenControls();
  EXPECT_EQ(video->subtitleClearance_(), player->ControlRowHeight());
  // The window leaves full screen with the row up.
  player->fullScreen = false;
  // The row was still up, so the clearance has to be dropped by the change itself; no idle tick
  // runs here.
  player->OnFullScreenChanged();
  EXPECT_EQ(video->subtitleClearance_(), 0.0);
}

TEST_F(PlayerDisplays, TheTransportRowsControlsKeepTheirPlaceWhateverTheReadoutsShowAndWhileMuted) {
  GiveVideo(108000);  // an hour: the widest clock texts
  player->ShowWindow();
  auto window = std::dynamic_pointer_cast<Zell::DWindow>(player->Window());
  ASSERT_NE(window, nullptr);
  // The frames compared below are those of a laid-out window, so the test waits until the platform
  // shows it.
  ASSERT_TRUE(WaitUntil([&] { return window->GetPlatformWindow()->isVisible(); }, kWaitLimit));
  const std::vector<std::string> names = {"PlayButton", "Timecode1",  "Scrubber",
                                          "Timecode2",  "MuteButton", "VolumeSlider"};
  // Puts the window into one state, runs the updates a change would cause, and returns the frames
  // in the order of `names`.
  const auto show = [&](const char* format, bool remaining, bool muted, int64_t position) {
    model->timeFormat = std::string(format);
    model->showRemainingTime = remaining;
    model->mute = muted;
    player->TransportModel()->positionTicks = position;
    player->UpdateTimeDisplay();
    player->UpdateMuteButton();
    player->UpdateVolumeBars();
    std::vector<Zell::DRect> frames;
    for (const std::string& name : names) frames.push_back(player->FindWindowView(name)->FrameInWindow());
    return frames;
  };
  // The state that all others are held against.
  const std::vector<Zell::DRect> first = show("hmsf", false, false, 0);
  for (const char* format : {"hmsf", "frames", "timecode"})
    for (const bool remaining : {false, true})
      for (const bool muted : {false, true})
        for (const int64_t position : {int64_t(0), 3599 * kSecond}) {
          // 24 combinations of format, remaining time, mute and position. The later position
          // leaves one second of the hour, so the texts differ greatly between the two.
          const std::vector<Zell::DRect> frames = show(format, remaining, muted, position);
          for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i] + " in " + format + (remaining ? " remaining" : "") + (muted ? " muted" : "") +
                         " at " + std::to_string(position / kSecond) + " s");
            // Only the place and size across are compared, because that is where a wider text
            // would push its neighbours.
            EXPECT_DOUBLE_EQ(frames[i].origin.x, first[i].origin.x);
            EXPECT_DOUBLE_EQ(frames[i].size.width, first[i].size.width);
          }
        }
  // Muted, the bars stay, dimmed, and the pointer cannot drag them.
  show("hmsf", false, true, 0);
  EXPECT_TRUE(player->FindWindowView("VolumeSlider")->visible_());
  EXPECT_EQ(player->FindWindowView("MuteButton")->imageName_(), "Mute");
}

TEST_F(PlayerDisplays, TheWindowDrawsItsTransportRowAlongTheBottom) {
  GiveVideo(300);
  // Set with the position so that the picture shows read-outs with something in them, the second
  // with its minus sign.
  model->showRemainingTime = true;
  player->TransportModel()->positionTicks = 3 * kSecond;
  player->ShowWindow();
  auto window = std::dynamic_pointer_cast<Zell::DWindow>(player->Window());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return window->GetPlatformWindow()->isVisible(); }, kWaitLimit));
  player->UpdateTimeDisplay();
  player->UpdateScrubber();
  player->UpdateVolumeBars();
  player->UpdateMuteButton();
  player->UpdatePlayButton();
  player->TransportModel()->playbackFps = 30;
  player->ToggleFpsDisplay();
  player->TransportModel()->playbackSpeed = -2.0;
  player->UpdateSpeedDisplay(true);
  // The condition stays false, so this runs for the full 300 ms before anything is measured or
  // grabbed.
  WaitUntil([] { return false; }, std::chrono::milliseconds(300));  // let the layers draw

  auto row = player->FindWindowView("TransportControlRow");
  auto scrubber = player->FindWindowView("Scrubber");
  const Zell::DRect rowFrame = row->FrameInWindow();
  const Zell::DSize content = window->contentSize_();
  // The lower edge of the row meets the lower edge of the content, with one unit allowed for
  // rounding.
  EXPECT_NEAR(rowFrame.origin.y + rowFrame.size.height, content.height, 1.0);
  EXPECT_DOUBLE_EQ(rowFrame.size.height, player->ControlRowHeight());
  // The scrubber takes what the row leaves between the read-outs (sized for their widest forms); in
  // the smallest window that is still more than a quarter of it.
  const Zell::DRect track = scrubber->FrameInWindow();
  const Zell::DRect first = player->FindWindowView("Timecode1")->FrameInWindow();
  const Zell::DRect second = player->FindWindowView("Timecode2")->FrameInWindow();
  // A gap of 6 separates the scrubber from each read-out, so it fills exactly the space between
  // them.
  EXPECT_NEAR(track.origin.x, first.origin.x + first.size.width + 6.0, 1.0);
  EXPECT_NEAR(track.origin.x + track.size.width + 6.0, second.origin.x, 1.0);
  EXPECT_GT(track.size.width, content.width / 4);
  // The fps read-out at the top left, the speed at the top right.
  const Zell::DRect fps = player->FindWindowView("FpsDisplayRow")->FrameInWindow();
  const Zell::DRect speed = player->FindWindowView("SpeedDisplayRow")->FrameInWindow();
  // Quarters and halves of the content keep these checks free of the font's exact size.
  EXPECT_LT(fps.origin.y + fps.size.height, content.height / 4);
  EXPECT_LT(fps.origin.x, content.width / 4);
  EXPECT_GT(speed.origin.x, content.width / 2);

  // Renders the widget into an image, so the drawing code runs even when no picture is kept. It is
  // saved only when the environment variable names a file.
  const QImage picture = window->GetPlatformWindow()->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  if (const char* path = std::getenv("TAVREL_PLAYER_SNAPSHOT")) picture.save(path);
}

}  // namespace

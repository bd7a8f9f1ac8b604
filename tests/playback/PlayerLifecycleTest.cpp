// The player with its document: one refresh per change batch, the reload bracketed by the edit-mode
// actions, the mute of an inactive document, reloads while playing and while paused, the keys and
// window callbacks, and closing the window. Media from the generated fixtures, sound on the test
// server's null sink.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PlayerLoadingKit.h"
#include "PulseTestServer.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/document/DDocument.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DChangeBatch.h"
#include "playback/IPlayerKeyBindings.h"
#include "views/trackers/KeyTracker.h"
#include "views/window/DWindow.h"

using namespace Quillmarsh::Mox;
using namespace std::chrono_literals;
using Tavrel::PlayState;

namespace tavrel::test {
namespace {

constexpr uint32_t kInspect = FourCC("insp");

// The keys of a document's model that the player observes.
class ObservedModel : public Zell::DObject {
 public:
  Zell::DPropertyT<double> volume{this, "Volume", 1.0};
  Zell::DPropertyT<bool> mute{this, "Mute"};
  Zell::DPropertyT<std::string> timeFormat{this, "TimeFormat"};
  Zell::DPropertyT<bool> showRemainingTime{this, "ShowRemainingTime", true};
  Zell::DPropertyT<bool> isIndexing{this, "IsIndexing"};
  Zell::DPropertyT<int> closedCaptionChannel{this, "ClosedCaptionChannel", -1};
  Zell::DPropertyObjectT<MoxSubtitleTrack> showSubtitleTrack{this, "ShowSubtitleTrack"};
  Zell::DAction displayMetricsChanged{this, "DisplayMetricsChanged"};
};

// A document with the keys and actions the player follows; ChangeMode brackets a change of the
// presentation as the product's document does.
class ObservedDocument : public Zell::DDocument {
 public:
  void MakeWindowControllers() override {}
  void ChangeMode(uint32_t mode, std::shared_ptr<SPresentation> shown) {
    editModeChanging.NotifyObservers();
    presentation = std::move(shown);
    editMode = mode;
    editModeChanged.NotifyObservers();
  }
  Zell::DPropertyT<unsigned int> editMode{this, "EditMode", kInspect};
  Zell::DPropertyObjectT<SPresentation> presentation{this, "Presentation"};
  Zell::DAction editModeChanging{this, "EditModeChanging"};
  Zell::DAction editModeChanged{this, "EditModeChanged"};
  Zell::DAction audioLayoutChanged{this, "AudioLayoutChanged"};
};

// Counts the display refreshes and the sizing the player asks of the window, and every Stop; the
// duration refresh takes the presentation's duration, as the window's does once indexed.
class CountingPlayer : public TestPlayer {
 public:
  std::shared_ptr<SPresentation> shown;
  int timeDisplays = 0;
  int scrubbers = 0;
  int trimMarkScrubbers = 0;
  int refits = 0;
  std::vector<double> resizes;
  std::vector<int> stops;

  void UpdateTimeDisplay() override { ++timeDisplays; }
  void UpdateScrubber() override { ++scrubbers; }
  void UpdateTrimMarks() override { ++trimMarkScrubbers; }
  void ResizeWindowToWidth(double width) override { resizes.push_back(width); }
  void RefitToDisplayMetrics() override { ++refits; }
  bool UpdateDuration() override {
    TransportModel()->durationTicks = shown ? shown->durationTicks() : 0;
    return true;
  }
  void Stop(int mode, PlayState next) override {
    stops.push_back(mode);
    PlayerControllerXp::Stop(mode, next);
  }
  void ResetCounts() {
    timeDisplays = scrubbers = trimMarkScrubbers = refits = 0;
    resizes.clear();
    stops.clear();
  }

 protected:
  // Subtitle converters draw into memory here: no device is needed.
  bool CreateGraphicsContext(CGraphicsContext*& out) override {
    out = nullptr;
    return true;
  }
};

// Records the keys asked for, in order.
class RecordingKeyBindings : public Tavrel::IPlayerKeyBindings {
 public:
  void InstallTransportKeys(std::shared_ptr<Tavrel::KeyTracker> tracker,
                            std::shared_ptr<Zell::DWindowController> owner) override {
    calls.push_back({"transport", tracker, owner});
  }
  void InstallFullScreenKey(std::shared_ptr<Tavrel::KeyTracker> tracker,
                            std::shared_ptr<Zell::DWindowController> owner) override {
    calls.push_back({"fullscreen", tracker, owner});
  }
  struct Call {
    std::string which;
    std::shared_ptr<Tavrel::KeyTracker> tracker;
    std::shared_ptr<Zell::DWindowController> owner;
  };
  std::vector<Call> calls;
};

// The threads of this process now.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// A player attached to its document as its main window controller, shown the fixture once the
// document ends its first edit-mode change.
class PlayerLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ServerPlaysOn(sink_));
    application_ = Zell::DApp();
    ASSERT_TRUE(application_);
    ASSERT_TRUE(file_.Opened());
    player_ = Zell::DCreate<CountingPlayer>();
    player_->documentModel = model_;
    player_->SetViews(Zell::DCreate<Zell::DObject>(), nullptr);
    player_->SetVideoSurface(surface_);
    player_->shown = file_.presentation;
    document_->mainWindowController_ = player_;
    SetFrontmost(document_);
  }
  void TearDown() override {
    if (player_) {
      player_->Stop(PlayerControllerXp::kStopClosed, PlayState::Paused);
      application_->RemoveWindowController(player_);
    }
    application_->SetWeakObjectForKeyPath(Zell::DApplicationXp::kFrontmostDocument, {});
    if (const auto preferences = Zell::DPrefs())
      preferences->SetBoolForKeyPath(PlayerControllerXp::kMuteInactives, false);
  }

  void SetFrontmost(const std::shared_ptr<Zell::DDocument>& document) {
    application_->SetWeakObjectForKeyPath(Zell::DApplicationXp::kFrontmostDocument, document);
  }
  // The first edit-mode change loads the media; the seek's frame is drawn on the seek ticks.
  void Load() {
    document_->ChangeMode(kInspect, file_.presentation);
    ASSERT_TRUE(player_->CurrentVideoReader());
    ASSERT_GT(player_->TransportModel()->durationTicks(), 0);
    ASSERT_TRUE(FinishSeeking());
    ASSERT_EQ(player_->CurrentFrameTime(), 0);
  }
  bool FinishSeeking() {
    return WaitUntil(
        [&] {
          player_->tracker->InvokeCallbacks();
          return player_->CurrentPlayState() != PlayState::Seeking;
        },
        kWaitLimit);
  }
  void GiveWindow() {
    window_ = Zell::DCreate<Zell::DWindow>();
    player_->SetWindow(window_);
  }
  // Every "PlayerState" written from now on.
  void RecordStates() {
    player_->TransportModel()->AddObserver(recorder_, STransportModel::kPlayerState,
                                           [this] { states_.push_back(player_->CurrentPlayState()); });
  }
  // The gains of the composition's mappings of the first track, by source channel.
  std::vector<float> FirstTrackGains() {
    std::vector<float> gains;
    MoxPtr<CAssetAudioComposition> composition = player_->AudioComposition();
    if (!composition) return gains;
    for (int32_t m = 0; m < composition->GetMappingCount(0); ++m) {
      int32_t source = 0, output = 0;
      float gain = 0, phase = 0;
      if (composition->GetMapping(0, m, source, output, gain, phase) != kOK) continue;
      if (size_t(source) >= gains.size()) gains.resize(size_t(source) + 1, -1.0f);
      gains[size_t(source)] = gain;
    }
    return gains;
  }
  void MuteFirstChannel() {
    auto& matrix = file_.presentation->channelMatrix;
    const auto first = matrix()->Rows()[0][0].channel;
    matrix = matrix()->Transformed([&](const Tavrel::MuteSolo& record) {
      Tavrel::MuteSolo next = record;
      if (record.channel == first) next.mute = true;
      return next;
    });
  }

  NullSink sink_;
  std::shared_ptr<Zell::DApplication> application_;
  ShownFile file_{"decode-h264.mov"};
  std::shared_ptr<CountingPlayer> player_;
  std::shared_ptr<ObservedModel> model_ = Zell::DCreate<ObservedModel>();
  std::shared_ptr<ObservedDocument> document_ = Zell::DCreate<ObservedDocument>();
  std::shared_ptr<RecordingSurface> surface_ = Zell::DCreate<RecordingSurface>();
  std::shared_ptr<Zell::DWindow> window_;
  std::shared_ptr<Zell::DObject> recorder_ = Zell::DCreate<Zell::DObject>();
  std::vector<PlayState> states_;
};

TEST_F(PlayerLifecycle, ChangesOfOneBatchRefreshTheReadoutsAndTheScrubberOnce) {
  Load();
  player_->ResetCounts();
  {
    Zell::DChangeBatch batch;
    file_.presentation->trimIn = 1'000'000;
    file_.presentation->trimOut = 5'000'000;
    player_->TransportModel()->positionTicks = 2'000'000;
    EXPECT_EQ(player_->scrubbers, 0);  // nothing before the batch ends
  }
  EXPECT_EQ(player_->timeDisplays, 1);
  EXPECT_EQ(player_->scrubbers, 1);
  EXPECT_EQ(player_->trimMarkScrubbers, 1);
  EXPECT_EQ(player_->WashRequestBits(), 0u);

  // A position alone moves the scrubber without its trim marks; a trim alone leaves the read-outs.
  player_->TransportModel()->positionTicks = 3'000'000;
  file_.presentation->trimIn = 0;
  EXPECT_EQ(player_->timeDisplays, 2);
  EXPECT_EQ(player_->scrubbers, 3);
  EXPECT_EQ(player_->trimMarkScrubbers, 2);

  // New display metrics refit the window once, from its minimum width.
  model_->displayMetricsChanged.NotifyObservers();
  EXPECT_EQ(player_->resizes, std::vector<double>{0.0});
  EXPECT_EQ(player_->refits, 1);
}

TEST_F(PlayerLifecycle, DuringAnEditModeChangeTheObserversWaitAndTheEndReloadsOnce) {
  Load();
  const MoxPtr<CAssetAudioReader> first = player_->CurrentAudioReader();
  ASSERT_TRUE(first);
  ASSERT_EQ(FirstTrackGains(), (std::vector<float>{1.0f, 1.0f}));
  player_->ResetCounts();

  document_->editModeChanging.NotifyObservers();
  EXPECT_TRUE(player_->IsMediaReloadPending());
  file_.presentation->trimIn = 1'000'000;
  MuteFirstChannel();
  EXPECT_EQ(player_->scrubbers, 0);
  EXPECT_EQ(FirstTrackGains(), (std::vector<float>{1.0f, 1.0f}));
  EXPECT_EQ(player_->CurrentAudioReader().get(), first.get());

  document_->editMode = FourCC("edit");
  document_->editModeChanged.NotifyObservers();
  EXPECT_FALSE(player_->IsMediaReloadPending());
  EXPECT_TRUE(player_->IsEditMode());
  EXPECT_EQ(player_->stops.front(), PlayerControllerXp::kStopClosing);
  EXPECT_NE(player_->CurrentAudioReader().get(), first.get());
  // The reload shows what changed meanwhile: the mute, and the marks in the refresh after it.
  EXPECT_EQ(FirstTrackGains(), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(player_->trimMarkScrubbers, 1);
  ASSERT_TRUE(FinishSeeking());

  // Without the opening action a second end reloads nothing.
  const MoxPtr<CAssetAudioReader> second = player_->CurrentAudioReader();
  document_->editModeChanged.NotifyObservers();
  EXPECT_EQ(player_->CurrentAudioReader().get(), second.get());
}

TEST_F(PlayerLifecycle, WithMuteInactivesAnotherFrontDocumentMutesThePlayingPlayer) {
  GiveWindow();
  Load();
  Zell::DPrefs()->SetBoolForKeyPath(PlayerControllerXp::kMuteInactives, true);
  player_->Run(1.0);
  ASSERT_EQ(player_->CurrentPlayState(), PlayState::Playing);
  ASSERT_FALSE(player_->AudioSession()->Muted());
  RecordStates();

  const auto other = Zell::DCreate<ObservedDocument>();
  SetFrontmost(other);
  EXPECT_TRUE(player_->AudioSession()->Muted());
  EXPECT_EQ(states_, (std::vector<PlayState>{PlayState::Restarting, PlayState::Starting, PlayState::Playing}));

  states_.clear();
  SetFrontmost(document_);
  EXPECT_FALSE(player_->AudioSession()->Muted());
  EXPECT_EQ(states_, (std::vector<PlayState>{PlayState::Restarting, PlayState::Starting, PlayState::Playing}));

  // Paused, the mute changes at once without a restart.
  player_->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  states_.clear();
  SetFrontmost(other);
  EXPECT_TRUE(player_->AudioSession()->Muted());
  EXPECT_TRUE(states_.empty());
  // The preference turned off unmutes the background document.
  Zell::DPrefs()->SetBoolForKeyPath(PlayerControllerXp::kMuteInactives, false);
  EXPECT_FALSE(player_->AudioSession()->Muted());
}

TEST_F(PlayerLifecycle, AFileWithoutAudioTracksIsAlwaysMuted) {
  file_.KeepTracks({});
  Load();
  player_->Run(1.0);
  ASSERT_EQ(player_->CurrentPlayState(), PlayState::Playing);
  EXPECT_TRUE(player_->AudioSession()->Muted());
  model_->mute = true;
  model_->mute = false;
  EXPECT_TRUE(player_->AudioSession()->Muted());
  EXPECT_EQ(player_->CurrentPlayState(), PlayState::Playing);
}

TEST_F(PlayerLifecycle, ASubtitleChangeRestartsAtTheLastSpeedOrRedrawsTheFrame) {
  Load();
  const auto subtitles = Zell::DCreate<RecordingSubtitleTrack>();
  const int64_t shown = player_->CurrentFrameTime();
  RecordStates();

  // Paused: the subtitles load and the frame on screen is sought and drawn again.
  model_->showSubtitleTrack = subtitles;
  EXPECT_EQ(*subtitles->begun, 1);
  ASSERT_TRUE(player_->SubtitlePicker());
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(states_, (std::vector<PlayState>{PlayState::Seeking, PlayState::Paused}));
  EXPECT_EQ(player_->CurrentFrameTime(), shown);

  // Playing at twice the speed: a restart that goes on at that speed.
  player_->Run(2.0);
  ASSERT_EQ(player_->CurrentPlayState(), PlayState::Playing);
  states_.clear();
  model_->closedCaptionChannel = 1;
  EXPECT_EQ(*subtitles->begun, 2);
  EXPECT_EQ(states_, (std::vector<PlayState>{PlayState::Restarting, PlayState::Starting, PlayState::Playing}));
  EXPECT_EQ(player_->TransportModel()->playbackSpeed(), 2.0);
}

// The player shows the picture as the export writes it: deinterlaced only while it is transcoded,
// however the deinterlacing and the export mode change (each change redraws the frame, after the
// seek of the one before).
TEST_F(PlayerLifecycle, TheSurfaceDeinterlacesOnlyATranscodedPicture) {
  Load();
  auto track = file_.presentation->VideoTrack();
  ASSERT_TRUE(track);
  const auto shows = [&](const std::function<void()>& change) {
    change();
    EXPECT_TRUE(FinishSeeking());
    return surface_->deinterlace();
  };
  using Deinterlacing = MoxVideoTrack::DeinterlacingModes;
  using Export = SPresentation::ExportModes;
  EXPECT_FALSE(shows([&] { track->deinterlacingMode = Deinterlacing::SingleRate; })) << "passed through";
  EXPECT_TRUE(shows([&] { file_.presentation->videoExportMode = Export::Transcode; }));
  EXPECT_FALSE(shows([&] { file_.presentation->videoExportMode = Export::Passthrough; }));
  EXPECT_TRUE(shows([&] { file_.presentation->videoExportMode = Export::Transcode; }));
  EXPECT_FALSE(shows([&] { track->deinterlacingMode = Deinterlacing::None; }));
}

TEST_F(PlayerLifecycle, ClosingThePlayingWindowStopsTwiceAndTheDestructorLeavesNoThread) {
  GiveWindow();
  Load();
  const int before = ThreadCount();
  player_->Run(1.0);
  ASSERT_EQ(player_->CurrentPlayState(), PlayState::Playing);
  ASSERT_TRUE(player_->HasDecoderTask());
  player_->ResetCounts();

  ASSERT_TRUE(player_->TryToClose());
  EXPECT_EQ(player_->stops, (std::vector<int>{PlayerControllerXp::kStopClosing, PlayerControllerXp::kStopClosed}));
  EXPECT_FALSE(player_->HasDecoderTask());
  EXPECT_FALSE(player_->HasMedia());
  EXPECT_EQ(player_->AudioSession()->Running(), 0);
  const auto controllers = application_->WindowControllers();
  EXPECT_EQ(std::count(controllers.begin(), controllers.end(), player_), 0);

  // The destructor's own stop finds nothing left; the threads of the playback are gone.
  document_->mainWindowController_ = nullptr;
  window_.reset();
  player_.reset();
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before; }, kWaitLimit))
      << ThreadCount() << " threads, " << before << " before playing";
}

TEST_F(PlayerLifecycle, TheKeysAreBoundByTheRegisteredBindingsOnly) {
  GiveWindow();
  player_->InstallKeyHandlers();
  EXPECT_TRUE(player_->KeyTracker());

  const auto bindings = std::make_shared<RecordingKeyBindings>();
  Tavrel::IPlayerKeyBindings::SetInstance(bindings);
  player_->InstallKeyHandlers();
  Tavrel::IPlayerKeyBindings::SetInstance({});
  ASSERT_EQ(bindings->calls.size(), 2u);
  EXPECT_EQ(bindings->calls[0].which, "fullscreen");
  EXPECT_EQ(bindings->calls[1].which, "transport");
  for (const auto& call : bindings->calls) {
    EXPECT_EQ(call.tracker, player_->KeyTracker());
    EXPECT_EQ(call.owner, player_);
  }
}

TEST_F(PlayerLifecycle, TheFirstLoadSetsTheLimitsBeforeTheContentSize) {
  GiveWindow();
  player_->ResetCounts();
  player_->AttachWindowCallbacks();
  window_->NativeWindowLoaded();
  EXPECT_EQ(player_->resizes, std::vector<double>{0.0});
  // The callbacks run once.
  window_->NativeWindowLoaded();
  EXPECT_EQ(player_->resizes, std::vector<double>{0.0});
}

}  // namespace
}  // namespace tavrel::test

// Media loading: the audio reader and mixer chosen on the test server's null sinks for generated
// files, the video load's alerts, and the subtitle reader's set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlayerLoadingKit.h"
#include "PulseTestServer.h"
#include "app/application/DApp.h"
#include "core/util/SystemInfo.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "playback/CachingVideoReader.h"
#include "mox/props/CodeBookProperty.h"
#include "mox/sample/CLockedDataReference.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using namespace std::chrono_literals;
using Tavrel::PlayState;

namespace tavrel::test {
namespace {

int64_t SteadyTicks() {
  return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- Audio on the null sinks ----

class PulseLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ServerPlaysOn(sink_));
    // The application posts the session's events to this thread.
    ASSERT_TRUE(Zell::DApp());
  }
  NullSink sink_;
};

TEST_F(PulseLoading, IdenticalStereoLabelsPlayWithoutAMixer) {
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_TRUE(rig.player->CurrentAudioReader());
  EXPECT_TRUE(rig.player->AudioComposition());
  EXPECT_FALSE(rig.player->CurrentAudioMixer());
  std::vector<double> levels;
  ASSERT_TRUE(rig.player->GetMeterLevels(levels));
  EXPECT_EQ(levels, std::vector<double>(2, PlayerControllerXp::kMeterFloor));
  EXPECT_TRUE(rig.player->CurrentVideoReader());
  EXPECT_GT(rig.player->AudioExtent(), 0);
  EXPECT_GT(rig.player->VideoExtent(), 0);
}

// Stereo sources on the stereo sink, with no mixer between the composition and the sink: MPEG-1
// Layer II in MPEG-TS and in QuickTime, each heard on the sink's monitor (a tone peaking at 0.09).
class StereoHeard : public PulseLoading, public ::testing::WithParamInterface<const char*> {};

TEST_P(StereoHeard, OnTheSinkWithoutAMixer) {
  ShownFile file(GetParam());
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_TRUE(rig.player->CurrentAudioReader());
  EXPECT_FALSE(rig.player->CurrentAudioMixer());
  MonitorRecorder recorder(sink_.Name());
  ASSERT_TRUE(recorder.Recording());
  ASSERT_TRUE(rig.player->AudioSession()->StartAt(1.0));
  const bool heard = recorder.WaitFor(
      [](const std::vector<float>& left) {
        return std::any_of(left.begin(), left.end(), [](float v) { return std::fabs(v) > 0.05f; });
      },
      kWaitLimit);
  rig.player->AudioSession()->StopIfRunning();
  EXPECT_TRUE(heard) << "the tone never reached the sink";
}

INSTANTIATE_TEST_SUITE_P(Sources, StereoHeard, ::testing::Values("mp2-stereo.ts", "mp2-stereo.mov"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(PulseLoading, ReopeningTheAudioBuildsANewReaderAndSeeksBack) {
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  rig.player->TransportModel()->durationTicks = file.presentation->durationTicks();
  const MoxPtr<CAssetAudioReader> first = rig.player->CurrentAudioReader();
  ASSERT_TRUE(first);
  rig.player->ReopenAudio();
  const MoxPtr<CAssetAudioReader> second = rig.player->CurrentAudioReader();
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());
  std::vector<double> levels;
  ASSERT_TRUE(rig.player->GetMeterLevels(levels));
  EXPECT_EQ(levels.size(), 2u);
  // The seek back to the clock's position draws its frame on the seek tick.
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  while (rig.player->CurrentPlayState() == PlayState::Seeking && std::chrono::steady_clock::now() < end)
    rig.player->tracker->InvokeCallbacks();
  EXPECT_EQ(rig.player->CurrentPlayState(), PlayState::Paused);
  EXPECT_EQ(rig.player->CurrentFrameTime(), 0);

  // A partial reload of the audio does the same through the transport's queue.
  rig.player->ReloadParts(true, false);
  EXPECT_NE(rig.player->CurrentAudioReader().get(), second.get());
  EXPECT_TRUE(rig.player->CurrentAudioReader());
}

TEST_F(PulseLoading, FivePointOneGetsAMixerOntoStereo) {
  ShownFile file("prores.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  EXPECT_TRUE(rig.player->AudioComposition());
  EXPECT_TRUE(rig.player->CurrentAudioMixer());
  // The meters measure the source: six channels.
  std::vector<double> levels;
  ASSERT_TRUE(rig.player->GetMeterLevels(levels));
  EXPECT_EQ(levels.size(), 6u);
}

// A -6 dBFS tone in all six channels of a PCM file, as the session receives it from the mixer: the
// fold-down stays below full scale (the fronts and the centre in phase, the sides in quadrature).
TEST_F(PulseLoading, AFivePointOneToneReachesTheSessionBelowFullScale) {
  ShownFile file("tone51-6db.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_TRUE(rig.player->CurrentAudioMixer());
  double peak = 0;
  size_t frames = 0;
  for (int pull = 0; pull < 40; ++pull) {
    CAudioSample* raw = nullptr;
    ASSERT_TRUE(rig.player->PullAudioSample(raw));
    MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
    if (!sample) break;
    MoxPtr<CMediaSampleDataReference> data =
        MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
    CLockedDataReference locked(data.get());
    const auto* values = reinterpret_cast<const float*>(locked.GetData());
    const size_t count = locked.GetLength() / sizeof(float);
    if (pull >= 2)  // past the quadrature filters' settling
      for (size_t i = 0; i < count; ++i) peak = std::max(peak, double(std::fabs(values[i])));
    frames += count / 2;
  }
  EXPECT_GE(frames, 40000u);
  const double inPhase = 1.0 + double(CAssetAudioComposition::DecibelToLinear(-3.0));
  const double quadrature = std::sqrt(0.76) + std::sqrt(0.24);
  EXPECT_LT(peak, 1.0);
  EXPECT_NEAR(peak, 0.5 * std::hypot(inPhase, quadrature) / (inPhase + quadrature), 0.01);
}

TEST_F(PulseLoading, WithoutAudioTracksTheSessionClosesAndVideoLoads) {
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  file.KeepTracks({});
  LoadingRig rig;
  LogCapture log;
  rig.Load(file.presentation);
  EXPECT_FALSE(rig.player->CurrentAudioReader());
  EXPECT_TRUE(rig.player->CurrentVideoReader());
  EXPECT_FALSE(log.Contains("Loading composite audio track"));
  EXPECT_FALSE(log.Contains("Loading audio track"));
  std::vector<double> levels;
  EXPECT_FALSE(rig.player->GetMeterLevels(levels));
  // Playback runs on the clock: the video alone.
  ASSERT_TRUE(rig.player->AudioSession());
  EXPECT_EQ(rig.player->AudioSession()->Running(), 0);
}

TEST_F(PulseLoading, Ac3OnAPcmSinkLoadsThroughTheComposition) {
  ShownFile file("passthrough.mov");
  ASSERT_TRUE(file.Opened());
  file.KeepTracks({0});
  LoadingRig rig;
  LogCapture log;
  rig.Load(file.presentation);
  EXPECT_TRUE(log.Contains("Loading audio track (fcc: ac-3)")) << log.Text();
  EXPECT_FALSE(log.Contains("streaming raw ac-3 audio"));
  EXPECT_TRUE(rig.player->AudioComposition());
}

class PassThroughLoading : public PulseLoading {
 protected:
  void SetUp() override {
    PulseLoading::SetUp();
    ASSERT_TRUE(digital_.Loaded());
    ASSERT_TRUE(digital_.MakeDefault());
  }
  NullSink digital_{"pcm;ac3-iec61937"};
};

TEST_F(PassThroughLoading, ASingleIdentityAc3TrackStreamsRaw) {
  ShownFile file("passthrough.mov");
  ASSERT_TRUE(file.Opened());
  file.KeepTracks({0});
  LoadingRig rig;
  LogCapture log;
  rig.Load(file.presentation);
  EXPECT_TRUE(log.Contains("streaming raw ac-3 audio")) << log.Text();
  ASSERT_TRUE(rig.player->CurrentAudioReader());
  EXPECT_FALSE(rig.player->AudioComposition());
  EXPECT_FALSE(rig.player->CurrentAudioMixer());
}

TEST_F(PassThroughLoading, TwoTracksLoadThroughTheComposition) {
  ShownFile file("passthrough.mov");
  ASSERT_TRUE(file.Opened());
  ASSERT_GE(file.presentation->audioTracks().size(), 2u);
  LoadingRig rig;
  LogCapture log;
  rig.Load(file.presentation);
  EXPECT_TRUE(log.Contains("Loading composite audio track")) << log.Text();
  EXPECT_FALSE(log.Contains("streaming raw ac-3 audio"));
  EXPECT_TRUE(rig.player->AudioComposition());
}

TEST_F(PulseLoading, UnreadableVideoAlertsAndTheAudioPlaysToTheEnd) {
  ShownFile file("decode-prores.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.player->videoReaderMaker = [] { return MoxPtr<CAssetVideoReader>(); };
  rig.Load(file.presentation);
  ASSERT_EQ(rig.player->alerts.size(), 1u);
  EXPECT_EQ(rig.player->alerts[0].kind, "error");
  EXPECT_EQ(rig.player->alerts[0].message, "The video media could not be read.");
  EXPECT_EQ(rig.player->alerts[0].informative, "It may be unsupported.");
  EXPECT_FALSE(rig.player->CurrentVideoReader());
  ASSERT_TRUE(rig.player->CurrentAudioReader());

  int finished = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  rig.player->TransportModel()->AddObserver(observer, STransportModel::kPlayerState, [&] {
    if (rig.player->TransportModel()->playerState() == PlayState::Finished) ++finished;
  });
  rig.player->TransportModel()->durationTicks = 20'000'000;
  rig.player->Run(1.0);
  ASSERT_EQ(rig.player->CurrentPlayState(), PlayState::Playing);
  ASSERT_TRUE(WaitUntil([&] { return finished > 0; }, kWaitLimit));
  EXPECT_TRUE(rig.player->AudioEnded());
  // Two seconds of the file: the clock stands at its end.
  EXPECT_GE(rig.player->AudioSession()->CurrentPosition(), 19'000'000);
  WaitUntil([] { return false; }, 200ms);
  EXPECT_EQ(finished, 1);
}

// A sound track without a decoder beside H.264: one warning names it with its format, the pictures
// load, a reload (an edit-mode change) does not warn again, and the pictures play.
struct SoundWithoutDecoderRow {
  const char* name;
  const char* file;
  const char* message;
};

class SoundWithoutDecoder : public PulseLoading, public ::testing::WithParamInterface<SoundWithoutDecoderRow> {};

TEST_P(SoundWithoutDecoder, IsNamedOnceAndThePicturesLoad) {
  ShownFile file(GetParam().file);
  ASSERT_TRUE(file.Opened());
  ASSERT_EQ(file.presentation->audioTracks().size(), 1u);
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_EQ(rig.player->alerts.size(), 1u);
  EXPECT_EQ(rig.player->alerts[0].kind, "warning");
  EXPECT_EQ(rig.player->alerts[0].message, GetParam().message);
  EXPECT_EQ(rig.player->alerts[0].informative, "No decoder reads its format. The movie plays without sound.");
  EXPECT_TRUE(rig.player->CurrentVideoReader());
  EXPECT_FALSE(rig.player->CurrentAudioReader());
  rig.Load(file.presentation);
  EXPECT_EQ(rig.player->alerts.size(), 1u);
  ASSERT_TRUE(rig.player->CurrentVideoReader());

  // The pictures play on the clock.
  rig.ExpectThePicturesPlayOnTheClock(file.presentation);
}

// Two such tracks, of two files: one warning names both.
TEST_F(PulseLoading, TwoSoundTracksWithoutADecoderAreNamedInOneWarning) {
  ShownFile file("undecodable-mhm1.mp4");
  const LoadedAsset second = LoadFixture("undecodable-iamf.mp4");
  ASSERT_TRUE(file.Opened() && second.reader);
  file.presentation->SecondaryAudioChanged({second.asset}, false);
  ASSERT_EQ(file.presentation->audioTracks().size(), 2u);
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_EQ(rig.player->alerts.size(), 1u);
  EXPECT_EQ(rig.player->alerts[0].message,
            "The audio tracks A (MPEG-H 3D Audio - 'mhm1') and B (Immersive Audio (IAMF) - 'iamf') cannot be played.");
  EXPECT_EQ(rig.player->alerts[0].informative, "No decoder reads their formats. The movie plays without sound.");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundWithoutDecoder,
    ::testing::Values(SoundWithoutDecoderRow{"MpegH", "undecodable-mhm1.mp4",
                                             "The audio track A (MPEG-H 3D Audio - 'mhm1') cannot be played."},
                      SoundWithoutDecoderRow{"Iamf", "undecodable-iamf.mp4",
                                             "The audio track A (Immersive Audio (IAMF) - 'iamf') cannot be played."},
                      SoundWithoutDecoderRow{"NoDescription", "undecodable-no-stsd.mp4",
                                             "The audio track A (no format described) cannot be played."},
                      SoundWithoutDecoderRow{"Ac4", "undecodable-ac4.mp4",
                                             "The audio track A (AC-4 - 'ac-4') cannot be played."}),
    [](const ::testing::TestParamInfo<SoundWithoutDecoderRow>& info) { return std::string(info.param.name); });

// ---- Playing to the end on a sink that runs like a sound card ----

class PulsePlaying : public PulseLoading {
 protected:
  void SetUp() override {
    PulseLoading::SetUp();
    keeper_ = std::make_unique<SilencePlayer>(sink_.Name());
    ASSERT_TRUE(keeper_->Playing());
    ASSERT_TRUE(keeper_->WaitUntilSteady(5s));
  }
  std::unique_ptr<SilencePlayer> keeper_;
};

// Three plays of a 2 s clip (picture and tone) in one player: each reaches Finished within 100 ms of
// the moment its last sound reached the sink's monitor, and the read-out never passes the duration.
TEST_F(PulsePlaying, EachOfThreePlaysFinishesAsItsSoundEnds) {
  ShownFile file("play-2s.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_TRUE(rig.player->CurrentAudioReader() && rig.player->CurrentVideoReader());
  const int64_t duration = file.presentation->durationTicks();
  ASSERT_NEAR(double(duration), 2e7, 1e5);
  rig.player->TransportModel()->durationTicks = duration;
  std::shared_ptr<STransportModel> model = rig.player->TransportModel();
  int finished = 0;
  int64_t finishedAt = 0;
  int64_t furthest = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  model->AddObserver(observer, STransportModel::kPlayerState, [&] {
    if (model->playerState() != PlayState::Finished) return;
    ++finished;
    finishedAt = SteadyTicks();
  });
  model->AddObserver(observer, STransportModel::kPositionTicks,
                     [&] { furthest = std::max(furthest, model->positionTicks()); });
  // The refresh ticks at about 60 Hz while the loop runs.
  int64_t lastTick = 0;
  const auto refresh = [&] {
    if (SteadyTicks() - lastTick >= 160'000 && rig.player->tracker->tracking) {
      lastTick = SteadyTicks();
      rig.player->tracker->InvokeCallbacks();
    }
  };
  for (int play = 0; play < 3; ++play) {
    SCOPED_TRACE(play);
    rig.player->Seek(0);
    ASSERT_TRUE(WaitUntil([&] { return refresh(), rig.player->CurrentPlayState() == PlayState::Paused; }, 5s));
    MonitorRecorder recorder(sink_.Name());
    ASSERT_TRUE(recorder.Recording());
    furthest = 0;
    const int64_t started = SteadyTicks();
    rig.player->Run(1.0);
    ASSERT_EQ(rig.player->CurrentPlayState(), PlayState::Playing);
    ASSERT_TRUE(WaitUntil([&] { return refresh(), finished > play; }, 10s)) << "no end";
    // A read of the monitor after the end holds nothing more of the sound.
    const size_t recorded = recorder.Left().size();
    ASSERT_TRUE(recorder.WaitFor([&](const std::vector<float>& v) { return v.size() > recorded + 960; }, 5s));
    const int64_t silent = recorder.LastSoundArrival();
    ASSERT_GT(silent, 0) << "no sound on the sink";
    EXPECT_GE(finishedAt - started, duration - 400'000) << "finished before the sound could have played";
    EXPECT_LE(finishedAt - silent, 1'000'000)
        << (finishedAt - silent) / 10000 << " ms after the last sound reached the sink";
    // Nothing of the sound was cut by an early end: the whole tone played (a few samples of the
    // tone lie at its zero crossings).
    EXPECT_GE(double(recorder.SoundFrames()),
              double(duration) * MonitorRecorder::kRate / 1e7 - MonitorRecorder::kRate / 50.0);
    EXPECT_LE(furthest, duration);
    EXPECT_LE(model->positionTicks(), duration);
  }
}

// ---- Video load alerts ----

// Synthetic frames whose description has one field broken.
class BrokenVideoReader : public SyntheticVideoReader {
 public:
  enum class Broken { kNone, kTimeScale, kFrameDuration, kFrameRate };
  explicit BrokenVideoReader(Broken broken) : SyntheticVideoReader(30, 100, 3000), broken_(broken) {}
  CVideoProperties* GetProperties() const override {
    CVideoProperties* p = SyntheticVideoReader::GetProperties();
    p->SetFormat(FourCC("BGRA"));
    if (broken_ == Broken::kTimeScale) p->SetTimeScale(0);
    if (broken_ == Broken::kFrameDuration) p->SetFrameDuration(0);
    if (broken_ == Broken::kFrameRate) p->SetFrameRate(Rational<long long>(0, 0));
    return p;
  }

 private:
  Broken broken_;
};

struct BrokenRow {
  const char* name;
  BrokenVideoReader::Broken broken;
  const char* message;
};

class VideoLoadAlerts : public ::testing::TestWithParam<BrokenRow> {};

TEST_P(VideoLoadAlerts, ABrokenDescriptionStopsTheLoadWithItsAlert) {
  LoadingRig rig;
  rig.player->SetPresentation(Zell::DCreate<SPresentation>(), 0);
  const auto broken = GetParam().broken;
  rig.player->videoReaderMaker = [broken] {
    return MoxPtr<CAssetVideoReader>::FromReturned(new BrokenVideoReader(broken));
  };
  rig.player->LoadVideo();
  ASSERT_EQ(rig.player->alerts.size(), 1u);
  EXPECT_EQ(rig.player->alerts[0].kind, "message");
  EXPECT_EQ(rig.player->alerts[0].message, GetParam().message);
  EXPECT_FALSE(rig.player->CurrentVideoReader());
  EXPECT_FALSE(rig.surface->Properties());
}

INSTANTIATE_TEST_SUITE_P(Rows, VideoLoadAlerts,
                         ::testing::Values(BrokenRow{"TimeScale", BrokenVideoReader::Broken::kTimeScale,
                                                     "An invalid video timescale was encountered."},
                                           BrokenRow{"FrameDuration", BrokenVideoReader::Broken::kFrameDuration,
                                                     "An invalid video frame duration was encountered."},
                                           BrokenRow{"FrameRate", BrokenVideoReader::Broken::kFrameRate,
                                                     "An invalid video frame rate was encountered."}),
                         [](const ::testing::TestParamInfo<BrokenRow>& info) { return std::string(info.param.name); });

TEST(VideoLoad, ASoundReaderSetsTheSurfaceBehindAFrameCacheThatPlaybackBypasses) {
  LoadingRig rig;
  rig.player->SetPresentation(Zell::DCreate<SPresentation>(), 0);
  rig.player->videoReaderMaker = [] {
    return MoxPtr<CAssetVideoReader>::FromReturned(new BrokenVideoReader(BrokenVideoReader::Broken::kNone));
  };
  LogCapture log;
  rig.player->LoadVideo();
  EXPECT_TRUE(rig.player->alerts.empty());
  EXPECT_TRUE(log.Contains("available decompressed video formats: BGRA")) << log.Text();
  EXPECT_TRUE(log.Contains("using decompressed video format: BGRA"));
  ASSERT_TRUE(rig.surface->Properties());
  MoxPtr<Tavrel::CachingVideoReader> cache = rig.player->CurrentVideoReader().TypeCast<Tavrel::CachingVideoReader>();
  ASSERT_TRUE(cache);
  EXPECT_TRUE(cache->Caching());

  // Playing keeps no frame in the cache; stopping makes it the step cache again, holding just the
  // frames the queue had decoded ahead.
  auto clock = std::make_shared<ManualClock>();
  rig.player->SetAudioSession(std::make_shared<FakeClockSession>(clock));
  rig.player->SetSystemClock([clock] { return clock->now.load(); });
  rig.player->TransportModel()->durationTicks = 10'000'000;
  rig.player->Run(1.0);
  ASSERT_EQ(rig.player->CurrentPlayState(), PlayState::Playing);
  EXPECT_FALSE(cache->Caching());
  EXPECT_EQ(cache->CachedFrames(), 0u);
  rig.player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  EXPECT_TRUE(cache->Caching());
  EXPECT_GT(rig.player->QueuedSampleSets(), 0u);
  EXPECT_EQ(cache->CachedFrames(), rig.player->QueuedSampleSets());
}

TEST(VideoLoad, AReloadResetsTheFormatTheSurfaceStillHeld) {
  LoadingRig rig;
  rig.player->SetPresentation(Zell::DCreate<SPresentation>(), 0);
  rig.player->videoReaderMaker = [] {
    return MoxPtr<CAssetVideoReader>::FromReturned(new BrokenVideoReader(BrokenVideoReader::Broken::kNone));
  };
  rig.player->LoadVideo();
  ASSERT_TRUE(rig.surface->Properties());
  int resets = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  rig.surface->AddObserver(observer, Tavrel::VideoSurfaceXp::kFormatReset, [&] { ++resets; });
  LogCapture log;
  rig.player->LoadVideo();
  EXPECT_TRUE(log.Contains("attempt to load video reader when video surface already has format"));
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(rig.surface->Properties());
}

// The player chooses its decoder's threads when it makes the reader: one decoder start per load.
TEST(VideoLoad, AFileOpensItsDecoderOnceWithTheBoundedThreadCount) {
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  MoxPtr<CVideoProperties> native = file.presentation->VideoProperties();
  ASSERT_TRUE(native);
  const int32_t bounded = PlayerControllerXp::DecoderThreadsFor(native.get(), Zell::UsableCores());
  LoadingRig rig;
  rig.player->keepReader = true;
  rig.player->SetPresentation(file.presentation, 0);
  LogCapture log;
  rig.player->LoadVideo();
  EXPECT_TRUE(rig.player->alerts.empty());
  EXPECT_EQ(rig.player->readerThreads, std::vector<int32_t>{bounded});
  MoxPtr<CAssetVideoDecompressor> decoder = rig.player->madeReader.TypeCast<CAssetVideoDecompressor>();
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->GetDecoderStarts(), 1);
  EXPECT_EQ(decoder->GetDecoderThreads(), bounded);
  EXPECT_TRUE(log.Contains("video decoder threads: " + std::to_string(bounded) + "\n")) << log.Text();
  ASSERT_TRUE(rig.surface->Properties());
}

// The seek the load is followed by, to time 0, drawn by the seek poll; false when it did not end.
bool SeekAndDraw(LoadingRig& rig, int64_t ticks) {
  rig.player->Seek(ticks);
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  while (rig.player->CurrentPlayState() == PlayState::Seeking && std::chrono::steady_clock::now() < end)
    rig.player->tracker->InvokeCallbacks();
  return rig.player->CurrentPlayState() != PlayState::Seeking;
}

// Matroska whose video starts after its sound (H.264 and HEVC): the first frame shows at once, while
// the file may still be indexed.
TEST_F(PulseLoading, AMatroskaVideoAfterItsSoundShowsItsFirstFrame) {
  for (const char* fixture : {"seek-h264-aac.mkv", "seek-hevc-aac.mkv"}) {
    SCOPED_TRACE(fixture);
    ShownFile file(fixture);
    ASSERT_TRUE(file.Opened());
    LoadingRig rig;
    rig.Load(file.presentation);
    rig.player->TransportModel()->durationTicks = 3 * 10'000'000;
    LogCapture log;
    ASSERT_TRUE(SeekAndDraw(rig, 0));
    EXPECT_FALSE(log.Contains("failed to seek video")) << log.Text();
    ASSERT_FALSE(rig.surface->drawn.empty());
    EXPECT_EQ(rig.surface->drawn.back().time, 0);
    EXPECT_TRUE(rig.surface->drawn.back().hasData);
  }
}

// An ASS track in Matroska whose one event starts 1.2 s in: a frame inside the event shows it. The
// converter scans on a thread of its own, so the seek is made again until the scan has got there.
TEST_F(PulseLoading, AMatroskaAssEventShowsAtItsTime) {
  ShownFile file("subtitles-late.mkv");
  ASSERT_TRUE(file.Opened());
  ASSERT_EQ(file.loaded.asset->subtitleTracks().size(), 1u);
  LoadingRig rig;
  rig.model->showSubtitleTrack = file.loaded.asset->subtitleTracks().front();
  rig.Load(file.presentation);
  rig.player->TransportModel()->durationTicks = 2 * 10'000'000;
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < end) {
    ASSERT_TRUE(SeekAndDraw(rig, 15'000'000));
    shown =
        std::find(rig.surface->subtitles.begin(), rig.surface->subtitles.end(), true) != rig.surface->subtitles.end();
    if (!shown) std::this_thread::yield();
  }
  EXPECT_TRUE(shown) << "no subtitle drawn at 1.5 s";
}

// An ASS event from the start of a Matroska file: the first frame shown on open, at rest, carries it
// once the converter's scan (on its own thread) has read that far; no second seek asks for it.
TEST_F(PulseLoading, AMatroskaAssEventFromTheStartShowsOnTheFirstFrame) {
  ShownFile file("subtitles-open.mkv");
  ASSERT_TRUE(file.Opened());
  ASSERT_EQ(file.loaded.asset->subtitleTracks().size(), 1u);
  LoadingRig rig;
  rig.model->showSubtitleTrack = file.loaded.asset->subtitleTracks().front();
  rig.Load(file.presentation);
  rig.player->TransportModel()->durationTicks = 2 * 10'000'000;
  ASSERT_TRUE(SeekAndDraw(rig, 0));
  ASSERT_FALSE(rig.surface->drawn.empty());
  EXPECT_EQ(rig.surface->drawn.back().time, 0);
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  const auto shown = [&] {
    return std::find(rig.surface->subtitles.begin(), rig.surface->subtitles.end(), true) !=
           rig.surface->subtitles.end();
  };
  while (!shown() && std::chrono::steady_clock::now() < end) {
    if (rig.player->tracker->tracking) rig.player->tracker->InvokeCallbacks();
    std::this_thread::yield();
  }
  EXPECT_TRUE(shown()) << "no subtitle drawn on the first frame at rest";
  EXPECT_EQ(rig.surface->drawn.size(), 1u) << "the first frame was drawn again";
  EXPECT_EQ(rig.player->CurrentPlayState(), PlayState::Paused);
}

// ---- Subtitles ----

class SubtitleLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.model->showSubtitleTrack = track;
    rig.player->SetPresentation(Zell::DCreate<SPresentation>(), 0);
  }
  void GiveVideo() {
    auto reader = MoxPtr<SyntheticVideoReader>::Create(30, 100, 3000);
    reader->Begin();
    rig.player->SetVideoReader(reader.TypeCast<CAssetVideoReader>());
  }
  LoadingRig rig;
  std::shared_ptr<RecordingSubtitleTrack> track = Zell::DCreate<RecordingSubtitleTrack>();
};

TEST_F(SubtitleLoad, WithoutVideoNothingLoads) {
  LogCapture log;
  EXPECT_FALSE(rig.player->LoadSubtitles());
  EXPECT_TRUE(log.Contains("attempt to load subtitles with no video"));
  EXPECT_FALSE(rig.player->SubtitlePicker());
  EXPECT_EQ(*track->begun, 0);
}

TEST_F(SubtitleLoad, WithoutAPositiveSizeTheBitmapIs640By360) {
  GiveVideo();
  rig.model->displaySize = Zell::DSize(0.0, 480.0);
  ASSERT_TRUE(rig.player->LoadSubtitles());
  EXPECT_TRUE(rig.player->SubtitlePicker());
  EXPECT_EQ(track->Int(CodeBookProperty::SubtitleBitmapWidth), 640);
  EXPECT_EQ(track->Int(CodeBookProperty::SubtitleBitmapHeight), 360);
  // No caption channel chosen is channel 0, and XDS is off.
  EXPECT_EQ(track->Int(CodeBookProperty::SubtitleCaptionChannel), 0);
  EXPECT_EQ((*track->properties)[CodeBookProperty::SubtitleCaptionXDS], std::vector<uint8_t>{0});
  EXPECT_EQ(*track->begun, 1);
}

TEST_F(SubtitleLoad, TheDisplaySizeAndCaptionChannelAreUsedWhenSet) {
  GiveVideo();
  rig.model->displaySize = Zell::DSize(1280.7, 720.2);
  rig.model->closedCaptionChannel = 3;
  ASSERT_TRUE(rig.player->LoadSubtitles());
  EXPECT_EQ(track->Int(CodeBookProperty::SubtitleBitmapWidth), 1280);
  EXPECT_EQ(track->Int(CodeBookProperty::SubtitleBitmapHeight), 720);
  EXPECT_EQ(track->Int(CodeBookProperty::SubtitleCaptionChannel), 3);
  // A second load replaces the picker.
  const auto first = rig.player->SubtitlePicker();
  ASSERT_TRUE(rig.player->LoadSubtitles());
  EXPECT_NE(rig.player->SubtitlePicker(), first);
  EXPECT_EQ(*track->begun, 2);
}

}  // namespace
}  // namespace tavrel::test

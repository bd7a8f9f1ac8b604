// Seeking: the seek task and its poll, seeks that overlap, frames past the video data, the end of the
// stream, backwards reading over a gap, and exact seeks through the real reader.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "PlayerTestKit.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/graphics/CGraphicsSurface_Memory.h"
#include "playback/CachingVideoReader.h"
#include "playback/SubtitleSamplePicker.h"
#include "mox/MoxFixtures.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CVideoIndexer.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace tavrel::test {
namespace {

class PlayerSeek : public PlayerFixture {};

TEST_F(PlayerSeek, ASeekDrawsItsFrameAndPausesThere) {
  SetUpPlayer(30);
  player->Seek(FrameTicks(7) + 5);
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Seeking);
  EXPECT_TRUE(player->TickClients() & PlayerControllerXp::kTickSeek);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_EQ(surface->drawn[0].time, 7 * kFrameUnits);
  EXPECT_EQ(player->TransportModel()->positionTicks(), FrameTicks(7));
  EXPECT_EQ(player->TransportModel()->frameDurationTicks(), FrameTicks(1));
  // The poll takes itself off on the next tick, and the tracker stops.
  player->tracker->InvokeCallbacks();
  EXPECT_EQ(player->TickClients(), 0u);
  EXPECT_FALSE(player->tracker->tracking);
}

TEST_F(PlayerSeek, ASeekDuringASeekDrawsOnlyTheNewerFrame) {
  SetUpPlayer(30);
  reader->readTime = std::chrono::milliseconds(30);
  LogCapture log;
  player->Seek(FrameTicks(5));
  player->Seek(FrameTicks(12));
  ASSERT_TRUE(FinishSeeking());
  EXPECT_TRUE(log.Contains("attempt to seek while seeking\n"));
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_EQ(surface->drawn[0].time, 12 * kFrameUnits);
  EXPECT_EQ(player->TransportModel()->positionTicks(), FrameTicks(12));
  EXPECT_EQ(reader->overlaps.load(), 0);
}

// Past the end of the video data, inside the audio, a frame on the video's grid holds the last
// picture; stepping back reaches the last frame itself, and frames before it show their own.
TEST_F(PlayerSeek, PastTheVideoInsideTheAudioAFrameOnTheGridHoldsTheLastPicture) {
  SetUpPlayer(10, /*withAudio=*/true);
  audio = MoxPtr<SilentAudioReader>::Create(20 * kFrameUnits * 16);
  audio->Begin();
  player->SetAudioReader(audio.TypeCast<CAssetAudioReader>(), 48000);
  player->TransportModel()->durationTicks = FrameTicks(20);
  ASSERT_TRUE(player->AudioOutlastsVideo());
  player->Seek(FrameTicks(9));
  ASSERT_TRUE(FinishSeeking());
  const uint64_t last = surface->drawn.back().checksum;

  player->Seek(FrameTicks(14) + FrameTicks(1) / 2);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(surface->drawn.back().time, 14 * kFrameUnits);
  EXPECT_TRUE(surface->drawn.back().hasData);
  EXPECT_EQ(surface->drawn.back().checksum, last);
  EXPECT_EQ(player->CurrentFrameNumber(), 14);
  EXPECT_EQ(player->TransportModel()->positionTicks(), FrameTicks(14));
  for (int64_t frame = 13; frame >= 8; --frame) {
    player->StepFrames(-1);
    ASSERT_TRUE(FinishSeeking());
    ASSERT_EQ(player->CurrentFrameTime(), frame * kFrameUnits);
    EXPECT_TRUE(surface->drawn.back().hasData) << frame;
    if (frame >= 9) {
      EXPECT_EQ(surface->drawn.back().checksum, last) << frame;
    }
  }
  EXPECT_NE(surface->drawn.back().checksum, last);
}

TEST_F(PlayerSeek, PlayingPastTheVideoHoldsTheLastPicture) {
  SetUpPlayer(10, /*withAudio=*/true);
  audio = MoxPtr<SilentAudioReader>::Create(20 * kFrameUnits * 16);
  audio->Begin();
  player->SetAudioReader(audio.TypeCast<CAssetAudioReader>(), 48000);
  player->TransportModel()->durationTicks = FrameTicks(20);
  player->Seek(FrameTicks(6));
  ASSERT_TRUE(FinishSeeking());
  player->Run(1.0);
  for (int i = 0; i < 60 && surface->drawn.size() < 13; ++i) {
    ASSERT_TRUE(player->VideoEnded() || WaitQueued(1));
    Tick();
  }
  ASSERT_GE(surface->drawn.size(), 13u);
  const RecordingSurface::Drawn& lastFrame = surface->drawn[3];  // frames 6 (the seek's), 7, 8, 9
  ASSERT_EQ(lastFrame.time, 9 * kFrameUnits);
  for (size_t i = 4; i < surface->drawn.size(); ++i) {
    EXPECT_EQ(surface->drawn[i].time, int64_t(6 + i) * kFrameUnits);
    EXPECT_TRUE(surface->drawn[i].hasData) << i;
    EXPECT_EQ(surface->drawn[i].checksum, lastFrame.checksum) << i;
  }
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
}

// The end shows the last frame, as playing there does (not the end marker's black picture), and
// the transport ends at the end.
TEST_F(PlayerSeek, ASeekToTheEndShowsTheLastFrameAndFinishes) {
  SetUpPlayer(10);
  player->Seek(player->EndTicks() + 1000);
  ASSERT_TRUE(FinishSeeking());
  EXPECT_FALSE(player->HasSeekTask());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
  EXPECT_EQ(player->TransportModel()->positionTicks(), player->EndTicks());
  ASSERT_FALSE(surface->drawn.empty());
  EXPECT_EQ(surface->drawn.back().time, 9 * kFrameUnits);
  EXPECT_TRUE(surface->drawn.back().hasData);
}

TEST_F(PlayerSeek, TheEndMarkerReachesTheConsumerOnce) {
  SetUpPlayer(10, /*withAudio=*/true);
  LogCapture log;
  player->Run(1.0);
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(player->VideoEnded() || WaitQueued(1));
    Tick();
  }
  // The audio goes on: the player plays on the clock, and nothing more is drawn or queued.
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Playing);
  EXPECT_TRUE(player->VideoEnded());
  EXPECT_EQ(surface->drawn.size(), 10u);
  EXPECT_EQ(player->QueuedSampleSets(), 0u);
  EXPECT_FALSE(log.Contains("end of stream"));
  player->PostEndOfStream(PlayerControllerXp::kAudioStream);  // on the UI thread: runs at once
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Finished);
}

TEST_F(PlayerSeek, BackwardsAnEndOfDataQueuesABlankFrameAndTheStartEndsTheStream) {
  SetUpPlayer(30);
  reader->endOfDataFrames = {6};
  player->Seek(FrameTicks(10));
  ASSERT_TRUE(FinishSeeking());
  player->Run(-1.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  const std::vector<int64_t> expected = {9, 8, 7, -1, 5, 4, 3, 2, 1, 0};
  ASSERT_TRUE(WaitQueued(expected.size() + 1));
  for (int64_t frame : expected) {
    Tavrel::VideoSampleSet set;
    ASSERT_TRUE(player->PopVideoSampleSet(set));
    EXPECT_EQ(set.videoSample->GetTime(), frame < 0 ? -1 : frame * kFrameUnits);
  }
  Tavrel::VideoSampleSet marker;
  ASSERT_TRUE(player->PopVideoSampleSet(marker));
  EXPECT_TRUE(player->IsEndMarker(marker));
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  EXPECT_EQ(player->QueuedSampleSets(), 0u);
}

TEST_F(PlayerSeek, AFailedPositioningStartsNoTask) {
  SetUpPlayer(30);
  auto failing = MoxPtr<SyntheticVideoReader>::Create(30, kFrameUnits, kScale);  // never begun
  player->SetVideoReader(failing.TypeCast<CAssetVideoReader>());
  LogCapture log;
  player->Seek(FrameTicks(3));
  EXPECT_TRUE(log.Contains("failed to seek video: -19010\n"));
  EXPECT_FALSE(player->HasSeekTask());
  EXPECT_EQ(player->CurrentPlayState(), PlayState::Paused);
}

// Seeks served by the frame cache, then play: playing goes on from the frame on screen.
struct ChainRow {
  const char* name;
  std::vector<int64_t> seeks;  // frames
};

class PlayAfterSeeks : public PlayerSeek, public ::testing::WithParamInterface<ChainRow> {};

TEST_P(PlayAfterSeeks, PlayingDrawsTheFramesAfterTheOneShown) {
  SetUpPlayer(100);
  auto cache = MoxPtr<CAssetVideoReader>::FromReturned(Tavrel::CachingVideoReader::Create(
      reader.get(), [](int64_t t) { return t / (10 * kFrameUnits) * (10 * kFrameUnits); }));
  ASSERT_TRUE(cache && cache->Begin() == kOK);
  player->SetVideoReader(cache);
  for (int64_t frame : GetParam().seeks) {
    player->Seek(FrameTicks(frame));
    ASSERT_TRUE(FinishSeeking());
    ASSERT_EQ(player->CurrentFrameTime(), frame * kFrameUnits);
  }
  const int64_t shown = GetParam().seeks.back();
  surface->drawn.clear();
  player->Run(1.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  for (int i = 0; i < 30 && surface->drawn.size() < 4 && !player->VideoEnded(); ++i) {
    ASSERT_TRUE(WaitQueued(1)) << "nothing queued after " << surface->drawn.size() << " frames";
    Tick();
  }
  std::vector<int64_t> frames;
  for (const RecordingSurface::Drawn& d : surface->drawn) frames.push_back(d.time / kFrameUnits);
  EXPECT_EQ(frames, (std::vector<int64_t>{shown + 1, shown + 2, shown + 3, shown + 4}));
  EXPECT_FALSE(player->VideoEnded());
}

// Paused while playing, the frame on screen, the frames shown just before it and those decoded ahead
// of it stay at hand: the steps after the pause, either way, take them without decoding anything.
TEST_F(PlayerSeek, StepsAfterAPauseTakeTheFramesDecodedAhead) {
  SetUpPlayer(100);
  auto cache = MoxPtr<CAssetVideoReader>::FromReturned(Tavrel::CachingVideoReader::Create(
      reader.get(), [](int64_t t) { return t / (10 * kFrameUnits) * (10 * kFrameUnits); }));
  ASSERT_TRUE(cache && cache->Begin() == kOK);
  player->SetVideoReader(cache);
  player->Seek(FrameTicks(23));
  ASSERT_TRUE(FinishSeeking());
  player->Run(1.0);
  while (surface->drawn.size() < 4) {
    ASSERT_TRUE(WaitQueued(1)) << "nothing queued after " << surface->drawn.size() << " frames";
    Tick();
  }
  ASSERT_TRUE(WaitQueued(5));
  player->Pause();
  ASSERT_EQ(player->CurrentFrameTime(), 26 * kFrameUnits);
  const int reads = reader->reads.load();
  for (int64_t frame : {27, 28, 29, 28, 27, 26, 25, 24}) {
    player->StepFrames(frame > player->CurrentFrameTime() / kFrameUnits ? 1 : -1);
    ASSERT_TRUE(FinishSeeking());
    EXPECT_EQ(player->CurrentFrameTime(), frame * kFrameUnits);
    EXPECT_EQ(surface->drawn.back().time, frame * kFrameUnits);
  }
  EXPECT_EQ(reader->reads.load(), reads);
}

INSTANTIATE_TEST_SUITE_P(Chains, PlayAfterSeeks,
                         ::testing::Values(ChainRow{"BackToACachedFrame", {20, 40, 20}},
                                           ChainRow{"BackFromTheLastFrame", {20, 99, 20}},
                                           ChainRow{"ForwardToACachedFrame", {60, 10, 60}}),
                         [](const ::testing::TestParamInfo<ChainRow>& info) { return std::string(info.param.name); });

// The real reader: frames drawn after exact seeks match a straight decode of the same file.
TEST_F(PlayerSeek, ExactSeeksDrawTheFramesOfAStraightDecode) {
  RObject<CAssetReader2> asset = OpenFixture("quicktime.mov");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  const std::map<int64_t, uint64_t> sums = MoxTest::StraightDecodeChecksums(asset.get());
  ASSERT_GT(sums.size(), 20u);

  SetUpPlayer(1);
  MoxPtr<CAssetVideoReader> real = MoxPtr<CAssetVideoReader>::FromReturned(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(real && real->Begin() == kOK);
  player->SetVideoReader(real);
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(real->GetProperties());
  const CTimeScale scale(properties->GetTimeScale());
  player->TransportModel()->durationTicks = scale.ToTicks(real->GetEndTime());

  std::mt19937_64 rng(20261215);
  std::uniform_int_distribution<int64_t> pick(0, player->EndTicks() - 1);
  for (int i = 0; i < 50; ++i) {
    const int64_t target = pick(rng);
    auto it = sums.upper_bound(scale.FromTicks(target));
    ASSERT_NE(it, sums.begin());
    --it;
    const size_t before = surface->drawn.size();
    player->Seek(target);
    ASSERT_TRUE(FinishSeeking()) << "target " << target;
    ASSERT_EQ(player->CurrentFrameTime(), it->first) << "target " << target;
    // A seek onto the frame on screen draws nothing new.
    if (surface->drawn.size() > before) {
      EXPECT_EQ(surface->drawn.back().checksum, it->second) << "target " << target;
    }
    EXPECT_TRUE(surface->drawn.back().hasData);
    EXPECT_EQ(surface->drawn.back().time, it->first);
  }
}

// The real reader hands on the decoder's own pictures: those the queue holds while the decoder goes
// on, and those the steps after a pause take from the frames decoded ahead, show the frames of a
// straight decode.
TEST_F(PlayerSeek, PlayingAndSteppingBackDrawTheQueuedPicturesOfAStraightDecode) {
  RObject<CAssetReader2> asset = OpenFixture("seek-h264.mp4");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  const std::map<int64_t, uint64_t> sums = MoxTest::StraightDecodeChecksums(asset.get());
  ASSERT_GT(sums.size(), 40u);

  SetUpPlayer(1);
  MoxPtr<CAssetVideoReader> real = MoxPtr<CAssetVideoReader>::FromReturned(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(real && real->Begin() == kOK);
  MoxPtr<CVideoProperties> shown = MoxPtr<CVideoProperties>::FromReturned(real->GetProperties());
  ASSERT_EQ(shown->GetFormat(), FourCC("I420")) << "the decoder's own format, as the player takes it";
  auto cache = MoxPtr<CAssetVideoReader>::FromReturned(
      Tavrel::CachingVideoReader::Create(real.get(), [](int64_t t) { return t; }));
  ASSERT_TRUE(cache && cache->Begin() == kOK);
  player->SetVideoReader(cache);
  const CTimeScale scale(shown->GetTimeScale());
  player->TransportModel()->durationTicks = scale.ToTicks(real->GetEndTime());
  player->Seek(0);
  ASSERT_TRUE(FinishSeeking());
  player->Run(1.0);
  while (surface->drawn.size() < 30) {
    ASSERT_TRUE(WaitQueued(1)) << "nothing queued after " << surface->drawn.size() << " frames";
    Tick();
  }
  ASSERT_TRUE(WaitQueued(5));
  player->Pause();
  for (int i = 0; i < 6; ++i) {
    player->StepFrames(i < 4 ? -1 : 1);
    ASSERT_TRUE(FinishSeeking()) << "step " << i;
  }
  for (const RecordingSurface::Drawn& d : surface->drawn) {
    ASSERT_TRUE(d.hasData);
    const auto it = sums.find(d.time);
    ASSERT_NE(it, sums.end()) << "no frame at " << d.time;
    EXPECT_EQ(d.checksum, it->second) << "frame at " << d.time;
  }
}

// A file whose audio (2 s) outlasts its video (25 frames at 25 fps), through the frame cache as the
// player loads it: past the video the last picture holds, while seeking, stepping and playing.
TEST_F(PlayerSeek, AFileWhoseAudioOutlastsItsVideoHoldsItsLastPicture) {
  RObject<CAssetReader2> asset = OpenFixture("audio-outlasts.mov");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  std::vector<uint64_t> sums;
  for (const auto& [time, sum] : MoxTest::StraightDecodeChecksums(asset.get())) sums.push_back(sum);
  ASSERT_EQ(sums.size(), 25u);

  SetUpPlayer(1);
  MoxPtr<CAssetVideoReader> real = MoxPtr<CAssetVideoReader>::FromReturned(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(real && real->Begin() == kOK);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  MoxPtr<CAssetVideoReader> cached = MoxPtr<CAssetVideoReader>::FromReturned(
      Tavrel::CachingVideoReader::Create(real.get(), Tavrel::CachingVideoReader::KeyFramesOf(indexer.get())));
  ASSERT_TRUE(cached && cached->Begin() == kOK);
  player->SetVideoReader(cached);
  audio = MoxPtr<SilentAudioReader>::Create(2 * 48000);
  audio->Begin();
  player->SetAudioReader(audio.TypeCast<CAssetAudioReader>(), 48000);
  player->TransportModel()->durationTicks = 2 * kTicksPerSecond;
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(cached->GetProperties());
  const CTimeScale scale(properties->GetTimeScale());
  const int64_t fd = properties->GetFrameDuration();
  const auto frame = [&] { return player->CurrentFrameTime() / fd; };

  player->Seek(kTicksPerSecond * 3 / 2);  // frame 37.5
  ASSERT_TRUE(FinishSeeking());
  EXPECT_EQ(frame(), 37);
  EXPECT_TRUE(surface->drawn.back().hasData);
  EXPECT_EQ(surface->drawn.back().checksum, sums.back());
  for (int64_t expected = 36; expected >= 23; --expected) {
    player->StepFrames(-1);
    ASSERT_TRUE(FinishSeeking());
    ASSERT_EQ(frame(), expected);
    EXPECT_EQ(surface->drawn.back().checksum, sums[size_t(std::min<int64_t>(expected, 24))]) << expected;
  }

  player->Seek(scale.ToTicks(20 * fd));
  ASSERT_TRUE(FinishSeeking());
  const size_t before = surface->drawn.size();
  player->Run(1.0);
  for (int i = 0; i < 200 && surface->drawn.size() < before + 15; ++i) {
    ASSERT_TRUE(player->VideoEnded() || WaitQueued(1));
    Tick();
  }
  ASSERT_GE(surface->drawn.size(), before + 15);
  for (size_t i = before; i < surface->drawn.size(); ++i) {
    const int64_t at = surface->drawn[i].time / fd;
    EXPECT_EQ(at, 21 + int64_t(i - before));
    EXPECT_EQ(surface->drawn[i].checksum, sums[size_t(std::min<int64_t>(at, 24))]) << at;
  }
}

// A subtitle track still being scanned: times at or past scannedTo are not yet known. One subtitle
// lasts from 0 to 1 s, a gap follows it. The seek task reads it while the test moves the scan on.
class ScanningConverter : public MoxSubtitleConverter {
 public:
  Status SetGraphicsContext(CGraphicsContext*) override { return kOK; }
  Status SetProperty(const char*, size_t, const void*) override { return kOK; }
  Status Begin() override { return kOK; }
  Status End() override { return kOK; }
  long long GetTimeScale() const override { return 1000; }
  Status SeekToTime(int64_t time) override {
    position_ = time;
    return kOK;
  }
  Status ReadSample(CMediaSample*& sample) override {
    sample = nullptr;
    const int64_t position = position_.load();
    if (position >= scannedTo.load()) return kNotYetAvailable;
    const bool shown = position < 1000;
    RObject<CSubtitleSample> made(new CSubtitleSample());
    made->SetCompositionTime(shown ? 0 : 1000);
    made->SetDuration(shown ? 1000 : 60'000);
    if (shown) {
      RObject<CMediaSampleDataReference> data(CSubtitleGraphicsDataReference::CreateText("", "text"));
      made->SetDataReference(data.get());
    }
    sample = made.Detach();
    return kOK;
  }
  Status Render(CSubtitleGraphicsDataReference*, CMediaSampleDataReference*& rendered) override {
    RObject<CGraphicsSurface> surface(CGraphicsSurface_Memory::Create(8, 8));
    rendered = new CGraphicsSurfaceDataReference(surface.get());
    return kOK;
  }

  std::atomic<int64_t> scannedTo{0};

 private:
  std::atomic<int64_t> position_{0};
};

// The player's subtitles come from a converter still scanning its track.
MoxPtr<ScanningConverter> GiveScanningSubtitles(TestPlayer& player) {
  auto converter = MoxPtr<ScanningConverter>::Create();
  MoxSubtitleCursor cursor;
  cursor.converter = converter.TypeCast<MoxSubtitleConverter>();
  player.SetSubtitlePicker(
      std::make_shared<Tavrel::SubtitleSamplePicker>(std::move(cursor), CTimeScale(1000), INT64_MAX));
  return converter;
}

bool AsksForItsSubtitle(const TestPlayer& player) { return player.TickClients() & PlayerControllerXp::kTickSubtitle; }

// A frame shown at rest before the scan of its subtitle track reached it (the first frame of a file
// just opened) gets its subtitle once the scan is there, without being read again.
TEST_F(PlayerSeek, ASeekAheadOfTheSubtitleScanShowsTheSubtitleOnceTheScanGetsThere) {
  SetUpPlayer(30);
  MoxPtr<ScanningConverter> converter = GiveScanningSubtitles(*player);
  player->Seek(FrameTicks(7));
  ASSERT_TRUE(FinishSeeking());
  ASSERT_EQ(surface->drawn.size(), 1u);
  EXPECT_TRUE(surface->subtitles.empty());
  EXPECT_TRUE(player->CurrentSampleSet().subtitlePending);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_TRUE(surface->subtitles.empty()) << "a subtitle drawn before the scan got there";
  EXPECT_TRUE(AsksForItsSubtitle(*player)) << "the frame at rest stopped asking for its subtitle";

  converter->scannedTo = 2000;
  Tick();
  EXPECT_EQ(surface->subtitles, std::vector<bool>{true}) << "the subtitle in force at 233 ms was not drawn";
  EXPECT_EQ(surface->drawn.size(), 1u) << "the frame was drawn again";
  EXPECT_FALSE(player->CurrentSampleSet().subtitlePending);
  EXPECT_FALSE(AsksForItsSubtitle(*player));
  EXPECT_FALSE(player->tracker->tracking);
  EXPECT_EQ(reader->reads.load(), 1);
}

// Once the scan answers with a gap no subtitle is drawn and the asking ends; a newer seek's frame is the one asked for;
// playing leaves each played frame to pick its own.
TEST_F(PlayerSeek, ASeekAheadOfTheSubtitleScanAsksForTheFrameShownAndStopsOnceAnswered) {
  SetUpPlayer(60);
  MoxPtr<ScanningConverter> converter = GiveScanningSubtitles(*player);
  player->Seek(FrameTicks(3));
  ASSERT_TRUE(FinishSeeking());
  player->Seek(FrameTicks(45));  // 1.5 s: in the gap after the subtitle
  ASSERT_TRUE(FinishSeeking());
  ASSERT_TRUE(AsksForItsSubtitle(*player));
  converter->scannedTo = 1400;
  Tick();
  EXPECT_TRUE(AsksForItsSubtitle(*player)) << "1.5 s is not scanned yet";
  converter->scannedTo = 60'000;
  Tick();
  EXPECT_FALSE(AsksForItsSubtitle(*player));
  EXPECT_EQ(std::count(surface->subtitles.begin(), surface->subtitles.end(), true), 0)
      << "the first seek's subtitle was drawn over the second's frame";
  ASSERT_EQ(surface->drawn.size(), 2u);
  EXPECT_EQ(surface->drawn.back().time, 45 * kFrameUnits);

  converter->scannedTo = 0;
  player->Seek(FrameTicks(10));
  ASSERT_TRUE(FinishSeeking());
  ASSERT_TRUE(AsksForItsSubtitle(*player));
  player->Run(1.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  Tick();
  EXPECT_FALSE(AsksForItsSubtitle(*player)) << "played frames pick their own subtitles";
}

}  // namespace
}  // namespace tavrel::test

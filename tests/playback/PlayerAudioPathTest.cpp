// The audio path: the pull with its end and the meters it feeds, the levels published by playing
// state and speed, and the mutes and solos applied to the composition's mappings.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "PlayerLoadingKit.h"
#include "app/application/DApp.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CLockedDataReference.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using namespace std::chrono_literals;
using Tavrel::PlayState;

namespace tavrel::test {
namespace {

// Frames per sample of the reader, about 21 ms at 48 kHz.
constexpr int32_t kBlock = 1024;

// Stereo blocks of a constant value per channel, in 'fl32' or 'twos'. `indexed` frames are known to
// the index; a sample may claim more packets than its data holds.
class LevelAudioReader : public CAssetAudioReader {
 public:
  // The number of values sets the number of channels. `frames` and `indexed` are counted in audio
  // frames, which is also the unit of the reader's times.
  LevelAudioReader(uint32_t format, std::vector<float> values, int64_t frames, int64_t indexed)
      : CAssetAudioReader(FourCC("lvla")),
        format_(format),
        values_(std::move(values)),
        frames_(frames),
        indexed_(indexed) {}

  // Makes a new object on each call and keeps no pointer to it.
  CAudioProperties* GetProperties() const override {
    auto* p = new CAudioProperties();
    p->SetFormat(format_);
    p->SetSampleRate(48000);
    p->SetChannels(int32_t(values_.size()));
    return p;
  }
  int64_t GetEndTime() const override { return frames_; }
  // Reported only. OnReadSample looks at frames_ alone, so stopping at the index has to come from
  // whoever does the pulling.
  int64_t GetIndexedSampleCount() const override { return indexed_; }

  int32_t dataFrames = kBlock;  // frames the data holds; the packets say kBlock
  // Atomic because the session's thread reads samples while the test thread looks at the count.
  std::atomic<int> reads{0};

 protected:
  Status OnBegin() override { return kOK; }
  // Takes the time as it is, without rounding it to a block, so the next sample starts exactly
  // there.
  Status OnSeek(int64_t time, bool) override {
    next_ = time;
    return kOK;
  }
  Status OnReadSample(CAudioSample*& out) override {
    ++reads;
    // The end is a status of its own and leaves `out` untouched; nothing is allocated for it.
    if (next_ >= frames_) return kEndOfData;
    const size_t channels = values_.size();
    // The two formats differ in sample size: 2 bytes for 'twos', 4 for 'fl32'. The same number
    // picks the way values are written in the loop.
    const size_t bytes = format_ == FourCC("twos") ? 2 : 4;
    RObject<CBufferDataReference> data(CBufferDataReference::Allocate(size_t(dataFrames) * channels * bytes));
    for (int32_t i = 0; i < dataFrames; ++i)
      for (size_t c = 0; c < channels; ++c) {
        if (bytes == 4)
          reinterpret_cast<float*>(data->Data())[size_t(i) * channels + c] = values_[c];
        else
          reinterpret_cast<int16_t*>(data->Data())[size_t(i) * channels + c] = int16_t(values_[c] * 32767);
      }
    out = new CAudioSample();
    out->SetTime(next_);
    out->SetPackets(kBlock);
    out->SetDataReference(data.get());
    // Moves on by the packets claimed, not by dataFrames, so times stay a block apart even when
    // the data is shorter.
    next_ += kBlock;
    return kOK;
  }

 private:
  uint32_t format_;
  std::vector<float> values_;
  int64_t frames_;
  int64_t indexed_;
  int64_t next_ = 0;
};

// Counts are given in blocks and handed on in frames: 100 blocks are 102400 frames, a little over
// two seconds. The reader comes back already begun.
MoxPtr<LevelAudioReader> MakeReader(uint32_t format, std::vector<float> values, int64_t blocks = 100,
                                    int64_t indexedBlocks = 100) {
  auto reader = MoxPtr<LevelAudioReader>::Create(format, std::move(values), blocks * kBlock, indexedBlocks * kBlock);
  reader->Begin();
  return reader;
}

// ---- Meters ----

struct MeterRow {
  const char* name;
  uint32_t format;
  std::vector<float> values;
  int32_t dataFrames;
  // The peak of each channel in decibels, in channel order.
  std::vector<double> expected;
};

class Meters : public ::testing::TestWithParam<MeterRow> {};

// The reader is set and the stored levels are reset before metering is turned on, so the levels
// start at the floor and one pull alone accounts for any change.
TEST_P(Meters, OnePullMeasuresThePeakOfEachChannel) {
  const MeterRow& row = GetParam();
  auto player = Zell::DCreate<LoadingPlayer>();
  MoxPtr<LevelAudioReader> reader = MakeReader(row.format, row.values);
  reader->dataFrames = row.dataFrames;
  player->SetAudioReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  player->ResetMeterLevels();
  player->SetMetering(true);
  CAudioSample* raw = nullptr;
  ASSERT_TRUE(player->PullAudioSample(raw));
  // The pull hands over a raw pointer; the holder adopts it so that the sample is released when
  // the test ends.
  MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
  EXPECT_TRUE(sample);
  std::vector<double> levels;
  ASSERT_TRUE(player->GetMeterLevels(levels));
  ASSERT_EQ(levels.size(), row.expected.size());
  for (size_t c = 0; c < levels.size(); ++c) EXPECT_NEAR(levels[c], row.expected[c], 0.01) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Meters,
    ::testing::Values(MeterRow{"SilenceIsTheFloor", FourCC("fl32"), {0.0f, 0.0f}, kBlock, {-72.0, -72.0}},
                      MeterRow{"PeaksInDecibels", FourCC("fl32"), {0.5f, -0.25f}, kBlock, {-6.02, -12.04}},
                      MeterRow{"BelowTheFloorIsTheFloor", FourCC("fl32"), {1e-5f, 1.0f}, kBlock, {-72.0, 0.0}},
                      // The levels stay those of the load.
                      MeterRow{"SixteenBitFeedsNothing", FourCC("twos"), {0.5f, 0.5f}, kBlock, {-72.0, -72.0}},
                      // Packets claim a full block over data of 16 frames: only those are read.
                      MeterRow{"NoMoreValuesThanTheDataHolds", FourCC("fl32"), {0.5f, 0.125f}, 16, {-6.02, -18.06}}),
    [](const ::testing::TestParamInfo<MeterRow>& info) { return std::string(info.param.name); });

// A player with a presentation of audio tracks (its levels are published there), the manual-clock
// session and a level reader.
class PublishedLevels : public ::testing::Test {
 protected:
  // The clock and the session are in place before the presentation and the reader arrive. Time
  // moves only when a test changes the ManualClock, and the duration is two seconds in ticks of
  // 100 ns.
  void SetUp() override {
    ASSERT_TRUE(file.Opened());
    clock = std::make_shared<ManualClock>();
    player->SetSystemClock([c = clock] { return c->now.load(); });
    player->SetAudioSession(std::make_shared<FakeClockSession>(clock));
    player->SetDocument(document, model);
    player->SetPresentation(file.presentation, 0);
    player->SetAudioReader(reader.TypeCast<CAssetAudioReader>(), 48000);
    player->TransportModel()->durationTicks = 20'000'000;
    player->ResetMeterLevels();
  }
  void TearDown() override { player->Stop(PlayerControllerXp::kStopClosed, PlayState::Paused); }
  // Stands in for one request of the session. The temporary holder releases the sample at once,
  // since only its effect on the meters matters here.
  void Pull() {
    CAudioSample* raw = nullptr;
    ASSERT_TRUE(player->PullAudioSample(raw));
    MoxPtr<CAudioSample>::FromReturned(raw);
  }

  ShownFile file{"decode-h264.mov"};
  std::shared_ptr<LoadingPlayer> player = Zell::DCreate<LoadingPlayer>();
  std::shared_ptr<TestDocumentModel> model = Zell::DCreate<TestDocumentModel>();
  std::shared_ptr<Zell::DObject> document = Zell::DCreate<Zell::DObject>();
  std::shared_ptr<ManualClock> clock;
  MoxPtr<LevelAudioReader> reader = MakeReader(FourCC("fl32"), {0.5f, 0.25f});
};

// Levels reach the presentation in three steps: a tick that turns metering on, a pull that
// measures, and a second tick that publishes. Without the pull in between there would be nothing
// measured to publish.
TEST_F(PublishedLevels, PlayingAtNormalSpeedPublishesTheMeasuredLevels) {
  player->Run(1.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  player->UpdateMeterLevels();  // the tick turns metering on
  Pull();
  player->UpdateMeterLevels();
  const std::vector<double> levels = file.presentation->MeterLevels();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], -6.02, 0.01);
  EXPECT_NEAR(levels[1], -12.04, 0.01);

  // Paused: metering stops, the stored levels fall to the floor and nothing is published.
  player->Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
  player->UpdateMeterLevels();
  // Empty levels on the presentation mean that nothing is published; the player's own stored
  // levels still have an entry per channel, at the floor.
  EXPECT_TRUE(file.presentation->MeterLevels().empty());
  std::vector<double> stored;
  ASSERT_TRUE(player->GetMeterLevels(stored));
  EXPECT_EQ(stored, std::vector<double>(2, -72.0));
}

// The same three steps as at normal speed, but neither the published nor the stored levels change:
// the speed keeps the pull from measuring, not just the result from being shown.
TEST_F(PublishedLevels, AtDoubleSpeedTheMetersAreNotFed) {
  player->Run(2.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  player->UpdateMeterLevels();
  Pull();
  player->UpdateMeterLevels();
  EXPECT_TRUE(file.presentation->MeterLevels().empty());
  std::vector<double> stored;
  ASSERT_TRUE(player->GetMeterLevels(stored));
  EXPECT_EQ(stored, std::vector<double>(2, -72.0));
}

TEST_F(PublishedLevels, AMutedOrBackgroundDocumentIsNotMetered) {
  // Set before Run, which is where the session takes the mute over.
  model->mute = true;
  player->Run(1.0);
  EXPECT_TRUE(player->AudioSession()->Muted());
  player->UpdateMeterLevels();
  Pull();
  player->UpdateMeterLevels();
  EXPECT_TRUE(file.presentation->MeterLevels().empty());

  model->mute = false;
  player->frontmost = false;
  player->UpdateInactiveMute(true);  // restarts: the run decides again
  EXPECT_FALSE(player->AudioSession()->Muted());
  player->UpdateMeterLevels();
  EXPECT_TRUE(file.presentation->MeterLevels().empty());
}

// ---- Mutes and solos on the composition ----

TEST(ChannelMutes, ASoloSilencesEveryOtherChannelAndAMuteWinsOverIt) {
  ShownFile file("quicktime.mov");
  ASSERT_TRUE(file.Opened());
  ASSERT_EQ(file.presentation->audioTracks().size(), 2u);
  MoxPtr<CAssetAudioComposition> composition =
      file.presentation->CreateFlatCompositionAudioReader(FourCC("fl32"), 48000);
  ASSERT_TRUE(composition);
  auto player = Zell::DCreate<LoadingPlayer>();
  player->SetPresentation(file.presentation, 0);
  player->SetAudioReader(composition.TypeCast<CAssetAudioReader>(), 48000);

  // Gains by track, by the mapping's source channel.
  const auto gains = [&] {
    // One list per track, indexed by source channel. A source without a mapping keeps the filler
    // -1, which no expected list contains, so a gap shows up in the comparison.
    std::vector<std::vector<float>> result(2);
    for (int32_t t = 0; t < 2; ++t)
      for (int32_t m = 0; m < composition->GetMappingCount(t); ++m) {
        int32_t source = 0, output = 0;
        float gain = 0, phase = 0;
        EXPECT_EQ(composition->GetMapping(t, m, source, output, gain, phase), kOK);
        if (size_t(source) >= result[t].size()) result[t].resize(size_t(source) + 1, -1.0f);
        result[t][size_t(source)] = gain;
      }
    return result;
  };
  // Sets one flag of one channel, chosen by a pointer to member so that the same helper serves
  // mute and solo. The records are read-only, so a changed copy of the whole matrix is assigned
  // back.
  const auto flag = [&](bool Tavrel::MuteSolo::*which, bool value) {
    // The first record of the first track's row.
    const auto first = file.presentation->channelMatrix()->Rows()[0][0].channel;
    file.presentation->channelMatrix = file.presentation->channelMatrix()->Transformed([&](const Tavrel::MuteSolo& r) {
      Tavrel::MuteSolo next = r;
      if (r.channel == first) next.*which = value;
      return next;
    });
  };
  player->ApplyChannelMutes();
  EXPECT_EQ(gains(), (std::vector<std::vector<float>>{{1.0f, 1.0f}, {1.0f, 1.0f}}));

  flag(&Tavrel::MuteSolo::solo, true);
  player->ApplyChannelMutes();
  // The solo reaches across tracks: the other channel of the first track and both channels of the
  // second fall to 0.
  EXPECT_EQ(gains(), (std::vector<std::vector<float>>{{1.0f, 0.0f}, {0.0f, 0.0f}}));

  flag(&Tavrel::MuteSolo::mute, true);
  player->ApplyChannelMutes();
  // The solo is still set, so the other channels stay silent while the mute takes the soloed one
  // too.
  EXPECT_EQ(gains(), (std::vector<std::vector<float>>{{0.0f, 0.0f}, {0.0f, 0.0f}}));

  flag(&Tavrel::MuteSolo::mute, false);
  flag(&Tavrel::MuteSolo::solo, false);
  player->ApplyChannelMutes();
  // With both flags cleared the full gains are back, so the gains must be worked out from the
  // flags each time and not from the zeros left by the previous call.
  EXPECT_EQ(gains(), (std::vector<std::vector<float>>{{1.0f, 1.0f}, {1.0f, 1.0f}}));
}

// Measures the composition's output before and after the volume changes. The model is attached
// first, since ApplyMasterGain takes its volume from there.
TEST(MasterGain, TheModelsVolumeGoesToTheComposition) {
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  MoxPtr<CAssetAudioComposition> composition =
      file.presentation->CreateFlatCompositionAudioReader(FourCC("fl32"), 48000);
  ASSERT_TRUE(composition && composition->Begin() == kOK);
  auto player = Zell::DCreate<LoadingPlayer>();
  auto model = Zell::DCreate<TestDocumentModel>();
  player->SetDocument(Zell::DCreate<Zell::DObject>(), model);
  player->SetAudioReader(composition.TypeCast<CAssetAudioReader>(), 48000);
  // The fixture's left channel holds a tone of amplitude 0.5.
  const auto peak = [&] {
    // Goes back to the start on every call, so both measurements cover the same audio.
    composition->Seek(0, true);
    float most = 0.0f;
    for (int i = 0; i < 4; ++i) {
      RObject<CAudioSample> sample;
      if (composition->ReadSample(*&sample) != kOK || !sample) break;
      RObject<CMediaSampleDataReference> data(sample->GetDataReference());
      CLockedDataReference lock(data.get());
      const float* f = reinterpret_cast<const float*>(lock.GetData());
      // Steps by two floats to look at the left channel of interleaved stereo only.
      for (size_t k = 0; k < lock.GetLength() / sizeof(float); k += 2) most = std::max(most, std::fabs(f[k]));
    }
    return most;
  };
  const float full = peak();
  // Without a real signal, a quarter of nothing would equal nothing and the check below would pass
  // for a silent fixture.
  ASSERT_GT(full, 0.3f);
  model->volume = 0.25;
  player->ApplyMasterGain();
  EXPECT_NEAR(peak(), full * 0.25f, 0.01f);
}

// ---- The end of the audio through a session that pulls on its own thread ----

// Pulls on a thread of its own until the source ends, then reports the end; a failure ends the
// thread silently, as the device session does.
class ThreadedSession : public FakeClockSession {
 public:
  using FakeClockSession::FakeClockSession;
  // Destroying a std::thread that is still joinable ends the program. Join only waits, so by now
  // the loop must have finished by itself or been told to by Stop.
  ~ThreadedSession() override { Join(); }
  // Waits for an earlier run before it clears the stop flag; clearing it first could keep the old
  // loop going.
  void StartPlaybackThread() override {
    Join();
    stop_ = false;
    thread_ = std::thread([this] {
      while (!stop_) {
        CAudioSample* raw = nullptr;
        const bool ok = bufferRequest_ && bufferRequest_(raw);
        // Adopted before the result is looked at, so a sample is released on every way out of the
        // loop.
        MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
        // Failure is tested before the empty sample. False means failure and leaves without a
        // word; true without a sample means the end, which is counted and reported.
        if (!ok) return;
        if (!sample) {
          ++ended;
          if (playbackEnded_) playbackEnded_();
          return;
        }
        ++pulled;
      }
    });
  }
  // The flag goes up before the join, which would otherwise wait until the source runs out. It
  // must be called from another thread: playbackEnded_ runs on the session's own thread, and a
  // thread cannot join itself.
  void Stop() override {
    stop_ = true;
    Join();
    FakeClockSession::Stop();
  }
  std::atomic<int> pulled{0};
  std::atomic<int> ended{0};

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(AudioEnd, PullingStopsAtTheIndexAndThePlayerHearsTheEndOnce) {
  ASSERT_TRUE(Zell::DApp());
  ShownFile file("decode-h264.mov");
  ASSERT_TRUE(file.Opened());
  auto player = Zell::DCreate<LoadingPlayer>();
  auto clock = std::make_shared<ManualClock>();
  std::shared_ptr<ThreadedSession> session;
  // Keeps a second pointer to the session the player gets, so that the test can read its counters.
  player->sessionMaker = [&] { return session = std::make_shared<ThreadedSession>(clock); };
  player->SetSystemClock([clock] { return clock->now.load(); });
  ASSERT_TRUE(player->CreateAudioSession());
  ASSERT_TRUE(session);
  player->SetPresentation(file.presentation, 0);
  // 300 blocks in the file, 200 of them indexed so far.
  MoxPtr<LevelAudioReader> reader = MakeReader(FourCC("fl32"), {0.5f, 0.25f}, 300, 200);
  player->SetAudioReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  player->ResetMeterLevels();
  // 300 blocks of 1024 frames are 307200 frames, or 6.4 s: 64,000,000 ticks. The duration covers
  // the whole file, not just the indexed part.
  player->TransportModel()->durationTicks = 300 * kBlock * 10'000'000LL / 48000;
  int finished = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  // Counts each notification that finds the player in Finished, so a repeated end would show as a
  // second count.
  player->TransportModel()->AddObserver(observer, STransportModel::kPlayerState, [&] {
    if (player->TransportModel()->playerState() == PlayState::Finished) ++finished;
  });

  player->Run(1.0);
  ASSERT_EQ(player->CurrentPlayState(), PlayState::Playing);
  // The meters are read and published on this thread while the session's thread pulls.
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Run on every turn of the wait, so publishing the meters overlaps with the pulls that
        // feed them.
        player->UpdateMeterLevels();
        return finished > 0;
      },
      kWaitLimit));
  EXPECT_EQ(session->pulled.load(), 200);
  // Equal to the blocks pulled: the reader is not even asked for block 201, although it would have
  // delivered one.
  EXPECT_EQ(reader->reads.load(), 200);
  EXPECT_EQ(session->ended.load(), 1);
  EXPECT_TRUE(player->AudioEnded());
  // The condition is never true, so this simply lets 100 ms pass, time for a second end to arrive
  // before the count is checked again.
  WaitUntil([] { return false; }, 100ms);
  EXPECT_EQ(finished, 1);
  player->Stop(PlayerControllerXp::kStopClosed, PlayState::Paused);
}

TEST(AudioEnd, APullWithoutReaderFailsAndAfterThePlayerWentReturnsFalse) {
  auto player = Zell::DCreate<LoadingPlayer>();
  auto clock = std::make_shared<ManualClock>();
  std::shared_ptr<ThreadedSession> session;
  player->sessionMaker = [&] { return session = std::make_shared<ThreadedSession>(clock); };
  ASSERT_TRUE(player->CreateAudioSession());
  CAudioSample* out = nullptr;
  EXPECT_FALSE(player->PullAudioSample(out));
  EXPECT_EQ(out, nullptr);
  // The session outlives the player: its pull finds no player.
  player.reset();
  // The request stored in the session is still callable after the player is gone. It returns
  // false, so the loop leaves at its failure check.
  session->StartPlaybackThread();
  // Joins the thread, so both counters are final when they are read. Neither has moved: a failed
  // pull counts as neither a sample nor an end.
  session->Stop();
  EXPECT_EQ(session->pulled.load(), 0);
  EXPECT_EQ(session->ended.load(), 0);
}

}  // namespace
}  // namespace tavrel::test

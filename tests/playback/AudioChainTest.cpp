// The audio chain's contract: the pull hands out the reader's blocks in order and reports the end of
// the sound, stops at the frames indexed so far, a run that renders no sound ends it at once, a run
// that repositions seeks the reader, the pull feeds the meters, and a pull on another thread meets
// the UI thread's readings of the meters and of the reader only through the chain's locks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "PlayerTestKit.h"
#include "mox/sample/CBufferDataReference.h"
#include "playback/AudioChain.h"

using namespace Quillmarsh::Mox;

namespace tavrel::test {
namespace {

constexpr int32_t kChainBlock = 512;

// Stereo 'fl32' blocks of kChainBlock frames; block i holds the value `level` in the left channel
// and level / 2 in the right one. `indexed` frames are known to the index.
class BlockToneReader : public CAssetAudioReader {
 public:
  BlockToneReader(int64_t blocks, int64_t indexedBlocks, float level)
      : CAssetAudioReader(FourCC("blkt")),
        frames_(blocks * kChainBlock),
        indexed_(indexedBlocks * kChainBlock),
        level_(level) {}

  CAudioProperties* GetProperties() const override {
    auto* p = new CAudioProperties();
    p->SetFormat(FourCC("fl32"));
    p->SetSampleRate(48000);
    p->SetChannels(2);
    return p;
  }
  int64_t GetEndTime() const override { return frames_; }
  int64_t GetIndexedSampleCount() const override { return indexed_; }

  std::atomic<int> reads{0};
  std::atomic<int64_t> seekedTo{-1};

 protected:
  Status OnBegin() override { return kOK; }
  Status OnSeek(int64_t time, bool) override {
    next_ = time;
    seekedTo = time;
    return kOK;
  }
  Status OnReadSample(CAudioSample*& out) override {
    ++reads;
    if (next_ >= frames_) return kEndOfData;
    RObject<CBufferDataReference> data(CBufferDataReference::Allocate(size_t(kChainBlock) * 2 * sizeof(float)));
    float* values = reinterpret_cast<float*>(data->Data());
    for (int32_t i = 0; i < kChainBlock; ++i) {
      values[2 * i] = level_;
      values[2 * i + 1] = level_ / 2;
    }
    out = new CAudioSample();
    out->SetTime(next_);
    out->SetPackets(kChainBlock);
    out->SetDataReference(data.get());
    next_ += kChainBlock;
    return kOK;
  }

 private:
  int64_t frames_;
  int64_t indexed_;
  float level_;
  int64_t next_ = 0;
};

MoxPtr<BlockToneReader> MakeBlockReader(int64_t blocks, int64_t indexedBlocks = -1, float level = 0.5f) {
  auto reader = MoxPtr<BlockToneReader>::Create(blocks, indexedBlocks < 0 ? blocks : indexedBlocks, level);
  reader->Begin();
  return reader;
}

// One pull: the time of the sample handed out, or -1 at the end of the sound. Fails on a failed pull.
int64_t PullTime(Tavrel::AudioChain& chain) {
  CAudioSample* raw = nullptr;
  EXPECT_TRUE(chain.Pull(raw));
  MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
  return sample ? sample->GetTime() : -1;
}

TEST(AudioChain, PullHandsOutTheBlocksInOrderThenReportsTheEndOfTheSound) {
  Tavrel::AudioChain chain;
  CAudioSample* raw = nullptr;
  EXPECT_FALSE(chain.Pull(raw)) << "no reader, nothing to pull";
  EXPECT_EQ(raw, nullptr);

  // 375 blocks of 512 frames at 48 kHz: four seconds.
  MoxPtr<BlockToneReader> reader = MakeBlockReader(375);
  chain.SetReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  EXPECT_TRUE(chain.HasReader());
  EXPECT_EQ(chain.Length(), 375 * kChainBlock);
  EXPECT_EQ(chain.LengthTicks(), 40'000'000);
  for (int64_t i = 0; i < 375; ++i) {
    ASSERT_EQ(PullTime(chain), i * kChainBlock) << "block " << i;
    ASSERT_EQ(chain.PullPosition(), (i + 1) * kChainBlock);
  }
  // The end of the sound: a successful pull without a sample, every time it is asked again.
  EXPECT_EQ(PullTime(chain), -1);
  EXPECT_EQ(PullTime(chain), -1);
  EXPECT_EQ(chain.PullPosition(), 375 * kChainBlock);

  chain.Close();
  EXPECT_FALSE(chain.HasReader());
  EXPECT_EQ(chain.Length(), 0);
  EXPECT_FALSE(chain.Pull(raw));
}

TEST(AudioChain, PullStopsAtTheFramesIndexedSoFarWithoutReading) {
  Tavrel::AudioChain chain;
  MoxPtr<BlockToneReader> reader = MakeBlockReader(6, 2);
  chain.SetReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  EXPECT_EQ(chain.IndexedSampleCount(), 2 * kChainBlock);
  EXPECT_EQ(PullTime(chain), 0);
  EXPECT_EQ(PullTime(chain), kChainBlock);
  const int reads = reader->reads.load();
  EXPECT_EQ(PullTime(chain), -1);
  EXPECT_EQ(reader->reads.load(), reads) << "past the index the reader is not asked";
}

TEST(AudioChain, ARunThatRendersNoSoundHasEndedAndRunsTheClockOnly) {
  auto clock = std::make_shared<ManualClock>();
  auto session = std::make_shared<FakeClockSession>(clock);
  Tavrel::AudioChain chain;
  chain.SetSession(session);

  // Without a reader the sound has ended, and there is nothing to keep the clock for.
  chain.PrepareRun(0, 1.0, true);
  EXPECT_TRUE(chain.Ended());
  EXPECT_FALSE(chain.OnClock());

  MoxPtr<BlockToneReader> reader = MakeBlockReader(100);
  chain.SetReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  for (double speed : {2.0, 0.5, -1.0}) {
    SCOPED_TRACE(speed);
    chain.SetEnded(false);
    chain.PrepareRun(10'000'000, speed, true);
    EXPECT_TRUE(chain.Ended());
    EXPECT_TRUE(chain.OnClock());
  }
  session->SetMuted(true);
  chain.SetEnded(false);
  chain.PrepareRun(10'000'000, 1.0, true);
  EXPECT_TRUE(chain.Ended());
  EXPECT_TRUE(chain.OnClock());
  EXPECT_EQ(reader->seekedTo.load(), -1) << "a silent run does not move the reader";
}

TEST(AudioChain, ARunThatRepositionsSeeksTheReaderAndThePullGoesOnFromThere) {
  auto clock = std::make_shared<ManualClock>();
  Tavrel::AudioChain chain;
  chain.SetSession(std::make_shared<FakeClockSession>(clock));
  MoxPtr<BlockToneReader> reader = MakeBlockReader(200);
  chain.SetReader(reader.TypeCast<CAssetAudioReader>(), 48000);

  // One second in ticks is 48000 frames, a whole number of blocks here.
  chain.SetEnded(false);
  chain.PrepareRun(10'000'000, 1.0, true);
  EXPECT_FALSE(chain.Ended());
  EXPECT_FALSE(chain.OnClock());
  EXPECT_EQ(reader->seekedTo.load(), 48000);
  EXPECT_EQ(chain.PullPosition(), 48000);
  EXPECT_EQ(PullTime(chain), 48000);

  // Without repositioning the reader stays where the pull left it.
  chain.PrepareRun(0, 1.0, false);
  EXPECT_EQ(reader->seekedTo.load(), 48000);
  EXPECT_EQ(PullTime(chain), 48000 + kChainBlock);

  // A start past the sound's end seeks to the end: the next pull reports the end.
  chain.PrepareRun(100'000'000, 1.0, true);
  EXPECT_EQ(reader->seekedTo.load(), 200 * kChainBlock);
  EXPECT_EQ(PullTime(chain), -1);
}

TEST(AudioChain, ThePullFeedsTheMetersOnlyWhileMetering) {
  Tavrel::AudioChain chain;
  std::vector<double> levels;
  EXPECT_FALSE(chain.GetMeterLevels(levels)) << "no reader, no levels";

  MoxPtr<BlockToneReader> reader = MakeBlockReader(10);
  chain.SetReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  chain.ResetMeterLevels();
  ASSERT_TRUE(chain.GetMeterLevels(levels));
  EXPECT_EQ(levels, std::vector<double>(2, Tavrel::AudioChain::kMeterFloor));

  // Not metering: a pull leaves the floor.
  PullTime(chain);
  levels.clear();
  ASSERT_TRUE(chain.GetMeterLevels(levels));
  EXPECT_EQ(levels, std::vector<double>(2, Tavrel::AudioChain::kMeterFloor));

  chain.SetMetering(true);
  EXPECT_TRUE(chain.IsMetering());
  PullTime(chain);
  levels.clear();
  ASSERT_TRUE(chain.GetMeterLevels(levels));
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], -6.02, 0.01);
  EXPECT_NEAR(levels[1], -12.04, 0.01);

  // Turning metering off drops the stored levels to the floor.
  chain.SetMetering(false);
  levels.clear();
  ASSERT_TRUE(chain.GetMeterLevels(levels));
  EXPECT_EQ(levels, std::vector<double>(2, Tavrel::AudioChain::kMeterFloor));
}

// The session's playback thread pulls while the UI thread meters and reads the reader: every block
// arrives once and in order, and the levels read are the floor or the block's.
TEST(AudioChain, APullOnThePlaybackThreadMeetsTheUiThreadOnlyThroughTheChain) {
  constexpr int64_t kBlocks = 400;
  Tavrel::AudioChain chain;
  MoxPtr<BlockToneReader> reader = MakeBlockReader(kBlocks, kBlocks, 1.0f);
  chain.SetReader(reader.TypeCast<CAssetAudioReader>(), 48000);
  chain.ResetMeterLevels();
  chain.SetMetering(true);

  std::atomic<bool> done{false};
  std::vector<int64_t> times;
  std::thread playback([&] {
    for (;;) {
      CAudioSample* raw = nullptr;
      if (!chain.Pull(raw)) break;
      MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
      if (!sample) break;  // the end of the sound
      times.push_back(sample->GetTime());
    }
    done = true;
  });
  int readings = 0;
  while (!done.load()) {
    std::vector<double> levels;
    EXPECT_TRUE(chain.GetMeterLevels(levels));
    EXPECT_EQ(levels.size(), 2u);
    if (!levels.empty())
      EXPECT_TRUE(levels[0] == Tavrel::AudioChain::kMeterFloor || std::abs(levels[0]) < 0.01) << levels[0];
    EXPECT_TRUE(chain.Reader());
    EXPECT_FALSE(chain.Mixer());
    chain.SetMetering(readings % 2 == 0);
    ++readings;
  }
  playback.join();

  ASSERT_EQ(times.size(), size_t(kBlocks));
  for (size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], int64_t(i) * kChainBlock) << "block " << i;
  EXPECT_EQ(chain.PullPosition(), kBlocks * kChainBlock);
}

}  // namespace
}  // namespace tavrel::test

// The video chain's contract: the preroll queues the frames in order from the start's frame and ends
// the range with the end marker, the decoder task goes on queueing them in order and a stop ends it
// at once, a seek drops what was queued and its read lands on the exact frame, past the video data
// the frames hold the data's last picture, and the frame on screen is the last one drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "PlayerTestKit.h"
#include "playback/VideoChain.h"
#include "support/WaitUntil.h"

using namespace Quillmarsh::Mox;
using Tavrel::VideoChain;
using Tavrel::VideoReadRequest;
using Tavrel::VideoSampleSet;

namespace tavrel::test {
namespace {

constexpr int64_t kChainFrame = 1000;  // units of a frame at 25000 units a second: 25 fps
constexpr int64_t kChainFrames = 100;

class VideoChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reader = MoxPtr<SyntheticVideoReader>::Create(kChainFrames, kChainFrame, 25000);
    ASSERT_EQ(reader->Begin(), kOK);
    range.reader = reader.TypeCast<CAssetVideoReader>();
    range.properties = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties());
    range.start = 0;
    range.end = kChainFrames * kChainFrame;
    chain.MakeEndMarker();
    chain.ResetReader(reader->GetNextPosition());
    VideoChain::Hooks hooks;
    hooks.playing = [this] { return playing.load(); };
    hooks.waitWhileStarting = [] {};
    hooks.wakeWaiters = [] {};
    hooks.clockTicks = [] { return int64_t(0); };
    chain.SetHooks(std::move(hooks));
  }
  void TearDown() override {
    playing = false;
    chain.CollectSeek();
    chain.CollectDecoder();
  }
  // The times of the sets queued, front first, taking them out; -2 for the end marker.
  std::vector<int64_t> PopAll() {
    std::vector<int64_t> times;
    VideoSampleSet set;
    while (chain.Pop(set)) times.push_back(chain.IsEndMarker(set) ? -2 : set.videoSample->GetTime());
    return times;
  }

  MoxPtr<SyntheticVideoReader> reader;
  VideoReadRequest range;
  VideoChain chain;
  std::atomic<bool> playing{true};
};

// Playing waits for the preroll's reads: it reads the start's frame alone and leaves the rest of the
// queue to the decoder task; frames still queued from before (a pause keeps them) are all taken
// again without a read.
TEST_F(VideoChainTest, PrerollReadsTheStartsFrameAloneAndTakesEveryQueuedFrameAgain) {
  chain.SetCapacity(6);
  bool any = false;
  // Inside frame 3: the preroll starts on that frame's start.
  EXPECT_EQ(chain.Preroll(range, 3 * kChainFrame + 400, -1, any), kOK);
  EXPECT_TRUE(any);
  EXPECT_EQ(reader->reads.load(), 1);
  EXPECT_EQ(chain.Queued(), 1u);
  EXPECT_EQ(chain.ReadPosition(), 4 * kChainFrame) << "the decoder goes on after the frame queued";

  // The decoder task fills the queue; a pause ends it and keeps what it queued.
  chain.StartDecoder(range);
  ASSERT_TRUE(WaitUntil([&] { return chain.Queued() == 6u; })) << chain.Queued() << " frames queued";
  chain.CollectDecoder();
  const int reads = reader->reads.load();
  EXPECT_EQ(reads, 6);
  // Frame 2 on screen: the next preroll takes the six queued frames again and reads none.
  EXPECT_EQ(chain.Preroll(range, 2 * kChainFrame, 2 * kChainFrame, any), kOK);
  EXPECT_EQ(reader->reads.load(), reads);
  EXPECT_EQ(PopAll(), (std::vector<int64_t>{3000, 4000, 5000, 6000, 7000, 8000}));
  EXPECT_EQ(chain.ReadPosition(), 9 * kChainFrame);

  // The frame on screen is not queued again.
  EXPECT_EQ(chain.Preroll(range, 20 * kChainFrame, 20 * kChainFrame, any), kOK);
  EXPECT_EQ(PopAll(), (std::vector<int64_t>{21000}));
}

TEST_F(VideoChainTest, PrerollAtTheRangesEndQueuesTheEndMarkerLast) {
  chain.SetCapacity(8);
  bool any = false;
  const int status = chain.Preroll(range, 99 * kChainFrame, -1, any);
  EXPECT_TRUE(IsDataState(status)) << status;
  EXPECT_TRUE(any);
  EXPECT_EQ(PopAll(), (std::vector<int64_t>{99000, -2}));
}

TEST_F(VideoChainTest, TheDecoderTaskQueuesEveryFrameInOrderAndAStopEndsItAtOnce) {
  chain.SetCapacity(4);
  bool any = false;
  ASSERT_EQ(chain.Preroll(range, 0, -1, any), kOK);
  chain.StartDecoder(range);
  ASSERT_TRUE(chain.HasDecoderTask());

  // The consumer takes 40 frames as they come; the queue never holds more than its capacity.
  std::vector<int64_t> times;
  VideoSampleSet set;
  ASSERT_TRUE(WaitUntil([&] {
    EXPECT_LE(chain.Queued(), 4u);
    while (times.size() < 40 && chain.Pop(set)) times.push_back(set.videoSample->GetTime());
    return times.size() >= 40;
  })) << "only "
      << times.size() << " frames came";
  for (size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], int64_t(i) * kChainFrame) << "frame " << i;

  // The task waits for room in the full queue; the stop wakes it and it is joined.
  ASSERT_TRUE(WaitUntil([&] { return chain.Queued() == 4u; }));
  EXPECT_FALSE(chain.DecoderDone());
  chain.CollectDecoder();
  EXPECT_FALSE(chain.HasDecoderTask());
  EXPECT_EQ(reader->overlaps.load(), 0) << "the reader was read on two threads at once";
}

TEST_F(VideoChainTest, ADecoderThatReachesTheEndQueuesTheEndMarkerAndReturns) {
  chain.SetCapacity(200);
  bool any = false;
  ASSERT_EQ(chain.Preroll(range, 90 * kChainFrame, -1, any), kOK);
  chain.StartDecoder(range);
  ASSERT_TRUE(WaitUntil([&] { return chain.DecoderDone(); }));
  std::vector<int64_t> expected;
  for (int64_t f = 90; f < kChainFrames; ++f) expected.push_back(f * kChainFrame);
  expected.push_back(-2);
  EXPECT_EQ(PopAll(), expected);
}

TEST_F(VideoChainTest, ASeekDropsTheQueuedFramesAndItsReadLandsOnTheExactFrame) {
  chain.SetCapacity(8);
  bool any = false;
  ASSERT_EQ(chain.Preroll(range, 0, -1, any), kOK);
  ASSERT_EQ(chain.Queued(), 1u);

  // As the player seeks: the queue is dropped, the reader positioned, the frame read on the task.
  chain.Flush();
  EXPECT_EQ(chain.Queued(), 0u);
  VideoReadRequest request = range;
  request.target = 57 * kChainFrame + 600;
  ASSERT_EQ(chain.PositionVideoReader(request), kOK);
  EXPECT_EQ(chain.ReadPosition(), 57 * kChainFrame);
  request.target = chain.ReadPosition();
  ASSERT_TRUE(chain.StartSeekRead(request));
  ASSERT_TRUE(chain.HasSeekTask());
  ASSERT_TRUE(WaitUntil([&] { return chain.SeekReadReady(); }));
  const VideoChain::SeekResult result = chain.TakeSeekResult();
  chain.CollectSeek();
  EXPECT_FALSE(chain.HasSeekTask());
  EXPECT_EQ(result.first, kOK);
  ASSERT_TRUE(result.second.videoSample);
  EXPECT_EQ(result.second.videoSample->GetTime(), 57 * kChainFrame);
  EXPECT_EQ(result.second.videoSample->GetFrameNumber(), 57);
  EXPECT_EQ(chain.ReadPosition(), 58 * kChainFrame);

  // A seek outside the range reads nothing.
  request.target = kChainFrames * kChainFrame;
  EXPECT_EQ(chain.PositionVideoReader(request), kEndOfData);
}

TEST_F(VideoChainTest, PastTheVideoDataTheFramesHoldTheDatasLastPicture) {
  // Audio outlasts the video by 20 frames: the range goes on past the data's end.
  range.end = (kChainFrames + 20) * kChainFrame;
  VideoReadRequest request = range;
  request.target = (kChainFrames + 5) * kChainFrame + 300;
  VideoSampleSet set;
  ASSERT_EQ(chain.GetNextVideoSample(request, set), kOK);
  ASSERT_TRUE(set.videoSample);
  EXPECT_EQ(set.videoSample->GetTime(), (kChainFrames + 5) * kChainFrame);
  EXPECT_EQ(set.videoSample->GetFrameNumber(), kChainFrames + 5);
  EXPECT_TRUE(set.videoSample->HasDataReference()) << "the last picture is held";
  EXPECT_EQ(chain.ReadPosition(), (kChainFrames + 6) * kChainFrame);
  // The last frame is read once and kept for the frames after it.
  const int reads = reader->reads.load();
  request.target = (kChainFrames + 6) * kChainFrame;
  ASSERT_EQ(chain.GetNextVideoSample(request, set), kOK);
  EXPECT_EQ(reader->reads.load(), reads);
  // Past the range's end there is no frame.
  request.target = range.end;
  EXPECT_EQ(chain.GetNextVideoSample(request, set), kEndOfData);
}

// The frame on screen is the last set drawn, with its time, duration and number; a set without a
// frame draws nothing and leaves it; unloading forgets it.
TEST_F(VideoChainTest, TheFrameOnScreenIsTheLastOneDrawnUntilTheMediaIsUnloaded) {
  auto surface = Zell::DCreate<RecordingSurface>();
  VideoReadRequest request = range;
  VideoSampleSet seventh, eighth;
  request.target = 7 * kChainFrame + 10;
  ASSERT_EQ(chain.GetNextVideoSample(request, seventh), kOK);
  request.target = 8 * kChainFrame;
  ASSERT_EQ(chain.GetNextVideoSample(request, eighth), kOK);
  EXPECT_EQ(chain.OnScreen().time, -1) << "nothing is on screen before the first draw";

  ASSERT_TRUE(chain.Draw(*surface, seventh, range.properties.get()));
  ASSERT_TRUE(chain.Draw(*surface, eighth, range.properties.get()));
  ASSERT_EQ(surface->drawn.size(), 2u);
  EXPECT_EQ(surface->drawn.back().time, 8 * kChainFrame);
  EXPECT_EQ(chain.OnScreen().set.videoSample.get(), eighth.videoSample.get());
  EXPECT_EQ(chain.OnScreen().time, 8 * kChainFrame);
  EXPECT_EQ(chain.OnScreen().duration, kChainFrame);
  EXPECT_EQ(chain.OnScreen().number, 8);
  EXPECT_EQ(chain.OnScreen().timeCodeStatus, -1) << "the synthetic frames carry no time code";

  EXPECT_FALSE(chain.Draw(*surface, VideoSampleSet(), range.properties.get()));
  EXPECT_EQ(surface->drawn.size(), 2u);
  EXPECT_EQ(chain.OnScreen().time, 8 * kChainFrame);

  chain.Unload();
  EXPECT_EQ(chain.OnScreen().time, -1);
  EXPECT_EQ(chain.OnScreen().duration, -1);
  EXPECT_FALSE(chain.OnScreen().set.videoSample);
}

}  // namespace
}  // namespace tavrel::test

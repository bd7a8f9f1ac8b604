// The rules that size the video queue, the frame step and the frame-rate window.
#include <gtest/gtest.h>

#include <string>

#include "PlayerTestKit.h"
#include "mox/base/FourCC.h"
#include "playback/PlaybackFpsWindow.h"
#include "playback/PlayerControllerXp.h"
#include "support/LogCapture.h"

using Quillmarsh::Mox::CVideoProperties;
using Quillmarsh::Mox::RObject;

namespace {

// One row for CapacityFor: the picture's measures, the target in pictures, the memory limit in
// megabytes, and the queue length expected from them.
struct CapacityCase {
  const char* name;
  long width, height, stride;
  int target, megabytes;
  int64_t capacity;
  uint32_t format = 0;  // the decoded pictures' code; 0 counts one plane of stride x height
};

class QueueCapacity : public ::testing::TestWithParam<CapacityCase> {};

// The queue takes the smaller of the target and the number of pictures that fit in memory; a
// target above 600 counts as 600, and 2 is the least. EightKRowsAt128MB: 7680 x 4320 is 33,177,600
// bytes, and 128 x 1,048,576 bytes hold four of those, so the target of 16 gives way to 4.
TEST_P(QueueCapacity, IsBoundByCountAndBytes) {
  const CapacityCase& c = GetParam();
  RObject<CVideoProperties> properties(new CVideoProperties());
  properties->SetWidth(c.width);
  properties->SetHeight(c.height);
  properties->SetStride(c.stride);
  properties->SetFormat(c.format);
  EXPECT_EQ(PlayerControllerXp::CapacityFor(properties.get(), c.target, c.megabytes), c.capacity);
}

// A stride of zero falls back on four bytes per pixel of width, 1920 x 4 = 7680, so that row gives
// 4 as well. YV16's chroma planes together are as large as its luma: 2 x 3840 x 2160 is 16,588,800
// bytes, and 128 MB hold eight. Each row's name becomes part of a test name, so it must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueCapacity,
    ::testing::Values(
        CapacityCase{"OnePixelDefaults", 1, 1, 4, 16, 128, 16},
        CapacityCase{"EightKRowsAt128MB", 1920, 4320, 7680, 16, 128, 4},
        CapacityCase{"TargetOfOneGivesTwo", 1, 1, 4, 1, 128, 2},
        CapacityCase{"TargetAbove600Clamped", 1, 1, 4, 5000, 128, 600},
        CapacityCase{"StrideZeroUsesWidth", 1920, 4320, 0, 16, 128, 4},
        CapacityCase{"NegativeStrideCountsItsSize", 1920, 4320, -7680, 16, 128, 4},
        CapacityCase{"MemoryBelowTwoFramesGivesTwo", 1920, 4320, 7680, 16, 2, 2},
        CapacityCase{"NoPictureSizeUsesTarget", 0, 0, 0, 20, 128, 20},
        // 2160p 4:2:0 pictures hold 12.4 MB with their chroma
        // planes: ten fit in 128 MB, not the fifteen of the luma.
        CapacityCase{"I420CountsItsChromaPlanes", 3840, 2160, 3840, 16, 128, 10, Quillmarsh::Mox::FourCC("I420")},
        CapacityCase{"NV12CountsItsChromaPlane", 3840, 2160, 3840, 16, 128, 10, Quillmarsh::Mox::FourCC("NV12")},
        CapacityCase{"YV16CountsFullHeightChroma", 3840, 2160, 3840, 16, 128, 8, Quillmarsh::Mox::FourCC("YV16")},
        CapacityCase{"BgraIsOnePlane", 3840, 2160, 15360, 16, 128, 4, Quillmarsh::Mox::FourCC("BGRA")}),
    [](const auto& info) { return std::string(info.param.name); });

// Null properties give the minimum and not the target of 16, unlike properties that merely lack a
// picture size.
TEST(QueueCapacityRule, WithoutVideoPropertiesIsTwo) {
  EXPECT_EQ(PlayerControllerXp::CapacityFor(nullptr, 16, 128), 2);
}

// Goes through SetVideoReader instead of calling the rule, to show that loading a reader sets the
// player's own capacity. The capture must exist before the reader is set, or it would miss the
// line.
TEST(QueueCapacityRule, LoadingVideoSizesAndLogsTheQueue) {
  tavrel::test::LogCapture log;
  auto player = Zell::DCreate<tavrel::test::TestPlayer>();
  auto reader = MoxPtr<tavrel::test::SyntheticVideoReader>::Create(10, 100, 3000);
  reader->Begin();
  player->SetVideoReader(reader.TypeCast<Quillmarsh::Mox::CAssetVideoReader>());
  EXPECT_EQ(player->VideoQueueCapacityValue(), 16);
  EXPECT_TRUE(log.Contains("video queue capacity: 16\n"));
}

// One row for DecoderThreadsFor. The rate is a fraction so that 29.97 can be given exactly, as
// 30000/1001.
struct ThreadCase {
  const char* name;
  long width, height;
  long rateNum, rateDen;  // 0/0: no frame rate
  unsigned cores;
  int32_t threads;
};

class DecoderThreads : public ::testing::TestWithParam<ThreadCase> {};

// Threads grow with width x height x rate, up to the number of cores. The rows fit one thread per
// 1080p30 load, 62,208,000 pixels a second: 1080p at 60 is two such loads and 2160p at 30 is four.
// 2160p at 60 would be eight, but four cores hold it at 4.
TEST_P(DecoderThreads, FollowThePixelRate) {
  const ThreadCase& c = GetParam();
  RObject<CVideoProperties> properties(new CVideoProperties());
  properties->SetWidth(c.width);
  properties->SetHeight(c.height);
  properties->SetFrameRate(Quillmarsh::Mox::Rational<long>{c.rateNum, c.rateDen});
  EXPECT_EQ(PlayerControllerXp::DecoderThreadsFor(properties.get(), c.cores), c.threads);
}

// A missing rate still gets 2160p its 4 threads, while a missing size or an unknown core count
// gives one thread, not zero.
INSTANTIATE_TEST_SUITE_P(Cases, DecoderThreads,
                         ::testing::Values(ThreadCase{"HdAt2997IsOne", 1920, 1080, 30000, 1001, 8, 1},
                                           ThreadCase{"HdAt60IsTwo", 1920, 1080, 60, 1, 8, 2},
                                           ThreadCase{"UhdAt30IsFour", 3840, 2160, 30, 1, 8, 4},
                                           ThreadCase{"UhdAt60CappedByCores", 3840, 2160, 60, 1, 4, 4},
                                           ThreadCase{"SmallIsOne", 640, 360, 25, 1, 8, 1},
                                           ThreadCase{"NoRateCountsAs30", 3840, 2160, 0, 0, 8, 4},
                                           ThreadCase{"NoSizeIsOne", 0, 0, 30, 1, 8, 1},
                                           ThreadCase{"NoCoresKnownIsOne", 3840, 2160, 30, 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecoderThreadsRule, WithoutVideoPropertiesIsOne) {
  EXPECT_EQ(PlayerControllerXp::DecoderThreadsFor(nullptr, 8), 1);
}

// The look-ahead leaves two cores where there are six or more, at any picture size.
TEST(DecoderThreadsRule, TheLookAheadLeavesTwoCoresFromSix) {
  // Four cores are all used, so six give no more threads than four do.
  EXPECT_EQ(PlayerControllerXp::LookAheadThreadsFor(8), 6);
  EXPECT_EQ(PlayerControllerXp::LookAheadThreadsFor(6), 4);
  EXPECT_EQ(PlayerControllerXp::LookAheadThreadsFor(4), 4);
  EXPECT_EQ(PlayerControllerXp::LookAheadThreadsFor(0), 1);
}

// The expected step is signed: negative goes back, and 0 is plain forward reading with nothing
// skipped.
struct StepCase {
  const char* name;
  double speed;
  int64_t frames;  // in frame durations
};

class FrameStep : public ::testing::TestWithParam<StepCase> {};

// At 2x, 30 fps needs 60 pictures a second, which 60 Hz can show, so the step stays 0. At 4x it
// would need 120, so frames are skipped. The result is in the reader's time units, hence the
// factor of 1001.
TEST_P(FrameStep, At30FpsOn60Hz) {
  const int64_t duration = 1001;
  EXPECT_EQ(PlayerControllerXp::FrameStepFor(GetParam().speed, duration, 30.0, 60), GetParam().frames * duration);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FrameStep,
                         ::testing::Values(StepCase{"Four", 4.0, 3}, StepCase{"Two", 2.0, 0}, StepCase{"One", 1.0, 0},
                                           StepCase{"ZeroCountsAsOne", 0.0, 0}, StepCase{"Half", 0.5, 0},
                                           StepCase{"MinusOne", -1.0, -1}, StepCase{"MinusHalf", -0.5, -1},
                                           StepCase{"MinusFour", -4.0, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forwards the reader moves on one frame by itself, so the spacing is the step plus that frame:
// 300 + 100 = 400. Backwards the step is already the whole distance and passes through unchanged.
TEST(FrameStepRule, ReadsSkipTheStepBeyondTheReadersOwnFrame) {
  EXPECT_EQ(PlayerControllerXp::ReadSpacing(0, 100), 100);
  EXPECT_EQ(PlayerControllerXp::ReadSpacing(300, 100), 400);
  EXPECT_EQ(PlayerControllerXp::ReadSpacing(-100, 100), -100);
  EXPECT_EQ(PlayerControllerXp::ReadSpacing(-400, 100), -400);
}

// N frames span N intervals, which take N + 1 recorded times. Here the first is 1/30 s and the
// last 31/30 s: 30 frames over one second.
TEST(FpsWindow, MeasuresOnceMoreThanNFramesWereDrawn) {
  Tavrel::PlaybackFpsWindow window;
  window.Reset(30);
  int32_t fps = 0;
  for (int frame = 1; frame <= 30; ++frame) EXPECT_FALSE(window.Record(frame / 30.0, fps)) << frame;
  EXPECT_TRUE(window.Record(31 / 30.0, fps));
  EXPECT_EQ(fps, 30);
  // After a reset it counts again from nothing.
  window.Reset(30);
  // A single time spans no interval, so nothing recorded before the reset may count here.
  EXPECT_FALSE(window.Record(2.0, fps));
}

// Record writes a rate only when it returns true, so the 7 has to survive all four calls that
// return false.
TEST(FpsWindow, AClockThatStandsStillLeavesTheRateAsItWas) {
  Tavrel::PlaybackFpsWindow window;
  window.Reset(2);
  int32_t fps = 7;
  EXPECT_FALSE(window.Record(1.0, fps));
  EXPECT_FALSE(window.Record(1.0, fps));
  EXPECT_FALSE(window.Record(1.0, fps));  // interval 0: no division
  EXPECT_FALSE(window.Record(0.5, fps));  // a clock that ran back
  EXPECT_EQ(fps, 7);
  // The time two records back is 1.0, so the rate is 2 / (2.0 - 1.0); the step back to 0.5 does
  // not spoil it.
  EXPECT_TRUE(window.Record(2.0, fps));
  EXPECT_EQ(fps, 2);  // two frames over one second
}

}  // namespace

#include "mox/internal/VideoTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "MoxFixtures.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

constexpr int64_t kNone = AV_NOPTS_VALUE;

struct TimingCase {
  const char* name;
  AVRational timeBase, realRate, averageRate;
  std::vector<int64_t> pts, durations;
  long long scale;
  int64_t frameDuration;
  AVRational frameRate;
};

// The times of n frames at a rate on a millisecond clock, each rounded to it.
std::vector<int64_t> MillisecondTimes(double rate, int n) {
  std::vector<int64_t> times;
  for (int i = 0; i < n; ++i) times.push_back(std::llround(i * 1000.0 / rate));
  return times;
}

class VideoTimingCases : public ::testing::TestWithParam<TimingCase> {};

TEST_P(VideoTimingCases, FrameDurationFromThePacketsAndTheRateOnlyWhereItAgrees) {
  const TimingCase& c = GetParam();
  const Av::VideoTiming t = Av::TimingOf(c.timeBase, c.realRate, c.averageRate, c.pts, c.durations);
  EXPECT_EQ(t.scale, c.scale);
  EXPECT_EQ(t.frameDuration, c.frameDuration);
  EXPECT_EQ(t.frameRate.num, c.frameRate.num);
  EXPECT_EQ(t.frameRate.den, c.frameRate.den);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, VideoTimingCases,
    ::testing::Values(
        // Matroska with B-frames, 29.97 fps on a millisecond clock: the real rate agrees with 33 ms.
        TimingCase{"MillisecondClock",
                   {1, 1000},
                   {30000, 1001},
                   {30000, 1001},
                   {0, 100, 33, 67, 200, 133, 167},
                   {33, 33, 33, 33, 33, 33, 33},
                   1000,
                   33,
                   {30000, 1001}},
        // Placeholder 1 ms durations and a 1000 fps rate: the presentation times say 40 ms.
        TimingCase{"PlaceholderDurations",
                   {1, 1000},
                   {1000, 1},
                   {1000, 1},
                   {0, 120, 40, 80, 240, 160, 200},
                   {1, 1, 1, 1, 1, 1, 1},
                   1000,
                   40,
                   {25, 1}},
        // Variable rate (frames 40 and 80 ms apart): the base step, not the average rate.
        TimingCase{"VariableRate",
                   {1, 12800},
                   {25, 1},
                   {625, 37},
                   {0, 512, 1536, 2048, 3072, 3584},
                   {512, 512, 512, 512, 512, 512},
                   12800,
                   512,
                   {25, 1}},
        // Without times (AVI): the stored durations, in a time base whose unit is a frame.
        TimingCase{"FrameUnits", {1, 25}, {0, 0}, {25, 1}, {kNone, kNone, 2, 3}, {1, 1, 1, 1}, 25, 1, {25, 1}},
        // A time base of several units: every time stays exact in units of 1/30000.
        TimingCase{"NtscTimeBase",
                   {1001, 30000},
                   {30000, 1001},
                   {0, 0},
                   {0, 1, 2, 3},
                   {0, 0, 0, 0},
                   30000,
                   1001,
                   {30000, 1001}},
        // A millisecond clock without a rate of the file's own (FFmpeg's average is 1000/33): the
        // times' mean spacing says 30 fps, or 29.97.
        TimingCase{"MillisecondClockWithoutARate",
                   {1, 1000},
                   {0, 0},
                   {1000, 33},
                   MillisecondTimes(30.0, 96),
                   std::vector<int64_t>(96, 0),
                   1000,
                   33,
                   {30, 1}},
        TimingCase{"MillisecondClockWithoutANtscRate",
                   {1, 1000},
                   {0, 0},
                   {1000, 33},
                   MillisecondTimes(30000.0 / 1001.0, 96),
                   std::vector<int64_t>(96, 0),
                   1000,
                   33,
                   {30000, 1001}},
        // A rate no camera uses stays on a fine clock, where no standard rate agrees with its frame
        // duration.
        TimingCase{"OddRateOnAFineClock",
                   {1, 90000},
                   {0, 0},
                   {0, 0},
                   {0, 2970, 5940, 8910, 11880},
                   {0, 0, 0, 0, 0},
                   90000,
                   2970,
                   {1000, 33}},
        // Nothing read: the real rate, else the average.
        TimingCase{"NoPackets", {1, 90000}, {0, 0}, {50, 1}, {}, {}, 90000, 1800, {50, 1}},
        // Nothing read and FFmpeg's real rate its stream clock (what it gives when it learnt nothing):
        // no rate, a 25 fps frame's duration.
        TimingCase{"NoPacketsAndTheClockForARate", {1, 12800}, {12800, 1}, {0, 0}, {}, {}, 12800, 512, {0, 1}},
        TimingCase{
            "NoPacketsTheClockForARateAndAnAverage", {1, 90000}, {90000, 1}, {25, 1}, {}, {}, 90000, 3600, {25, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoTiming, AVariableRateFileKeepsItsFramesOwnTimesInTheStreamsUnits) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("seek-vfr.mp4");
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  EXPECT_EQ(props->GetTimeScale(), 12800);
  EXPECT_EQ(props->GetFrameDuration(), 512);
  EXPECT_EQ(props->GetFrameRate(), (Rational<long long>(25, 1)));
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  auto index = indexer->GetIndex();
  std::vector<int64_t> times;
  for (size_t i = 0; i < index->GetCount(); ++i) {
    MediaIndexEntry e;
    ASSERT_TRUE(index->GetEntry(i, e));
    times.push_back(e.pts);
  }
  std::sort(times.begin(), times.end());
  ASSERT_EQ(times.size(), 50u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], int64_t(i / 2 * 3 + i % 2) * 512) << i;
}

// Matroska on its millisecond clock, whose frames lie 33 or 34 ms apart at 30 fps: the rate is the
// one the frames keep (ffprobe's times of all the packets), whether the track names none (FFmpeg's
// probe then finds it) or a frame's duration rounded to the millisecond (33 ms, which is 30.30 fps).
struct MillisecondCase {
  const char* file;
  Rational<long long> rate;
};

class MillisecondClockRates : public ::testing::TestWithParam<MillisecondCase> {};

TEST_P(MillisecondClockRates, AreTheRatesTheFramesKeep) {
  const MillisecondCase& c = GetParam();
  std::istringstream lines(
      tavrel::test::ProbedFixture(c.file, "-select_streams v -show_entries packet=pts -of csv=p=0"));
  std::vector<int64_t> times;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) times.push_back(std::stoll(line));
  ASSERT_GT(times.size(), 50u);
  std::sort(times.begin(), times.end());
  const double probed = 1000.0 * double(times.size() - 1) / double(times.back() - times.front());
  EXPECT_NEAR(c.rate.ToDouble(), probed, 0.01);
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(c.file);
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CVideoProperties> props(indexer->GetProperties());
  EXPECT_EQ(props->GetTimeScale(), 1000);
  EXPECT_EQ(props->GetFrameRate(), c.rate);
}

INSTANTIATE_TEST_SUITE_P(Matroska, MillisecondClockRates,
                         ::testing::Values(MillisecondCase{"ms-clock-30.mkv", {30, 1}},
                                           MillisecondCase{"ms-clock-30000-1001.mkv", {30000, 1001}},
                                           MillisecondCase{"ms-clock-15.mkv", {15, 1}},
                                           MillisecondCase{"ms-clock-60.mkv", {60, 1}},
                                           MillisecondCase{"ms-clock-30-rounded.mkv", {30, 1}},
                                           MillisecondCase{"ms-clock-30000-1001-rounded.mkv", {30000, 1001}},
                                           MillisecondCase{"ms-clock-15-rounded.mkv", {15, 1}}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.file).substr(9);
                           name = name.substr(0, name.find('.'));
                           std::string out;
                           for (char c : name)
                             if (c != '-') out += c;
                           return "Fps" + out;
                         });

// A picture track without any sample has no rate (ffprobe: an average of 0/0 and the stream clock
// for a real rate, mediainfo none), not its clock as one; the sound beside it is read.
TEST(VideoTiming, AnEmptyTrackHasNoRate) {
  EXPECT_EQ(tavrel::test::ProbedFixture("empty-video-track.mp4",
                                        "-select_streams v -show_entries stream=avg_frame_rate -of csv=p=0"),
            "0/0\n");
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("empty-video-track.mp4");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  ASSERT_EQ(asset->GetVideoMediaCount(), 1);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  EXPECT_EQ(props->GetTimeScale(), 12800);
  EXPECT_FALSE(props->GetFrameRate().IsValid());
  EXPECT_GT(props->GetFrameDuration(), 1);
  EXPECT_EQ(indexer->GetDuration(), 0);
  EXPECT_EQ(asset->GetAudioMediaCount(), 1);
}

}  // namespace

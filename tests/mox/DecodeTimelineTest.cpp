#include "mox/internal/DecodeTimeline.h"

#include <gtest/gtest.h>

#include <vector>

using Quillmarsh::Mox::Av::DecodeTimeline;

namespace {

struct TimelineCase {
  const char* name;
  std::vector<int64_t> presentation;  // in decoding order
  int64_t frameDuration;
  int depth;                      // as the stream's packets give it
  std::vector<int64_t> decoding;  // expected
};

// Every packet's decoding time once `depth` packets follow it, the last ones at the end.
std::vector<int64_t> DecodingTimes(const TimelineCase& c, int depth) {
  DecodeTimeline timeline(depth, c.frameDuration);
  std::vector<int64_t> out;
  for (int64_t p : c.presentation) {
    timeline.Push(p);
    while (timeline.Ready(false)) out.push_back(timeline.Take());
  }
  while (timeline.Ready(true)) out.push_back(timeline.Take());
  return out;
}

void ExpectWritable(const std::vector<int64_t>& presentation, const std::vector<int64_t>& decoding) {
  ASSERT_EQ(decoding.size(), presentation.size());
  for (size_t i = 0; i < decoding.size(); ++i) {
    EXPECT_LE(decoding[i], presentation[i]) << "packet " << i << " decoded after it shows";
    if (i > 0) EXPECT_GT(decoding[i], decoding[i - 1]) << "packet " << i << " not after the one before";
  }
}

class DecodeTimelineCases : public ::testing::TestWithParam<TimelineCase> {};

// The decoding times a QuickTime movie can take: increasing, never after the presentation, one frame
// apart where the pictures are, as the encoder decoded them.
TEST_P(DecodeTimelineCases, GivesIncreasingTimesNeverAfterThePresentation) {
  const TimelineCase& c = GetParam();
  EXPECT_EQ(DecodeTimeline::ReorderDepth(c.presentation), c.depth);
  const std::vector<int64_t> decoding = DecodingTimes(c, c.depth);
  EXPECT_EQ(decoding, c.decoding);
  ExpectWritable(c.presentation, decoding);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeTimelineCases,
                         ::testing::Values(
                             // VP9, AV1, intra-only: nothing reordered, the decoding times are the presentation times.
                             TimelineCase{"InOrder", {0, 33, 67, 100}, 33, 0, {0, 33, 67, 100}},
                             // I P B P B: each B-frame after the P-frame it shows before.
                             TimelineCase{"OneBFrame", {0, 80, 40, 160, 120}, 40, 1, {-40, 0, 40, 80, 120}},
                             // x264's default in Matroska: three B-frames in a pyramid, the stream of 23 ms late after
                             // AAC priming (its pictures at 21, 61, 101 ms ...).
                             TimelineCase{"PyramidInMatroska",
                                          {21, 181, 101, 61, 141, 341, 261, 221, 301},
                                          40,
                                          2,
                                          {-59, -19, 21, 61, 101, 141, 181, 221, 261}},
                             // One nanosecond units at 30 fps: frames 33333333 apart, some a unit more.
                             TimelineCase{"Nanoseconds",
                                          {0, 100000000, 33333333, 66666667, 200000000, 133333333, 166666667},
                                          33333333,
                                          1,
                                          {-33333333, 0, 33333333, 66666667, 100000000, 133333333, 166666667}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream that ends before as many packets as the depth follow its first: the first times still
// come one frame apart before its earliest picture.
TEST(DecodeTimeline, AStreamShorterThanTheDepthEndsInTime) {
  const TimelineCase c{"", {0, 80, 40}, 40, 3, {}};
  EXPECT_EQ(DecodingTimes(c, 3), (std::vector<int64_t>{-120, -80, -40}));
}

// A depth too small for the stream (its first packets reordered less than later ones) still gives
// increasing times, each at most a unit after the one before where the pictures allow no better.
TEST(DecodeTimeline, ADepthTooSmallStillGivesIncreasingTimes) {
  const TimelineCase c{"", {0, 120, 40, 80, 240, 160, 200}, 40, 0, {}};
  for (int depth : {0, 1}) {
    const std::vector<int64_t> decoding = DecodingTimes(c, depth);
    ASSERT_EQ(decoding.size(), c.presentation.size());
    for (size_t i = 1; i < decoding.size(); ++i) EXPECT_GT(decoding[i], decoding[i - 1]) << "depth " << depth;
  }
  ExpectWritable(c.presentation, DecodingTimes(c, DecodeTimeline::ReorderDepth(c.presentation)));
}

// After a seek the times start again from the key frame's run.
TEST(DecodeTimeline, AResetStartsFromTheNextRun) {
  DecodeTimeline timeline(1, 40);
  for (int64_t p : {0, 80, 40}) timeline.Push(p);
  ASSERT_TRUE(timeline.Ready(false));
  EXPECT_EQ(timeline.Take(), -40);
  timeline.Reset();
  EXPECT_FALSE(timeline.Ready(true));
  for (int64_t p : {400, 480, 440}) timeline.Push(p);
  std::vector<int64_t> out;
  while (timeline.Ready(true)) out.push_back(timeline.Take());
  EXPECT_EQ(out, (std::vector<int64_t>{360, 400, 440}));
}

struct UsableCase {
  const char* name;
  std::vector<int64_t> presentation, decoding;
  bool usable;
};

class DecodeTimesUsable : public ::testing::TestWithParam<UsableCase> {};

TEST_P(DecodeTimesUsable, OnlyIncreasingTimesNeverAfterThePresentation) {
  EXPECT_EQ(DecodeTimeline::Usable(GetParam().presentation, GetParam().decoding), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Containers, DecodeTimesUsable,
                         ::testing::Values(
                             // MP4: the writer's decoding times, before the edit list's shift.
                             UsableCase{"Mp4", {80, 240, 160, 120, 200}, {0, 40, 80, 120, 160}, true},
                             UsableCase{"InOrder", {0, 40, 80}, {0, 40, 80}, true},
                             // Matroska and a transport stream without decoding times: each packet's presentation time
                             // stands in for it, which goes back at the first B-frame.
                             UsableCase{"PresentationOnly", {21, 181, 101, 61}, {21, 181, 101, 61}, false},
                             UsableCase{"DecodedAfterShown", {0, 80, 40}, {0, 40, 80}, false},
                             UsableCase{"Repeated", {0, 40, 80}, {0, 0, 40}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

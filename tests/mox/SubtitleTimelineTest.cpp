/*
 * Checks how a timeline turns subtitle events, which may overlap or lack an end, into back-to-back
 * intervals, each with the ids showing in it. Events go in through AddEvent, SetScanned tells how
 * far the scan has come, and Finish closes the timeline with its end time and final status. Find
 * gives an interval once its end is settled and kNotYetAvailable before that.
 */
#include <gtest/gtest.h>

#include <thread>

#include "mox/subtitle/SubtitleTimeline.h"

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;
using Ids = std::vector<uint32_t>;

namespace {

struct Expected {
  int64_t time, start, duration;
  Ids events;
};

// Find must return the whole interval for a time anywhere inside it. A failed ASSERT_EQ leaves
// only this helper, so the calling test still runs its later checks.
void ExpectIntervals(const SubtitleTimeline& timeline, const std::vector<Expected>& cases) {
  for (const Expected& c : cases) {
    SubtitleTimeline::Interval interval;
    ASSERT_EQ(timeline.Find(c.time, interval), kOK) << "at " << c.time;
    EXPECT_EQ(interval.start, c.start) << "at " << c.time;
    EXPECT_EQ(interval.duration, c.duration) << "at " << c.time;
    EXPECT_EQ(interval.events, c.events) << "at " << c.time;
  }
}

}  // namespace

TEST(SubtitleTimeline, SplitsOverlappingEventsAtEveryBoundaryWithGapsBetween) {
  SubtitleTimeline t;
  t.AddEvent(1000, 2000, 1);
  t.AddEvent(1500, 3000, 2);  // overlaps the first
  t.AddEvent(5000, -1, 3);    // no end: until the next
  t.AddEvent(6000, 6500, 4);
  t.Finish(10000);
  ExpectIntervals(t, {{500, 0, 1000, {}},
                      {1000, 1000, 500, {1}},
                      {1700, 1500, 500, {1, 2}},
                      {2000, 2000, 1000, {2}},
                      {4000, 3000, 2000, {}},
                      {5999, 5000, 1000, {3}},
                      {6000, 6000, 500, {4}},
                      {9999, 6500, 3500, {}}});
  SubtitleTimeline::Interval interval;
  EXPECT_EQ(t.Find(10000, interval), kEndOfData);
}

TEST(SubtitleTimeline, GapsAndLongEventsAreCutToThirtyTwoBitDurations) {
  SubtitleTimeline t;
  const int64_t m = SubtitleTimeline::kMaxDuration;
  t.AddEvent(3 * m, 3 * m + 10, 7);
  t.Finish(6 * m);
  // The leading gap of 3 * m becomes three pieces of m. The last gap starts at 3 * m + 10, so its
  // pieces count from there and the third is only m - 10 long.
  ExpectIntervals(t, {{0, 0, m, {}},
                      {m + 5, m, m, {}},
                      {3 * m - 1, 2 * m, m, {}},
                      {3 * m + 5, 3 * m, 10, {7}},
                      {6 * m - 1, 5 * m + 10, m - 10, {}}});
}

TEST(SubtitleTimeline, TimesPastTheScanAreNotYetAvailable) {
  SubtitleTimeline t;
  SubtitleTimeline::Interval interval;
  EXPECT_EQ(t.Find(0, interval), kNotYetAvailable);
  t.AddEvent(1000, 2000, 1);
  t.AddEvent(3000, -1, 2);
  t.SetScanned(2500);
  ExpectIntervals(t, {{0, 0, 1000, {}}, {1500, 1000, 1000, {1}}});
  // The gap after event 1 starts at 2000, but the scan has only reached 2500.
  EXPECT_EQ(t.Find(2200, interval), kNotYetAvailable);  // a later event may still start before 3000
  t.SetScanned(3000);
  ExpectIntervals(t, {{2200, 2000, 1000, {}}});
  EXPECT_EQ(t.Find(3100, interval), kNotYetAvailable);  // open until the next event or the end
  t.AddEvent(4000, 4100, 3);
  t.SetScanned(4100);
  ExpectIntervals(t, {{3100, 3000, 1000, {2}}});
  t.Finish(5000, kErrDecoder);
  EXPECT_EQ(t.Find(5000, interval), kErrDecoder);
}

TEST(SubtitleTimeline, ScanThreadAndReaderMeet) {
  SubtitleTimeline t;
  std::thread scan([&t] {
    for (uint32_t i = 0; i < 2000; ++i) {
      t.AddEvent(int64_t(i) * 100, int64_t(i) * 100 + 50, i);
      t.SetScanned(int64_t(i) * 100);
    }
    t.Finish(200000);
  });
  SubtitleTimeline::Interval interval;
  Status s = kNotYetAvailable;
  // The tries are bounded so that a lookup that never succeeds fails the test instead of hanging
  // it. The time lies in the last event, 199900 to 199950.
  for (int tries = 0; s == kNotYetAvailable && tries < 10000000; ++tries) s = t.Find(199925, interval);
  scan.join();
  ASSERT_EQ(t.Find(199925, interval), kOK);
  EXPECT_EQ(interval.events, Ids{1999});
  EXPECT_EQ(t.EventCount(), 2000u);
}

/*
 * Tests how a subtitle cursor caches the sample it last read and the drawing made from it. A fake
 * converter serves samples from a list of time intervals, counts seeks, reads and renders, and can
 * be told to fail at each step. The tests ask the cursor for times and compare both the answers
 * and the counters, since a needless read shows only in the counters. A sample must have been
 * fetched before anything can be rendered, and fetching a different one discards the earlier
 * drawing.
 */
#include "media/tracks/MoxSubtitleCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/graphics/CGraphicsSurface_Memory.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CSubtitleSample.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;

namespace {

// A converter over a fixed list of samples, counting what the cursor asks of it.
class FakeConverter : public MoxSubtitleConverter {
 public:
  // Covers start up to but not including start + duration: {100, 50} holds 100 to 149.
  struct Interval {
    int64_t start;
    int32_t duration;
  };
  // Selects what Render() does: give a real surface, give data of another type, report success
  // without giving anything, or report an error.
  enum class Drawing { Surface, NotASurface, Nothing, Fails };

  explicit FakeConverter(std::vector<Interval> intervals) : intervals_(std::move(intervals)) {}

  Status SetGraphicsContext(CGraphicsContext*) override { return kOK; }
  Status SetProperty(const char*, size_t, const void*) override { return kOK; }
  Status Begin() override { return kOK; }
  Status End() override { return kOK; }
  long long GetTimeScale() const override { return 1000; }
  Status SeekToTime(int64_t time) override {
    // Counted before the failure check, so failed attempts show up in the counter too. A failed
    // seek leaves the position alone.
    ++seeks;
    if (failSeek) return kErrFailed;
    position_ = time;
    return kOK;
  }
  Status ReadSample(CMediaSample*& sample) override {
    ++reads;
    sample = nullptr;
    if (failRead) return kErrFailed;
    // Finds the interval around the last sought position. Reading does not move that position, and
    // a time in a gap ends the search with kEndOfData, just as a time after the last sample does.
    for (const Interval& interval : intervals_) {
      if (position_ >= interval.start && position_ < interval.start + interval.duration) {
        auto* made = new CSubtitleSample();
        made->SetCompositionTime(interval.start);
        made->SetDuration(interval.duration);
        // With textData off the sample carries a plain buffer, which rendering has to refuse
        // before it calls the converter.
        RObject<CMediaSampleDataReference> data(
            textData ? static_cast<CMediaSampleDataReference*>(CSubtitleGraphicsDataReference::CreateText("", "text"))
                     : CBufferDataReference::Allocate(4));
        made->SetDataReference(data.get());
        // The caller receives the object together with the reference it was created with.
        sample = made;
        return kOK;
      }
    }
    return kEndOfData;
  }
  Status Render(CSubtitleGraphicsDataReference*, CMediaSampleDataReference*& rendered) override {
    ++renders;
    rendered = nullptr;
    switch (drawing) {
      case Drawing::Fails: return kErrFailed;
      case Drawing::Nothing: return kOK;
      case Drawing::NotASurface: rendered = CBufferDataReference::Allocate(4); return kOK;
      case Drawing::Surface: {
        RObject<CGraphicsSurface> surface(CGraphicsSurface_Memory::Create(8, 8));
        rendered = new CGraphicsSurfaceDataReference(surface.get());
        return kOK;
      }
    }
    // Reached only if drawing holds none of the listed values, since each case above returns.
    return kErrFailed;
  }

  int seeks = 0;
  int reads = 0;
  int renders = 0;
  bool failSeek = false;
  bool failRead = false;
  bool textData = true;
  Drawing drawing = Drawing::Surface;

 private:
  // Private, so a converter lives on the heap and goes away through its reference count.
  ~FakeConverter() override = default;
  std::vector<Interval> intervals_;
  int64_t position_ = 0;
};

struct CursorFixture {
  MoxSubtitleCursor cursor;
  // A plain view of the object that the cursor owns, for setting switches and reading counters. It
  // is valid only as long as the cursor keeps this converter.
  FakeConverter* converter;

  explicit CursorFixture(std::vector<FakeConverter::Interval> intervals) {
    // The new object's first reference passes to the cursor, so no release is needed here.
    cursor.converter = MoxPtr<MoxSubtitleConverter>::FromReturned(new FakeConverter(std::move(intervals)));
    converter = static_cast<FakeConverter*>(cursor.converter.get());
  }
  int64_t StartAt(int64_t time) {
    MoxPtr<CMediaSample> sample;
    // -1 means that no sample was given. It cannot be mistaken for a real start, as the intervals
    // in these tests begin at 100 or later.
    return cursor.SampleAt(sample, time) ? sample->GetCompositionTime() : -1;
  }
};

TEST(MoxSubtitleCursor, ReadsOncePerSampleAndAgainOutsideIt) {
  // Of the seven requests, 149 and 120 are answered from the cache. The other five, 100, 150, 99,
  // 210 and 130, each seek and read once, whether or not they find a sample, which gives the final
  // count of 5.
  CursorFixture f({{100, 50}, {200, 50}});
  EXPECT_EQ(f.StartAt(100), 100);
  EXPECT_EQ(f.StartAt(149), 100);
  EXPECT_EQ(f.converter->reads, 1) << "two times inside one sample read once";
  EXPECT_EQ(f.StartAt(150), -1) << "s + d is outside the sample";
  EXPECT_EQ(f.converter->reads, 2);
  EXPECT_EQ(f.StartAt(120), 100) << "the failed read left the cached sample";
  EXPECT_EQ(f.converter->reads, 2);
  EXPECT_EQ(f.StartAt(99), -1) << "a time before the sample seeks again";
  EXPECT_EQ(f.converter->seeks, 3);
  EXPECT_EQ(f.StartAt(210), 200);
  EXPECT_EQ(f.StartAt(130), 100) << "moving backwards reads again";
  EXPECT_EQ(f.converter->reads, 5);
}

TEST(MoxSubtitleCursor, FailuresLeaveTheCursorAsItWas) {
  CursorFixture f({{100, 50}, {200, 50}});
  ASSERT_EQ(f.StartAt(100), 100);
  // Remembered as an address, so the check after both failures proves that the very same sample is
  // still cached and not an equal one read again.
  CMediaSample* held = f.cursor.sample.get();
  f.converter->failSeek = true;
  EXPECT_EQ(f.StartAt(200), -1);
  EXPECT_EQ(f.converter->reads, 1) << "no read after a failed seek";
  f.converter->failSeek = false;
  f.converter->failRead = true;
  EXPECT_EQ(f.StartAt(200), -1);
  EXPECT_EQ(f.cursor.sample.get(), held);

  // A cursor without a converter reports failure and leaves the caller's pointer empty.
  MoxSubtitleCursor empty;
  MoxPtr<CMediaSample> sample;
  EXPECT_FALSE(empty.SampleAt(sample, 0));
  EXPECT_FALSE(sample);
}

TEST(MoxSubtitleCursor, ASampleIsRenderedOnceAndANewSampleDropsTheDrawing) {
  CursorFixture f({{100, 50}, {200, 50}});
  MoxPtr<CMediaSampleDataReference> drawn;
  EXPECT_FALSE(RenderMoxSubtitleSample(f.cursor, drawn)) << "nothing to draw before a sample";
  ASSERT_EQ(f.StartAt(100), 100);
  ASSERT_TRUE(RenderMoxSubtitleSample(f.cursor, drawn));
  EXPECT_TRUE(drawn->IsType(CGraphicsSurfaceDataReference::kType));
  CMediaSampleDataReference* first = drawn.get();
  ASSERT_TRUE(RenderMoxSubtitleSample(f.cursor, drawn));
  // The same object comes back, and the render count of 1 confirms that it was not drawn again.
  EXPECT_EQ(drawn.get(), first);
  EXPECT_EQ(f.converter->renders, 1);

  ASSERT_EQ(f.StartAt(200), 200);
  // The drawing must go as soon as the new sample arrives. Otherwise the next render would return
  // the picture of the sample at 100.
  EXPECT_FALSE(f.cursor.rendered);
  ASSERT_TRUE(RenderMoxSubtitleSample(f.cursor, drawn));
  EXPECT_EQ(f.converter->renders, 2);
}

struct RenderFailureCase {
  const char* name;
  bool textData;
  FakeConverter::Drawing drawing;
  const char* message;  // null: none
  int renders;
};

void PrintTo(const RenderFailureCase& c, std::ostream* os) { *os << c.name; }

class MoxSubtitleCursorRenderFailure : public testing::TestWithParam<RenderFailureCase> {};

TEST_P(MoxSubtitleCursorRenderFailure, GivesNoSurfaceAndKeepsTheSample) {
  const RenderFailureCase& c = GetParam();
  CursorFixture f({{100, 50}});
  f.converter->textData = c.textData;
  f.converter->drawing = c.drawing;
  ASSERT_EQ(f.StartAt(100), 100);
  // Capturing starts after the sample was fetched, so the log holds only what rendering writes.
  tavrel::test::LogCapture log;
  MoxPtr<CMediaSampleDataReference> drawn;
  EXPECT_FALSE(RenderMoxSubtitleSample(f.cursor, drawn));
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(f.cursor.rendered);
  EXPECT_TRUE(f.cursor.sample);
  EXPECT_EQ(f.converter->renders, c.renders);
  if (c.message) {
    EXPECT_TRUE(log.Contains(c.message)) << log.Text();
  } else {
    EXPECT_EQ(log.Text(), "");
  }
}

// The first case is refused before the converter is asked, hence 0 renders; the others get as far
// as one. Drawing nothing is a success with an empty result, so it gives no surface but also no
// message.
INSTANTIATE_TEST_SUITE_P(
    Failures, MoxSubtitleCursorRenderFailure,
    testing::Values(RenderFailureCase{"NotSubtitleGraphics", false, FakeConverter::Drawing::Surface,
                                      "subtitle sample data reference is not subtitle type", 0},
                    RenderFailureCase{"DrawingFails", true, FakeConverter::Drawing::Fails, "failed to render subtitle",
                                      1},
                    RenderFailureCase{"DrawsNothing", true, FakeConverter::Drawing::Nothing, nullptr, 1},
                    RenderFailureCase{"NotASurface", true, FakeConverter::Drawing::NotASurface,
                                      "subtitle sample data reference is not surface", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

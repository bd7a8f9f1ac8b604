#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "TimeCodeBreaks.h"
#include "mox/internal/TimeCodeTracks.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/time/CTimeCodeMetadata.h"

using namespace Quillmarsh::Mox;

namespace {

// 01:00:00:00 and 02:30:00:00 at 25 frames per second.
constexpr uint32_t kFirst = 90000;
constexpr uint32_t kSecond = 225000;

// Two seconds at 25 fps whose time code restarts after one second; one file per test process (CTest
// runs the cases side by side), removed when the process ends.
struct BreakFile {
  std::string path;
  BreakFile() : path(MoxTest::Fixture(("timecode-breaks-" + std::to_string(::getpid()) + ".mov").c_str())) {
    if (!MoxTest::WriteTimeCodeBreak(MoxTest::Fixture("timecode-source.mov"), path, kSecond)) path.clear();
  }
  ~BreakFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

std::string BreakFixture() {
  static const BreakFile file;
  return file.path;
}

RObject<CAssetReader2> OpenWithTimeCodes(const std::string& path) {
  RObject<CString> p(new CString(path.c_str()));
  RObject<CAssetReader2> asset(CAssetReader2::Create(p.get()));
  if (asset && asset->WaitForIndexer(20000) != kOK) asset.SafeRelease();
  return asset;
}

std::string Text(const CTimeCode& code) { return code.ToString(nullptr, ';'); }

TEST(TimeCodeBreaks, EverySampleOfTheTimeCodeTrackIsRead) {
  const std::string path = BreakFixture();
  ASSERT_FALSE(path.empty());
  const std::vector<Av::TimeCodeTrack> tracks = Av::ReadTimeCodeTracks(path.c_str());
  ASSERT_EQ(tracks.size(), 1u);
  const Av::TimeCodeTrack& t = tracks[0];
  EXPECT_EQ(t.framesPerSecond, 25u);
  EXPECT_EQ(t.flags & Av::TimeCodeTrack::kDropFrame, 0u);
  ASSERT_EQ(t.samples.size(), 2u);
  EXPECT_EQ(t.samples[0].frame, kFirst);
  EXPECT_EQ(t.samples[1].frame, kSecond);
  EXPECT_EQ(t.samples[0].start, 0);
  EXPECT_EQ(t.samples[1].start, t.samples[0].duration);
  EXPECT_EQ(double(t.samples[1].start) / t.mediaTimeScale, 1.0);
  EXPECT_EQ(t.videoTrackIds.size(), 1u);

  // The unbroken source: one sample, as FFmpeg reports it.
  const std::vector<Av::TimeCodeTrack> single = Av::ReadTimeCodeTracks(MoxTest::Fixture("timecode-source.mov").c_str());
  ASSERT_EQ(single.size(), 1u);
  ASSERT_EQ(single[0].samples.size(), 1u);
  EXPECT_EQ(single[0].samples[0].frame, kFirst);
}

TEST(TimeCodeBreaks, FrameTimeCodesRestartAtTheBreak) {
  RObject<CAssetReader2> asset = OpenWithTimeCodes(BreakFixture());
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> vi(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> vp(vi->GetProperties());
  const int64_t fd = vp->GetFrameDuration();
  CTimeCode first;
  ASSERT_EQ(vi->GetFirstSampleTimeCode(first), kOK);
  EXPECT_EQ(Text(first), "01:00:00:00");
  struct Case {
    int64_t frame;
    const char* code;
  };
  for (const Case& c :
       {Case{0, "01:00:00:00"}, Case{24, "01:00:00:24"}, Case{25, "02:30:00:00"}, Case{49, "02:30:00:24"}}) {
    CTimeCode code;
    ASSERT_EQ(vi->GetTimeCodeAt(c.frame * fd, code), kOK);
    EXPECT_EQ(Text(code), c.code) << "frame " << c.frame;
    // Inside the frame the code stays the same.
    ASSERT_EQ(vi->GetTimeCodeAt(c.frame * fd + fd - 1, code), kOK);
    EXPECT_EQ(Text(code), c.code) << "end of frame " << c.frame;
  }
}

// Decoded samples carry the code of their own frame, as the player's time-code display reads it.
TEST(TimeCodeBreaks, DecodedSamplesCarryTheirFramesTimeCode) {
  RObject<CAssetReader2> asset = OpenWithTimeCodes(BreakFixture());
  ASSERT_TRUE(asset);
  RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->ReadMetadata(1), kOK);
  ASSERT_EQ(reader->Begin(), kOK);
  RObject<CVideoProperties> props(reader->GetProperties());
  std::vector<int64_t> frames;
  for (;;) {
    RObject<CVideoSample> s;
    const Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    CTimeCode code;
    ASSERT_EQ(CAssetVideoIndexer::GetTimeCode(code, props.get(), s->GetMetadata()), kOK);
    frames.push_back(code.GetTotalFrames());
  }
  ASSERT_EQ(frames.size(), 50u);
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(frames[i], i < 25 ? kFirst + i : kSecond + (i - 25)) << "frame " << i;

  // A seek into the second part lands on its codes too.
  ASSERT_EQ(reader->Seek(30 * props->GetFrameDuration()), kOK);
  RObject<CVideoSample> s;
  ASSERT_EQ(reader->ReadSample(*&s), kOK);
  CTimeCode code;
  ASSERT_EQ(CAssetVideoIndexer::GetTimeCode(code, props.get(), s->GetMetadata()), kOK);
  EXPECT_EQ(Text(code), "02:30:00:05");
}

TEST(TimeCodeBreaks, WithoutATimeCodeTrackSamplesCarryNone) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("decode-prores.mov");
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> vi(asset->GetVideoIndexer(0));
  CTimeCode code;
  EXPECT_EQ(vi->GetTimeCodeAt(0, code), kErrUnsupported);
  RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->ReadMetadata(1), kOK);
  ASSERT_EQ(reader->Begin(), kOK);
  RObject<CVideoSample> s;
  ASSERT_EQ(reader->ReadSample(*&s), kOK);
  EXPECT_EQ(s->GetMetadata(), nullptr);
  EXPECT_EQ(CAssetVideoIndexer::GetTimeCode(code, nullptr, nullptr), kErrInvalidArg);
  EXPECT_EQ(CAssetVideoIndexer::GetTimeCode(code, nullptr, s.get()), kErrUnsupported);
}

// A time-code track whose tables are cut short is left out; the rest of the file still opens.
TEST(TimeCodeBreaks, DamagedTimeCodeTablesAreIgnored) {
  const std::string path = BreakFixture();
  ASSERT_FALSE(path.empty());
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The time-code track's chunk table (the only one with two entries) points past the end of the file.
  const std::string table("stco\0\0\0\0\0\0\0\2", 12);
  const auto at = std::search(bytes.begin(), bytes.end(), table.begin(), table.end());
  ASSERT_NE(at, bytes.end());
  for (int i = 0; i < 4; ++i) *(at + 16 + i) = char(0x7f);
  const std::string damaged = MoxTest::Fixture(("timecode-damaged-" + std::to_string(::getpid()) + ".mov").c_str());
  std::ofstream(damaged, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  EXPECT_TRUE(Av::ReadTimeCodeTracks(damaged.c_str()).empty());
  RObject<CAssetReader2> asset = OpenWithTimeCodes(damaged);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->GetVideoMediaCount(), 1);
  std::remove(damaged.c_str());
}

TEST(TimeCodeBreaks, SingleSampleTrackCountsOnFromItsStart) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture("decode-h264.mov");
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> vi(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> vp(vi->GetProperties());
  CTimeCode code;
  ASSERT_EQ(vi->GetTimeCodeAt(99 * vp->GetFrameDuration(), code), kOK);
  EXPECT_EQ(Text(code), "01:00:03:24");
}

// Frame times on a clock that cannot hold them exactly (29.97 fps in milliseconds) still name their own
// frame, and a time inside a frame names the frame holding it.
TEST(TimeCodeBreaks, TimesCountTheFrameThatHoldsThem) {
  struct Clock {
    long long scale;
    int64_t frame;  // the clock's frame duration
  };
  for (const Clock c : {Clock{1000, 33}, Clock{30000, 1001}, Clock{90000, 3003}}) {
    RObject<CVideoProperties> p(new CVideoProperties);
    p->SetTimeScale(c.scale);
    p->SetFrameDuration(c.frame);
    RObject<CVideoIndexer> vi(new CVideoIndexer(p.get(), nullptr, 0));
    vi->SetFirstSampleTimeCode(CTimeCode(30000, 1001, 30, false));
    for (int64_t n = 0; n < 2000; ++n) {
      const int64_t start = (n * 1001 * c.scale + 15000) / 30000;  // the frame's time, rounded to the clock
      const int64_t next = ((n + 1) * 1001 * c.scale + 15000) / 30000;
      for (const int64_t t : {start, (start + next) / 2, next - 1}) {
        CTimeCode code;
        ASSERT_EQ(vi->GetTimeCodeAt(t, code), kOK);
        EXPECT_EQ(code.GetTotalFrames(), n) << "scale " << c.scale << " frame " << n << " at " << t;
      }
    }
  }
}

}  // namespace

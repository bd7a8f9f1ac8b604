/*
 * Reads compressed audio and video from fixtures without decoding, and checks the samples' bytes,
 * times, order and seeking. The audio tests follow one pattern: open and index the asset, create a
 * reader for a stream index, call Begin, then read until a status other than kOK. One test sets
 * the packets against the decoded reader of the same stream to prove that both share a timeline.
 * The last test runs the AC-3 splitter on raw files, with no reader involved.
 */
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetVideoIndexer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <iterator>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/internal/Ac3Frames.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/sample/CPacketDataReference.h"

using namespace Quillmarsh::Mox;

namespace {

// Gives a null asset when the fixture does not open, so callers assert on it before use. The
// result of the wait is not checked.
RObject<CAssetReader2> IndexedAsset(const char* fixture) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(fixture);
  if (asset) asset->WaitForIndexer(20000);
  return asset;
}

// A file that cannot be opened gives an empty vector, not an error, which is why the caller checks
// the size first.
std::vector<uint8_t> FileBytes(const char* fixture) {
  std::ifstream in(MoxTest::Fixture(fixture), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The media field is the index given to CreateCompressedAudioReader, counted among audio streams:
// passthrough.mov has its AC-3 at 0 and its E-AC-3 at 1.
struct AudioCase {
  const char* fixture;
  long media;
  uint32_t format;
};

class CompressedAudio : public ::testing::TestWithParam<AudioCase> {};

// The S/PDIF packer takes one sync frame per sample: every sample begins with the sync word, holds
// exactly the frame its header describes and covers 1536 audio frames, back to back.
TEST_P(CompressedAudio, DeliversOneSyncFramePerSample) {
  RObject<CAssetReader2> asset = IndexedAsset(GetParam().fixture);
  ASSERT_TRUE(asset);
  RObject<CAssetAudioIndexer> r(asset->CreateCompressedAudioReader(GetParam().media));
  ASSERT_TRUE(r);
  RObject<CAudioProperties> props(r->GetProperties());
  EXPECT_EQ(props->GetFormat(), GetParam().format);
  CAudioSample* raw = nullptr;
  // Reading is refused until Begin has been called.
  EXPECT_EQ(r->ReadSample(raw), kErrNotInitialized);
  ASSERT_EQ(r->Begin(), kOK);
  // Negative means no sample has been read yet, so the continuity check starts with the second
  // sample.
  int64_t expected = -1;
  int count = 0;
  for (;;) {
    RObject<CAudioSample> s;
    Status st = r->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    EXPECT_EQ(s->GetFrameCount(), 1536);
    EXPECT_EQ(s->GetPackets(), 1);
    if (expected >= 0) {
      EXPECT_EQ(s->GetTime(), expected);
    }
    expected = s->GetTime() + s->GetDuration();
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    ASSERT_TRUE(data && data->IsType(CPacketDataReference::kType));
    CLockedDataReference lock(data.get());
    // Six bytes are needed before the frame size can be read from the header; Ac3SyncFrameBytes
    // returns 0 for five.
    ASSERT_GE(lock.GetLength(), 6u);
    EXPECT_EQ(lock.GetData()[0], 0x0B);
    EXPECT_EQ(lock.GetData()[1], 0x77);
    const size_t first = Av::Ac3SyncFrameBytes(lock.GetData(), lock.GetLength());
    // An AC-3 sample is exactly one sync frame. An E-AC-3 sample may be longer than its first sync
    // frame, as when dependent substreams follow it, so only an upper limit holds there.
    if (GetParam().format == FourCC("ac-3")) {
      EXPECT_EQ(first, lock.GetLength());
    } else {
      EXPECT_LE(first, lock.GetLength());
    }
    // The limit below is an integer division: 48000 / 1536 gives 31 samples.
    ++count;
  }
  // One second or more of audio at 48 kHz.
  EXPECT_GE(count, 48000 / 1536);
}

INSTANTIATE_TEST_SUITE_P(Streams, CompressedAudio,
                         ::testing::Values(AudioCase{"passthrough.mov", 0, FourCC("ac-3")},
                                           AudioCase{"passthrough.mov", 1, FourCC("ec-3")},
                                           AudioCase{"decode-mpeg2i.ts", 0, FourCC("ac-3")}));

class PacketTimes : public ::testing::TestWithParam<const char*> {};

// Compressed packets lie on the decoded reader's timeline: back to back from the first (at or before time 0),
// and every decoded frame ends where a packet ends, also where the clock counts milliseconds
// (Matroska, WebM) and the codec primes (Opus, AAC in MP4, MP3, AC-3 in QuickTime).
TEST_P(PacketTimes, MatchTheDecodedFrames) {
  RObject<CAssetReader2> asset = IndexedAsset(GetParam());
  ASSERT_TRUE(asset);
  RObject<CAssetAudioIndexer> packets(asset->CreateCompressedAudioReader(0));
  RObject<CAssetAudioDecompressor> decoded(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(packets && decoded);
  ASSERT_EQ(packets->Begin(), kOK);
  ASSERT_EQ(decoded->Begin(), kOK);
  // Only the ends are compared. A decoded frame whose start was trimmed for priming, or one that
  // spans several packets, still ends where some packet ends.
  std::set<int64_t> ends;
  // Priming can put the first packets at negative times, so neither 0 nor -1 could mark "nothing
  // read yet".
  int64_t next = INT64_MIN;
  for (;;) {
    RObject<CAudioSample> s;
    if (packets->ReadSample(*&s) != kOK) break;
    if (next == INT64_MIN)
      EXPECT_LE(s->GetTime(), 0);
    else
      EXPECT_EQ(s->GetTime(), next);
    next = s->GetTime() + s->GetDuration();
    ends.insert(next);
  }
  std::vector<int64_t> frameEnds;
  for (;;) {
    RObject<CAudioSample> s;
    if (decoded->ReadSample(*&s) != kOK) break;
    frameEnds.push_back(s->GetTime() + s->GetDuration());
  }
  // The loops above stop at any status but kOK, so a read error would look like the end. This
  // check keeps an early stop of the decoder from passing with nothing compared.
  ASSERT_GT(frameEnds.size(), 10u);
  frameEnds.pop_back();  // the last may be cut inside its packet
  // Gathers every miss into one string, so a single failure shows the whole pattern of wrong
  // times.
  std::string missed;
  for (int64_t end : frameEnds)
    if (!ends.count(end)) missed += " " + std::to_string(end);
  EXPECT_EQ(missed, "") << "decoded frame ends no packet ends at";
}

INSTANTIATE_TEST_SUITE_P(Files, PacketTimes,
                         ::testing::Values("seek-opus.webm", "seek-aac.mkv", "seek-opus.ogg", "seek-aac.m4a",
                                           "seek-mp3.mp3", "passthrough.mov"),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in these names:
                           // "seek-opus.webm" becomes "seek_opus_webm". The extension stays in the
                           // name because it alone tells that file from "seek-opus.ogg".
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(CAssetAudioIndexer, SeekLandsOnTheFrameContainingTheTime) {
  RObject<CAssetReader2> asset = IndexedAsset("passthrough.mov");
  RObject<CAssetAudioIndexer> r(asset->CreateCompressedAudioReader(0));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Begin(), kOK);
  // The times jump back and forth, so each seek must work from wherever the previous read left the
  // reader, without another Begin.
  for (int64_t t : {int64_t(48000), int64_t(1000), int64_t(100000), int64_t(0)}) {
    ASSERT_EQ(r->Seek(t), kOK);
    RObject<CAudioSample> s;
    ASSERT_EQ(r->ReadSample(*&s), kOK);
    EXPECT_LE(s->GetTime(), t);
    EXPECT_GT(s->GetTime() + s->GetDuration(), t);
  }
  // Ten seconds at 48 kHz lies past the end of the stream, which Seek itself reports instead of
  // leaving it to the next read.
  EXPECT_EQ(r->Seek(10 * 48000), kEndOfData);
}

TEST(CAssetVideoIndexer, GivesPacketsInDecodingOrderWithTimesAndKeyFrames) {
  RObject<CAssetReader2> asset = IndexedAsset("passthrough.mov");
  RObject<CAssetVideoIndexer> r(asset->CreateCompressedVideoReader(0));
  ASSERT_TRUE(r);
  RObject<CVideoProperties> props(r->GetProperties());
  ASSERT_TRUE(props);
  EXPECT_EQ(props->GetFormat(), FourCC("avc1"));
  EXPECT_EQ(props->GetWidth(), 320);
  const int64_t fd = props->GetFrameDuration();
  ASSERT_GT(fd, 0);
  ASSERT_EQ(r->Begin(), kOK);
  std::vector<int64_t> times, keys;
  int64_t lastDecode = INT64_MIN;
  bool reordered = false;
  for (;;) {
    RObject<CVideoSample> s;
    Status st = r->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    // Decoding times must strictly increase, while presentation times may go back; a picture may
    // not be decoded later than it shows.
    EXPECT_GT(s->GetDecodeTime(), lastDecode);
    EXPECT_LE(s->GetDecodeTime(), s->GetTime());
    lastDecode = s->GetDecodeTime();
    if (!times.empty() && s->GetTime() < times.back()) reordered = true;
    times.push_back(s->GetTime());
    if (s->IsKeyFrame()) keys.push_back(s->GetTime());
    EXPECT_EQ(s->GetDuration(), fd);
  }
  EXPECT_EQ(times.size(), 75u);
  EXPECT_TRUE(reordered);  // B-frames
  // 75 pictures with a key frame every 25. Frame 30 therefore lies in the second group, and the
  // seek below must go back to frame 25.
  EXPECT_EQ(keys, (std::vector<int64_t>{0, 25 * fd, 50 * fd}));
  // A seek lands on the key frame at or before the time.
  ASSERT_EQ(r->Seek(30 * fd), kOK);
  RObject<CVideoSample> s;
  ASSERT_EQ(r->ReadSample(*&s), kOK);
  EXPECT_TRUE(s->IsKeyFrame());
  EXPECT_EQ(s->GetTime(), 25 * fd);
  EXPECT_EQ(r->SetDirection(-1), kErrUnsupported);
}

TEST(CAssetVideoIndexer, AnswersTheFirstSampleTimeCodeWithoutBegin) {
  RObject<CAssetReader2> asset = IndexedAsset("passthrough.mov");
  RObject<CAssetVideoIndexer> r(asset->CreateCompressedVideoReader(0));
  ASSERT_TRUE(r);
  CTimeCode tc;
  ASSERT_GE(r->GetFirstSampleTimeCode(tc), 0);
  // 10:00:00:00 at 25 frames a second is 900000 frames.
  EXPECT_EQ(tc.GetTotalFrames(), 10 * 3600 * 25);
  RObject<CAssetReader2> plain = IndexedAsset("prores.mov");
  RObject<CAssetVideoIndexer> none(plain->CreateCompressedVideoReader(0));
  ASSERT_TRUE(none);
  // A file without a start time code gives a negative status, whereas success is zero or above.
  EXPECT_LT(none->GetFirstSampleTimeCode(tc), 0);
  // Stream indexes count from 0 per media type, so 1 is past the only video stream and 2 is past
  // the two audio streams.
  EXPECT_EQ(asset->CreateCompressedVideoReader(1), nullptr);
  EXPECT_EQ(asset->CreateCompressedAudioReader(2), nullptr);
}

// Raw streams hold sync frames back to back; the splitter must find each one.
TEST(Ac3Frames, SplitsConcatenatedSyncFrames) {
  for (const char* name : {"tone.ac3", "tone.eac3"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = FileBytes(name);
    ASSERT_GT(bytes.size(), 1000u);
    const size_t frame = Av::Ac3SyncFrameBytes(bytes.data(), bytes.size());
    ASSERT_GT(frame, 0u);
    std::vector<Av::CodedFrame> frames = Av::SplitAc3Frames(bytes.data(), bytes.size());
    // The division drops any remainder, but the loop below also demands that the last frame has
    // the full length, so the file must hold whole frames of one size.
    ASSERT_EQ(frames.size(), bytes.size() / frame);
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].offset, i * frame);
      EXPECT_EQ(frames[i].length, frame);
      EXPECT_EQ(frames[i].audioFrames, 1536);
    }
    // A cut-off last frame stays with the frame before it; data without a sync word stays whole.
    std::vector<Av::CodedFrame> cut = Av::SplitAc3Frames(bytes.data(), frame * 2 + 10);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].length, frame + 10);
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<Av::CodedFrame> whole = Av::SplitAc3Frames(junk, sizeof junk);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].length, sizeof junk);
    EXPECT_EQ(Av::Ac3SyncFrameBytes(bytes.data(), 5), 0u);
  }
}

}  // namespace

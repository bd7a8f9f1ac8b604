#include "mox/reader/CAssetAudioDecompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MoxFixtures.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/sample/CLockedDataReference.h"

using namespace Quillmarsh::Mox;

namespace {

struct LateFormatCase {
  const char* name;
  const char* file;
};

class LateFormatAudio : public testing::TestWithParam<LateFormatCase> {};

// Decoders that learn their sample format and layout only from the first decoded frame decode the
// whole second, and again from the middle after a seek.
TEST_P(LateFormatAudio, DecodesEveryFrameAndAfterASeek) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(GetParam().file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Begin(), kOK);
  int64_t frames = 0;
  Status st = kOK;
  for (;;) {
    RObject<CAudioSample> sample;
    st = reader->ReadSample(*&sample);
    if (st != kOK) break;
    frames += sample->GetPackets();
  }
  EXPECT_EQ(st, kEndOfData);
  EXPECT_NEAR(double(frames), 48000.0, 2048.0);

  ASSERT_EQ(reader->Seek(24000, true), kOK);
  RObject<CAudioSample> sample;
  ASSERT_EQ(reader->ReadSample(*&sample), kOK);
  EXPECT_EQ(sample->GetTime(), 24000);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LateFormatAudio,
                         testing::Values(LateFormatCase{"Dts", "tone-dts.mkv"},
                                         LateFormatCase{"TrueHd", "tone-truehd.mkv"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeekCase {
  const char* name;
  const char* file;
  float tolerance;  // largest difference allowed after a seek (0: the same samples)
};

// Decoded floats from a position on: at most `frames` audio frames, each sample's time checked to
// follow the one before; `starts` (when given) gets the time each sample starts at.
std::vector<float> ReadFrom(CAssetAudioDecompressor& reader, int64_t from, int64_t frames, int channels,
                            std::vector<int64_t>* starts = nullptr) {
  std::vector<float> out;
  int64_t next = from;
  while (int64_t(out.size()) < frames * channels) {
    RObject<CAudioSample> sample;
    if (reader.ReadSample(*&sample) != kOK) break;
    EXPECT_EQ(sample->GetTime(), next) << "a gap or an overlap in the decoded samples";
    if (sample->GetTime() != next) break;
    if (starts) starts->push_back(next);
    next += sample->GetPackets();
    RObject<CMediaSampleDataReference> data(sample->GetDataReference());
    CLockedDataReference lock(data.get());
    const auto* values = reinterpret_cast<const float*>(lock.GetData());
    out.insert(out.end(), values, values + lock.GetLength() / sizeof(float));
  }
  if (int64_t(out.size()) > frames * channels) out.resize(size_t(frames * channels));
  return out;
}

std::vector<float> ReadReference(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

// The largest difference between a run of samples and the same run of the straight decode.
float Difference(const std::vector<float>& run, const std::vector<float>& straight, size_t at) {
  float worst = 0;
  for (size_t i = 0; i < run.size(); ++i)
    worst = std::max(worst, at + i < straight.size() ? std::fabs(run[i] - straight[at + i]) : 1.0f);
  return worst;
}

class SampleExactSeek : public testing::TestWithParam<SeekCase> {};

// A straight decode gives the ffmpeg command's samples, and a seek to any sample gives the straight
// decode's samples from that sample on: at a few hand-picked samples, and at a few hundred around the
// frames' starts and spread over the whole track.
TEST_P(SampleExactSeek, SeekGivesTheStraightDecodesSamples) {
  const SeekCase& c = GetParam();
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(reader);
  RObject<CAudioProperties> props(reader->GetProperties());
  const int channels = props->GetChannels();
  ASSERT_EQ(reader->Begin(), kOK);
  std::vector<int64_t> starts;
  const std::vector<float> straight = ReadFrom(*reader, 0, INT32_MAX, channels, &starts);
  const std::vector<float> reference = ReadReference(tavrel::test::FixturePath(std::string(c.file) + ".f32"));
  // The ffmpeg command keeps what follows the end of an edit list (the encoder's padding) in the last
  // frame; the track ends where its edit ends.
  ASSERT_FALSE(straight.empty());
  ASSERT_LE(straight.size(), reference.size());
  EXPECT_LT(reference.size() - straight.size(), size_t(2048 * channels));
  EXPECT_EQ(Difference(straight, std::vector<float>(reference.begin(), reference.begin() + straight.size()), 0), 0.0f);
  // The track's length counts the packets, priming and padding included.
  EXPECT_NEAR(double(reader->GetEndTime()), double(straight.size() / size_t(channels)), 2048.0);

  const int64_t length = int64_t(straight.size()) / channels;
  // The last samples too: the start of the last decoded frame and the very last sample.
  std::vector<int64_t> targets = {1,    479,   1023,  1024,  1025,         1151,          1152,
                                  4096, 12345, 47999, 48000, length - 700, starts.back(), length - 1};
  uint64_t state = 21;
  const auto random = [&state](uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return int64_t((state >> 33) % below);
  };
  for (int i = 0; i < 12; ++i) targets.push_back(random(uint64_t(length - 1)));
  // Many more: around the start of each decoded frame (one sample before, on it, one after, in turn),
  // and one sample at random in each 128th of the track, visited in a shuffled order so that seeks go
  // back as often as forward.
  std::vector<int64_t> many;
  for (size_t k = 1; k < starts.size(); ++k) many.push_back(starts[k] + int64_t(k % 3) - 1);
  constexpr int kStrata = 128;
  for (int i = 0; i < kStrata; ++i) {
    const int64_t from = length * i / kStrata, to = length * (i + 1) / kStrata;
    if (to > from) many.push_back(from + random(uint64_t(to - from)));
  }
  for (size_t i = many.size(); i > 1; --i) std::swap(many[i - 1], many[size_t(random(i))]);
  ASSERT_GE(many.size(), size_t(kStrata + 20)) << "the decode's frames: " << starts.size();
  targets.insert(targets.end(), many.begin(), many.end());
  targets.push_back(0);  // back to the start after seeks
  targets.erase(std::remove_if(targets.begin(), targets.end(), [&](int64_t t) { return t >= length; }), targets.end());
  std::string missed;
  for (int64_t target : targets) {
    ASSERT_EQ(reader->Seek(target, true), kOK) << target;
    const std::vector<float> run = ReadFrom(*reader, target, 2048, channels);
    ASSERT_EQ(run.size(), size_t(std::min<int64_t>(2048, length - target) * channels)) << target;
    const float d = Difference(run, straight, size_t(target * channels));
    if (d > c.tolerance) missed += " " + std::to_string(target) + " (" + std::to_string(d) + ")";
  }
  EXPECT_EQ(missed, "") << "seeks whose samples differ from the straight decode";
}

INSTANTIATE_TEST_SUITE_P(Codecs, SampleExactSeek,
                         testing::Values(SeekCase{"AacInMp4", "seek-aac.m4a", 0},
                                         SeekCase{"AacInMatroska", "seek-aac.mkv", 0},
                                         SeekCase{"Mp3", "seek-mp3.mp3", 0}, SeekCase{"Mp3InAvi", "seek-mp3.avi", 0},
                                         SeekCase{"Vorbis", "seek-vorbis.ogg", 0},
                                         // Opus decoders converge to within rounding, not to the bit.
                                         SeekCase{"OpusInOgg", "seek-opus.ogg", 1e-5f},
                                         SeekCase{"OpusInWebm", "seek-opus.webm", 1e-5f},
                                         // An index whose sound chunks carry no key-frame flags.
                                         SeekCase{"Mp3InAviWithoutKeyFlags", "seek-mp3-keyless.avi", 0},
                                         // AC-3's noise for zero-bit mantissas, and MPEG audio's
                                         // fixed-point rounding, run on across frames.
                                         SeekCase{"Eac3InMp4", "seek-eac3.mp4", 0},
                                         SeekCase{"Mp2InTransportStreamCutMidPacket", "seek-mp2-cut.ts", 0},
                                         // Timestamps with a gap after the first packet.
                                         SeekCase{"AacInFragmentedMp4", "seek-frag-uuid.mp4", 0},
                                         // Fragments after a movie box that announces none.
                                         SeekCase{"AacInUnannouncedFragments", "seek-frag-unannounced.mp4", 0},
                                         // Matroska's milliseconds against frames of 4096 samples at
                                         // 48 kHz, and of 64 to 1024 at 12 kHz.
                                         SeekCase{"AlacInMatroska", "seek-alac.mka", 0},
                                         SeekCase{"Vorbis12kHzInWebm", "seek-vorbis-12k.webm", 0},
                                         // Frames dated further apart than their samples last.
                                         SeekCase{"AacInMp4WithDriftingSampleTimes", "seek-aac-stts.m4a", 0},
                                         // Frames of 417 and 418 bytes behind an 'Info' header.
                                         SeekCase{"Mp3WithInfoHeader", "seek-mp3-info.mp3", 0},
                                         // Frames dated 960 samples apart that last 1024.
                                         SeekCase{"AacInMp4DatedAsShorterFrames", "seek-aac-960.m4a", 0},
                                         // Matroska's milliseconds against 1536- and 512-sample frames
                                         // at 44.1 kHz.
                                         SeekCase{"Ac3At44kHzInMatroska", "seek-ac3-44k.mkv", 0},
                                         SeekCase{"Eac3At44kHzInMatroska", "seek-eac3-44k.mkv", 0},
                                         SeekCase{"DtsAt44kHzInMatroska", "seek-dts-44k.mkv", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EditEndCase {
  const char* name;
  const char* file;
  int64_t end;  // audio frames: where the edit ends the track
};

class EditEnd : public testing::TestWithParam<EditEndCase> {};

// An MP4 edit that ends inside the last AAC frame ends the decode there, from the start and after a
// seek close to the end; the samples before it are the ffmpeg command's (which decodes the frame
// whole).
TEST_P(EditEnd, EndsTheDecodeInsideTheLastFrame) {
  const EditEndCase& c = GetParam();
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Begin(), kOK);
  EXPECT_EQ(reader->GetEndTime(), c.end);
  const std::vector<float> straight = ReadFrom(*reader, 0, INT32_MAX, 1);
  EXPECT_EQ(int64_t(straight.size()), c.end);
  const std::vector<float> reference = ReadReference(tavrel::test::FixturePath(std::string(c.file) + ".f32"));
  ASSERT_GT(int64_t(reference.size()), c.end) << "the fixture's last frame passes the edit";
  EXPECT_EQ(Difference(straight, reference, 0), 0.0f);
  ASSERT_EQ(reader->Seek(c.end - 100, true), kOK);
  EXPECT_EQ(ReadFrom(*reader, c.end - 100, 4096, 1).size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Mp4, EditEnd,
                         testing::Values(EditEndCase{"TwoSeconds", "seek-aac.m4a", 96000},
                                         EditEndCase{"OddLength", "aac-edit-end.m4a", 59232}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

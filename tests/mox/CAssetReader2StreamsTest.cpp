// What the asset reader lists of a file's streams must be what its decoding readers read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include "MoxFixtures.h"
#include "mox/format/AudioFormat.h"
#include "mox/format/VideoFormat.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/base/MoxLog.h"
#include "mox/internal/StreamCodes.h"
#include "mox/sample/CLockedDataReference.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

using namespace Quillmarsh::Mox;
using tavrel::test::OpenFixture;

namespace {

struct ProbeCase {
  const char* name;
  const char* file;
  long video;
  long audio;
};

class ProbedStreams : public testing::TestWithParam<ProbeCase> {};

// Files whose streams appear only in the packets: every listed track decodes.
TEST_P(ProbedStreams, EveryListedTrackDecodes) {
  const ProbeCase& c = GetParam();
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->GetVideoMediaCount(), c.video);
  ASSERT_EQ(asset->GetAudioMediaCount(), c.audio);
  for (long i = 0; i < c.video; ++i) {
    RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(i));
    ASSERT_TRUE(reader) << "video " << i;
    ASSERT_EQ(reader->Begin(), kOK);
    RObject<CVideoSample> sample;
    EXPECT_EQ(reader->ReadSample(*&sample), kOK);
  }
  for (long i = 0; i < c.audio; ++i) {
    RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(i, FourCC("fl32"), 0));
    ASSERT_TRUE(reader) << "audio " << i;
    ASSERT_EQ(reader->Begin(), kOK);
    RObject<CAudioSample> sample;
    ASSERT_EQ(reader->ReadSample(*&sample), kOK);
    EXPECT_GT(sample->GetPackets(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ProbedStreams,
                         testing::Values(ProbeCase{"Flv", "probe-flv.flv", 1, 1},
                                         ProbeCase{"ProgramStream", "probe-ps.mpg", 1, 1},
                                         ProbeCase{"LatmInTransportStream", "probe-latm.ts", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that a joined or damaged stream announces only after its start is no track: its packets
// were never indexed and it has no start of its own.
TEST(LateStreams, OnlyTheStreamsTheHeaderGaveBecomeTracks) {
  RObject<CAssetReader2> asset = OpenFixture("late-program.ts");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->GetVideoMediaCount(), 1);
  EXPECT_EQ(asset->GetAudioMediaCount(), 0);
}

struct ConfigurationCase {
  const char* name;
  const char* file;
  int32_t sampleRate;
  std::vector<int32_t> labels;
};

class CodecConfiguration : public testing::TestWithParam<ConfigurationCase> {};

// The layout and rate come from the codec's configuration where the container has none or a wrong
// one; the decoded reader delivers the second the track claims.
TEST_P(CodecConfiguration, DescribesTheDecodedLayoutAndRate) {
  const ConfigurationCase& c = GetParam();
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CAudioProperties> p(indexer->GetProperties());
  EXPECT_EQ(p->GetSampleRate(), c.sampleRate);
  EXPECT_EQ(p->GetTimeScale(), c.sampleRate);
  EXPECT_NEAR(double(p->GetDuration()), double(c.sampleRate), c.sampleRate * 0.02);
  std::vector<int32_t> labels(size_t(p->GetChannels()));
  for (int32_t ch = 0; ch < p->GetChannels(); ++ch) p->GetChannelLabel(ch, labels[size_t(ch)]);
  EXPECT_EQ(labels, c.labels);

  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(reader);
  RObject<CAudioProperties> decoded(reader->GetProperties());
  EXPECT_EQ(decoded->GetSampleRate(), c.sampleRate);
  EXPECT_EQ(decoded->GetChannels(), int32_t(c.labels.size()));
  ASSERT_EQ(reader->Begin(), kOK);
  int64_t frames = 0;
  for (;;) {
    RObject<CAudioSample> sample;
    if (reader->ReadSample(*&sample) != kOK) break;
    frames += sample->GetPackets();
  }
  EXPECT_NEAR(double(frames), double(c.sampleRate), c.sampleRate * 0.03);
}

// The layouts ffprobe gives: DTS's 5.1(side) and stereo, MPEG audio's mono, parametric stereo's stereo.
INSTANTIATE_TEST_SUITE_P(
    Files, CodecConfiguration,
    testing::Values(ConfigurationCase{"AacMono", "layout-mono.m4a", 48000, {3}},
                    ConfigurationCase{"Aac51", "layout-51.mp4", 48000, {1, 2, 3, 4, 5, 6}},
                    ConfigurationCase{"FragmentedOpus", "opus-16k.mp4", 48000, {3}},
                    ConfigurationCase{"DtsHdMaInMp4", "layout-dtshd.mp4", 48000, {1, 2, 3, 4, 10, 11}},
                    ConfigurationCase{"DtsExpressInMp4", "layout-dtse.mp4", 48000, {1, 2}},
                    ConfigurationCase{"MpegLayer2MonoInMp4", "layout-mp2mono.mp4", 48000, {3}},
                    ConfigurationCase{"ParametricStereoInFragmentedMp4", "layout-aac-ps-frag.mp4", 48000, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A track as its container declares it: kind, four-character code, picture size or rate and channels,
// duration, and whether FFmpeg 5.1 decodes its codec.
struct DeclaredTrack {
  uint32_t kind;
  uint32_t format;
  int32_t width = 0, height = 0;   // video
  int32_t rate = 0, channels = 0;  // audio
  double seconds = 0;
  bool decodable = true;
};

struct DeclaredCase {
  const char* name;
  const char* file;
  std::vector<DeclaredTrack> tracks;  // video tracks first, then audio
};

class DeclaredTracks : public testing::TestWithParam<DeclaredCase> {};

// Every track is listed with its description; a track without a decoder gets no decoding reader (its
// indexer says why), passes its packets through, and the other tracks decode.
TEST_P(DeclaredTracks, AreListedAndThoseWithADecoderDecode) {
  const DeclaredCase& c = GetParam();
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  long video = 0, audio = 0;
  for (const DeclaredTrack& t : c.tracks) {
    const bool isVideo = t.kind == CAssetReader2::kVideo;
    const long media = isVideo ? video++ : audio++;
    SCOPED_TRACE((isVideo ? "video " : "audio ") + std::to_string(media));
    RObject<CMediaIndexer> indexer(isVideo ? static_cast<CMediaIndexer*>(asset->GetVideoIndexer(media))
                                           : static_cast<CMediaIndexer*>(asset->GetAudioIndexer(media)));
    ASSERT_TRUE(indexer);
    RObject<CMediaProperties> p(indexer->GetMediaProperties());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFormat(), t.format);
    // Every code has a name, also those FFmpeg has none for.
    const char* name = isVideo ? VideoFormat::GetName(t.format) : AudioFormat::GetName(t.format);
    if (t.format != 0) EXPECT_TRUE(name && *name) << "no name for its format";
    EXPECT_NEAR(double(indexer->GetDuration()) / double(p->GetTimeScale()), t.seconds, 0.03);
    EXPECT_EQ(indexer->GetDecoderStatus(), t.decodable ? kOK : kErrUnsupported);
    if (isVideo) {
      RObject<CVideoProperties> v(static_cast<CVideoIndexer*>(indexer.get())->GetProperties());
      EXPECT_EQ(v->GetWidth(), t.width);
      EXPECT_EQ(v->GetHeight(), t.height);
      RObject<CAssetVideoDecompressor> decoded(asset->CreateDecompressedVideoReader(media));
      ASSERT_EQ(bool(decoded), t.decodable);
      RObject<CAssetVideoIndexer> packets(asset->CreateCompressedVideoReader(media));
      ASSERT_TRUE(packets);
      ASSERT_EQ(packets->Begin(), kOK);
      RObject<CVideoSample> sample;
      EXPECT_EQ(packets->ReadSample(*&sample), kOK);
      if (decoded) {
        ASSERT_EQ(decoded->Begin(), kOK);
        RObject<CVideoSample> picture;
        EXPECT_EQ(decoded->ReadSample(*&picture), kOK);
      }
    } else {
      RObject<CAudioProperties> a(static_cast<CAudioIndexer*>(indexer.get())->GetProperties());
      EXPECT_EQ(a->GetSampleRate(), t.rate);
      EXPECT_EQ(a->GetChannels(), t.channels);
      RObject<CAssetAudioDecompressor> decoded(asset->CreateDecompressedAudioReader(media, FourCC("fl32"), 0));
      ASSERT_EQ(bool(decoded), t.decodable);
      RObject<CAssetAudioIndexer> packets(asset->CreateCompressedAudioReader(media));
      ASSERT_TRUE(packets);
      ASSERT_EQ(packets->Begin(), kOK);
      RObject<CAudioSample> sample;
      EXPECT_EQ(packets->ReadSample(*&sample), kOK);
      if (decoded) {
        ASSERT_EQ(decoded->Begin(), kOK);
        RObject<CAudioSample> samples;
        EXPECT_EQ(decoded->ReadSample(*&samples), kOK);
      }
    }
  }
  EXPECT_EQ(asset->GetVideoMediaCount(), video);
  EXPECT_EQ(asset->GetAudioMediaCount(), audio);
}

constexpr uint32_t kVideo = CAssetReader2::kVideo, kAudio = CAssetReader2::kAudio;

INSTANTIATE_TEST_SUITE_P(
    Files, DeclaredTracks,
    testing::Values(
        DeclaredCase{
            "Ac4BesideH264",
            "undecodable-ac4.mp4",
            {{kVideo, FourCC("avc1"), 160, 120, 0, 0, 1.0}, {kAudio, FourCC("ac-4"), 0, 0, 48000, 2, 1.0, false}}},
        DeclaredCase{
            "VvcBesideAac",
            "undecodable-vvc.mp4",
            {{kVideo, FourCC("vvc1"), 176, 144, 0, 0, 1.0, false}, {kAudio, AudioFormat::AAC, 0, 0, 44100, 1, 1.0}}},
        // Descriptions that count no channels (their configuration alone says), and a sound track
        // without any: the code, the rate (the media's clock where no description gives one) and
        // the length are known.
        DeclaredCase{
            "MpegHBesideH264",
            "undecodable-mhm1.mp4",
            {{kVideo, FourCC("avc1"), 160, 120, 0, 0, 1.0}, {kAudio, FourCC("mhm1"), 0, 0, 48000, 0, 1.0, false}}},
        DeclaredCase{
            "MpegHConfiguredInItsDescriptionBesideH264",
            "undecodable-mha1.mp4",
            {{kVideo, FourCC("avc1"), 160, 120, 0, 0, 1.0}, {kAudio, FourCC("mha1"), 0, 0, 48000, 0, 1.0, false}}},
        // Sound FFmpeg takes for MPEG audio and reads no frame of: neither a rate nor channels are
        // known (ffprobe: "mp3, 0 Hz"), not the 90 kHz of the stream's clock. Its one packet dates
        // nothing past its start; it lasts what the stream's times say (ffprobe: 0.96 s).
        DeclaredCase{
            "BlankMpegAudioInTransportStream",
            "undecodable-blank-mp2.ts",
            {{kVideo, FourCC("avc1"), 160, 120, 0, 0, 1.0}, {kAudio, AudioFormat::MP3, 0, 0, 0, 0, 0.96, false}}},
        DeclaredCase{
            "IamfBesideH264",
            "undecodable-iamf.mp4",
            {{kVideo, FourCC("avc1"), 160, 120, 0, 0, 1.0}, {kAudio, FourCC("iamf"), 0, 0, 48000, 0, 1.0, false}}},
        DeclaredCase{"SoundWithoutDescriptionBesideH264",
                     "undecodable-no-stsd.mp4",
                     {{kVideo, FourCC("avc1"), 160, 120, 0, 0, 1.0}, {kAudio, 0, 0, 0, 48000, 0, 1.0, false}}},
        DeclaredCase{"DolbyVisionInAv1", "undecodable-dav1.mp4", {{kVideo, FourCC("dav1"), 160, 96, 0, 0, 1.0, false}}},
        // 24-bit 'ipcm' comes from FFmpeg 5.1 in packets of 16-bit frames, which nothing can decode.
        DeclaredCase{"Ipcm24", "iso-pcm-s24le.mp4", {{kAudio, FourCC("ipcm"), 0, 0, 48000, 2, 0.5, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct IsoPcmCase {
  const char* name;
  const char* file;
  const char* source;  // the QuickTime file of the same samples
  uint32_t format;
};

std::vector<float> DecodeAll(const char* file) {
  std::vector<float> out;
  RObject<CAssetReader2> asset = OpenFixture(file);
  if (!asset || asset->WaitForIndexer(20000) != kOK) return out;
  RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  if (!reader || reader->Begin() != kOK) return out;
  for (;;) {
    RObject<CAudioSample> sample;
    if (reader->ReadSample(*&sample) != kOK) break;
    RObject<CMediaSampleDataReference> data(sample->GetDataReference());
    CLockedDataReference lock(data.get());
    const auto* values = reinterpret_cast<const float*>(lock.GetData());
    out.insert(out.end(), values, values + lock.GetLength() / sizeof(float));
  }
  return out;
}

class IsoPcm : public testing::TestWithParam<IsoPcmCase> {};

// 'fpcm' and 'ipcm' sound is read as the PCM its 'pcmC' box describes: the samples of the QuickTime
// file it was made from, in the byte order the box gives.
TEST_P(IsoPcm, DecodesTheSamplesItsConfigurationDescribes) {
  const IsoPcmCase& c = GetParam();
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CAudioProperties> p(indexer->GetProperties());
  EXPECT_EQ(p->GetFormat(), c.format);
  EXPECT_EQ(p->GetChannels(), 2);
  const std::vector<float> decoded = DecodeAll(c.file);
  const std::vector<float> source = DecodeAll(c.source);
  ASSERT_EQ(source.size(), 2u * 24000u);
  EXPECT_TRUE(decoded == source) << "the samples differ from the QuickTime file's";
}

INSTANTIATE_TEST_SUITE_P(
    Files, IsoPcm,
    testing::Values(IsoPcmCase{"Float32LittleEndian", "iso-pcm-f32le.mp4", "src-pcm-f32le.mov", AudioFormat::Float32LE},
                    IsoPcmCase{"Float32BigEndian", "iso-pcm-f32be.mp4", "src-pcm-f32be.mov", AudioFormat::Float32BE},
                    IsoPcmCase{"Float64LittleEndian", "iso-pcm-f64le.mp4", "src-pcm-f64le.mov", FourCC("fpcm")},
                    IsoPcmCase{"Float64BigEndian", "iso-pcm-f64be.mp4", "src-pcm-f64be.mov", FourCC("fpcm")},
                    IsoPcmCase{"Integer16LittleEndian", "iso-pcm-s16le.mp4", "src-pcm-s16le.mov",
                               AudioFormat::Int16LE}),
    [](const auto& info) { return std::string(info.param.name); });

// ffprobe's value of one entry of one stream ("stream=duration", "stream_tags=language").
std::string Probed(const char* file, const char* stream, const char* entry) {
  const std::string command = std::string("ffprobe -v error -select_streams ") + stream + " -show_entries " + entry +
                              " -of csv=p=0 '" + tavrel::test::FixturePath(file) + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[256];
  if (std::fgets(line, sizeof line, pipe)) out = line;
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

double Seconds(const CMediaIndexer& indexer) {
  RObject<CMediaProperties> p(indexer.GetMediaProperties());
  return p && p->GetTimeScale() > 0 ? double(indexer.GetDuration()) / double(p->GetTimeScale()) : -1;
}

// A fragmented movie without a fragment duration box, whose edits (1.068 s) end before its last
// fragments: its tracks last as long as their fragments' samples, as ffprobe says, and so does the
// estimate, before the index is complete as after.
TEST(FragmentedMovie, LastsAsLongAsItsFragmentsSamples) {
  const double video = std::stod(Probed("frag-no-mehd.mp4", "v:0", "stream=duration"));
  const double audio = std::stod(Probed("frag-no-mehd.mp4", "a:0", "stream=duration"));
  ASSERT_GT(video, 1.1);
  RObject<CAssetReader2> asset = OpenFixture("frag-no-mehd.mp4");
  ASSERT_TRUE(asset);
  EXPECT_GE(asset->GetEstimatedMaxDuration(), video - 0.001) << "before the index is complete";
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  EXPECT_GE(asset->GetEstimatedMaxDuration(), video - 0.001);
  RObject<CVideoIndexer> pictures(asset->GetVideoIndexer(0));
  RObject<CAudioIndexer> sound(asset->GetAudioIndexer(0));
  ASSERT_TRUE(pictures && sound);
  EXPECT_NEAR(Seconds(*pictures), video, 0.001);
  // ffprobe counts the encoder's priming samples in part; one AAC frame of difference at most.
  EXPECT_NEAR(Seconds(*sound), audio, 1024.0 / 48000);
}

// The whole file's bit rate is ffprobe's, its size over its duration, known as soon as the file is
// open; a file without a duration has none.
TEST(FileBitRate, IsTheFilesSizeOverItsDurationAsFfprobeSays) {
  for (const char* file : {"quicktime.mov", "prores.mov", "layout-mono.m4a", "audio30.mka", "tone.wav"}) {
    SCOPED_TRACE(file);
    const double probed = std::stod(Probed(file, "a:0", "format=bit_rate"));
    RObject<CAssetReader2> asset = OpenFixture(file);
    ASSERT_TRUE(asset);
    EXPECT_NEAR(double(asset->GetBitRate()), probed, probed / 1000.0);
  }
  EXPECT_EQ(RObject<CAssetReader2>(new CAssetReader2())->GetBitRate(), 0);
}

struct LastSampleCase {
  const char* name;
  const char* file;
  const char* stream;  // ffprobe's selector
  long media;          // the video media
  size_t frames;       // of a straight decode
  double seconds;      // the media header's length, where the last frame starts
};

class LastSampleAtTheEnd : public testing::TestWithParam<LastSampleCase> {};

// A track whose last sample the sample table gives no duration ends where its media header says, not a
// typical frame later (ffprobe's duration); that last frame starts there, and a seek to its start, as
// to the end of the track, finds it (in the decoding and the compressed readers), as a straight read
// does.
TEST_P(LastSampleAtTheEnd, EndsWhereTheMediaHeaderSaysAndASeekFindsIt) {
  const LastSampleCase& c = GetParam();
  const double header = std::stod(Probed(c.file, c.stream, "stream=duration"));
  ASSERT_NEAR(header, c.seconds, 0.001);
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CVideoIndexer> video(asset->GetVideoIndexer(c.media));
  ASSERT_TRUE(video);
  EXPECT_NEAR(Seconds(*video), header, 0.0005);
  RObject<CAssetVideoDecompressor> pictures(asset->CreateDecompressedVideoReader(c.media));
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->Begin(), kOK);
  std::vector<int64_t> times;
  for (RObject<CVideoSample> s; pictures->ReadSample(*&s) == kOK; s.SafeRelease()) times.push_back(s->GetTime());
  ASSERT_EQ(times.size(), c.frames);
  const int64_t last = times.back();
  EXPECT_EQ(last, video->GetDuration()) << "the last frame starts at the track's end";
  for (const int64_t target : {last, times.front(), last}) {
    ASSERT_EQ(pictures->Seek(target, true), kOK) << target;
    RObject<CVideoSample> s;
    ASSERT_EQ(pictures->ReadSample(*&s), kOK) << target;
    EXPECT_EQ(s->GetTime(), target);
  }
  RObject<CVideoSample> after;
  EXPECT_EQ(pictures->ReadSample(*&after), kEndOfData);

  RObject<CAssetVideoIndexer> packets(asset->CreateCompressedVideoReader(c.media));
  ASSERT_TRUE(packets);
  ASSERT_EQ(packets->Begin(), kOK);
  ASSERT_EQ(packets->Seek(last), kOK);
  int64_t latest = -1;
  for (RObject<CVideoSample> s; packets->ReadSample(*&s) == kOK; s.SafeRelease())
    latest = std::max<int64_t>(latest, s->GetTime());
  EXPECT_EQ(latest, last) << "the compressed reader's last packet after a seek to it";
}

INSTANTIATE_TEST_SUITE_P(Mp4, LastSampleAtTheEnd,
                         testing::Values(
                             // The second track of two: two stills 1.774 s apart, as a phone's motion photo has them.
                             LastSampleCase{"SecondOfTwoVideoTracks", "two-video-tracks.mp4", "v:1", 1, 2, 1.774},
                             // 60 pictures, the one before the last lasting two frames.
                             LastSampleCase{"SixtyFrames", "seek-last-at-end.mp4", "v:0", 0, 60, 2.002}),
                         [](const auto& info) { return std::string(info.param.name); });

// An edit that starts into the media after frames none of which is a sync frame, and keeps the media's
// length, runs past the media's end (ffprobe: 2.336 s): the track ends where its last frame does as the
// sample table dates it, 2.002 s into the movie, and so do its decoded frames.
TEST(VideoDuration, AnEditPastTheMediaEndsWhereItsLastFrameDoes) {
  ASSERT_NEAR(std::stod(Probed("edit-no-sync-before.mp4", "v:0", "stream=duration")), 2.336, 0.001);
  RObject<CAssetReader2> asset = OpenFixture("edit-no-sync-before.mp4");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CVideoIndexer> video(asset->GetVideoIndexer(0));
  ASSERT_TRUE(video);
  EXPECT_NEAR(Seconds(*video), 60 * 1001 / 30000.0, 0.0001);
  RObject<CAssetVideoDecompressor> pictures(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->Begin(), kOK);
  int64_t end = 0;
  for (RObject<CVideoSample> s; pictures->ReadSample(*&s) == kOK; s.SafeRelease())
    end = s->GetTime() + s->GetDuration();
  EXPECT_EQ(end, video->GetDuration());
}

// A fragmented Opus movie keeps its track's language as the plain one does (ffprobe's).
TEST(FragmentedMovie, KeepsTheTracksLanguage) {
  for (const char* file : {"opus-language.mp4", "opus-language-frag.mp4"}) {
    SCOPED_TRACE(file);
    const std::string probed = Probed(file, "a:0", "stream_tags=language");
    ASSERT_EQ(probed, "fre");
    RObject<CAssetReader2> asset = OpenFixture(file);
    ASSERT_TRUE(asset);
    RObject<CAudioIndexer> sound(asset->GetAudioIndexer(0));
    ASSERT_TRUE(sound);
    RObject<CAudioProperties> p(sound->GetProperties());
    char a = 0, b = 0, c = 0;
    ASSERT_EQ(p->GetLanguage(a, b, c), kOK);
    EXPECT_EQ(std::string({a, b, c}), probed);
  }
}

// A track whose sample table lists no samples is listed with its description; its readers end at
// once, and the pictures beside it play.
TEST(EmptySampleTable, TheTrackIsListedEndsAtOnceAndThePicturesBesideItPlay) {
  RObject<CAssetReader2> asset = OpenFixture("seek-empty-track.mp4");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  ASSERT_EQ(asset->GetVideoMediaCount(), 1);
  ASSERT_EQ(asset->GetAudioMediaCount(), 1);
  RObject<CAudioIndexer> sound(asset->GetAudioIndexer(0));
  ASSERT_TRUE(sound);
  RObject<CAudioProperties> p(sound->GetProperties());
  EXPECT_EQ(p->GetFormat(), AudioFormat::AAC);
  EXPECT_EQ(p->GetSampleRate(), 48000);
  EXPECT_EQ(p->GetChannels(), 1);
  RObject<CAssetAudioIndexer> packets(asset->CreateCompressedAudioReader(0));
  ASSERT_TRUE(packets);
  ASSERT_EQ(packets->Begin(), kOK);
  RObject<CAudioSample> sample;
  EXPECT_EQ(packets->ReadSample(*&sample), kEndOfData);
  // A seek anywhere finds the end of the data, not a reader that cannot seek.
  for (int64_t at : {int64_t(0), int64_t(24000)}) {
    EXPECT_EQ(packets->Seek(at, true), kEndOfData) << at;
    EXPECT_EQ(packets->Seek(at, false), kEndOfData) << at;
  }
  RObject<CAssetAudioDecompressor> decoded(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  if (decoded && decoded->Begin() == kOK) {
    RObject<CAudioSample> samples;
    EXPECT_EQ(decoded->ReadSample(*&samples), kEndOfData);
    for (int64_t at : {int64_t(0), int64_t(24000)}) EXPECT_EQ(decoded->Seek(at, true), kEndOfData) << at;
  }
  RObject<CAssetVideoDecompressor> pictures(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->Begin(), kOK);
  RObject<CVideoSample> picture;
  EXPECT_EQ(pictures->ReadSample(*&picture), kOK);
}

// 8-bit PCM is linear PCM of 8 bits, unsigned or signed, whatever code the container stores (QuickTime
// stores signed 8-bit samples under the 16-bit codes); it decodes, also into the 8-bit codes.
// ISO PCM whose code names no sample size is named by the size its configuration gives: 24-bit 'ipcm'
// (which FFmpeg 5.1 takes for 16-bit) and 64-bit 'fpcm' (which it has no name for).
TEST(PcmTracks, IsoPcmIsNamedByItsConfiguredSampleSize) {
  struct Case {
    const char* file;
    uint32_t format;
    int32_t bits;
    const char* name;
  };
  for (const Case& c : {Case{"iso-pcm-s24le.mp4", AudioFormat::IsoIntegerPCM, 24, "24-bit Signed Integer"},
                        Case{"iso-pcm-f64le.mp4", AudioFormat::IsoFloatPCM, 64, "64-bit Floating Point"},
                        Case{"iso-pcm-f64be.mp4", AudioFormat::IsoFloatPCM, 64, "64-bit Floating Point"}}) {
    SCOPED_TRACE(c.file);
    RObject<CAssetReader2> asset = OpenFixture(c.file);
    ASSERT_TRUE(asset);
    RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(0));
    ASSERT_TRUE(indexer);
    RObject<CAudioProperties> p(indexer->GetProperties());
    EXPECT_EQ(p->GetFormat(), c.format);
    EXPECT_EQ(p->GetBitsPerSample(), c.bits);
    const char* name = AudioFormat::GetName(p->GetFormat(), p->GetBitsPerSample());
    EXPECT_STREQ(name ? name : "(none)", c.name);
    const char* plain = AudioFormat::GetName(p->GetFormat());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::string(plain).find("16-bit"), std::string::npos) << plain;
  }
}

// Lines of the media layer's log while alive.
class LogLines {
 public:
  LogLines() { SetLogFunction(&LogLines::Take, this); }
  ~LogLines() { SetLogFunction(nullptr, nullptr); }
  std::string Text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  static void Take(const char* line, void* self) {
    auto* me = static_cast<LogLines*>(self);
    std::lock_guard lock(me->mutex_);
    me->text_ += std::string(line) + "\n";
  }
  std::mutex mutex_;
  std::string text_;
};

// The field order of FFmpeg's first decoded picture of a fixture's first video stream.
long DecodedFieldOrder(const char* fixture) {
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, tavrel::test::FixturePath(fixture).c_str(), nullptr, nullptr) < 0) return -1;
  long order = -1;
  const int v = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = v >= 0 ? avcodec_find_decoder(ctx->streams[v]->codecpar->codec_id) : nullptr;
  AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (c && avcodec_parameters_to_context(c, ctx->streams[v]->codecpar) >= 0 && avcodec_open2(c, codec, nullptr) >= 0)
    while (order < 0 && av_read_frame(ctx, packet) >= 0) {
      if (packet->stream_index == v && avcodec_send_packet(c, packet) >= 0 && avcodec_receive_frame(c, frame) >= 0)
        order = !frame->interlaced_frame ? FieldOrder::kProgressive
                : frame->top_field_first ? FieldOrder::kUpperFirst
                                         : FieldOrder::kLowerFirst;
      av_packet_unref(packet);
    }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  avformat_close_input(&ctx);
  return order;
}

struct FieldCase {
  const char* name;
  const char* file;
  long order;
  const char* scanOrder;  // mediainfo's
};

class FieldOrderOfTheStream : public testing::TestWithParam<FieldCase> {};

// Interlaced pictures in a container that gives no field order have the order of their stream, as
// mediainfo reads it and ffprobe names it (H.264: FFmpeg's decoder marks every such picture lower
// field first whatever its order), or, where ffprobe names none (DV, MPEG-2), as FFmpeg decodes the
// pictures; progressive ones stay progressive.
TEST_P(FieldOrderOfTheStream, IsTheOrderThePicturesAreCodedIn) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(tavrel::test::MediaInfoOfFixture(c.file, "Video;%ScanOrder%"), c.scanOrder);
  const std::string probed =
      tavrel::test::ProbedFixture(c.file, "-select_streams v -show_entries stream=field_order -of csv=p=0");
  if (probed.rfind("unknown", 0) == 0) {
    EXPECT_EQ(DecodedFieldOrder(c.file), c.order);
  } else {
    const char* named = c.order == FieldOrder::kUpperFirst   ? "tt"
                        : c.order == FieldOrder::kLowerFirst ? "bb"
                                                             : "progressive";
    EXPECT_EQ(probed.substr(0, probed.find_first_of(",\n")), named);
  }
  RObject<CAssetReader2> asset = OpenFixture(c.file);
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CVideoProperties> p(indexer->GetProperties());
  EXPECT_EQ(p->GetFieldOrder(), c.order);
  RObject<CAssetVideoDecompressor> decoded(asset->CreateDecompressedVideoReader(0, 0));
  ASSERT_TRUE(decoded);
  RObject<CVideoProperties> q(decoded->GetProperties());
  EXPECT_EQ(q->GetFieldOrder(), c.order) << "as the decoding reader gives it";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FieldOrderOfTheStream,
    testing::Values(FieldCase{"H264UpperFirstInMp4", "seek-h264i.mp4", FieldOrder::kUpperFirst, "TFF"},
                    FieldCase{"H264LowerFirstInMp4", "field-h264-bff.mp4", FieldOrder::kLowerFirst, "BFF"},
                    FieldCase{"PalDvInQuickTime", "field-dv-pal.mov", FieldOrder::kLowerFirst, "BFF"},
                    FieldCase{"Mpeg2LowerFirstInQuickTime", "field-mpeg2-bff.mov", FieldOrder::kLowerFirst, "BFF"},
                    FieldCase{"H264ProgressiveInMp4", "seek-h264.mp4", FieldOrder::kProgressive, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class ColourOfTheStream : public testing::TestWithParam<const char*> {};

// Colour that only the stream's parameter sets describe (no 'colr' box) is the stream's, as ffprobe
// reads it: the colour space, the transfer characteristics and the range.
TEST_P(ColourOfTheStream, IsWhatItsParameterSetsSay) {
  const char* file = GetParam();
  std::istringstream probed(tavrel::test::ProbedFixture(
      file,
      "-select_streams v -show_entries stream=color_range,color_space,color_transfer,color_primaries -of "
      "default=nw=1"));
  std::map<std::string, std::string> fields;
  for (std::string line; std::getline(probed, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  const AVColorSpace matrix = AVColorSpace(av_color_space_from_name(fields["color_space"].c_str()));
  const AVColorPrimaries primaries = AVColorPrimaries(av_color_primaries_from_name(fields["color_primaries"].c_str()));
  const AVColorTransferCharacteristic transfer =
      AVColorTransferCharacteristic(av_color_transfer_from_name(fields["color_transfer"].c_str()));
  ASSERT_GE(int(matrix), 0) << fields["color_space"];
  ASSERT_GE(int(primaries), 0) << fields["color_primaries"];
  ASSERT_GE(int(transfer), 0) << fields["color_transfer"];
  RObject<CAssetReader2> asset = OpenFixture(file);
  ASSERT_TRUE(asset);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CVideoProperties> p(indexer->GetProperties());
  EXPECT_NE(p->GetColorSpace(), ColorSpace::kUnknown);
  AVCodecParameters* described = avcodec_parameters_alloc();
  ASSERT_TRUE(described);
  described->color_space = matrix;
  described->color_primaries = primaries;
  described->color_trc = transfer;
  EXPECT_EQ(p->GetColorSpace(), Av::ColorSpaceCode(described));
  avcodec_parameters_free(&described);
  EXPECT_EQ(p->GetTransfer(), int32_t(transfer));
  EXPECT_EQ(p->IsFullRange(), fields["color_range"] == "pc");
}

INSTANTIATE_TEST_SUITE_P(Files, ColourOfTheStream,
                         testing::Values("colour-vui-h264.mp4", "colour-vui-hevc-pq.mp4", "colour-vui-hevc-hlg.mp4"),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param + 11; *c && *c != '.'; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

class BitsOfLosslessSound : public testing::TestWithParam<const char*> {};

// ALAC and FLAC in MP4 are coded with the sample size their configuration gives (ffprobe's bits of
// the decoder it opens, mediainfo's bit depth), which the MP4 demuxer does not read; they decode.
TEST_P(BitsOfLosslessSound, AreThoseOfTheConfiguration) {
  const char* file = GetParam();
  const std::string probed =
      tavrel::test::ProbedFixture(file, "-select_streams a -show_entries stream=bits_per_raw_sample -of csv=p=0");
  const int bits = std::atoi(probed.c_str());
  ASSERT_GT(bits, 0) << probed;
  EXPECT_EQ(tavrel::test::MediaInfoOfFixture(file, "Audio;%BitDepth%"), std::to_string(bits));
  RObject<CAssetReader2> asset = OpenFixture(file);
  ASSERT_TRUE(asset);
  RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CAudioProperties> p(indexer->GetProperties());
  EXPECT_EQ(p->GetBitsPerSample(), bits);
  EXPECT_EQ(indexer->GetDecoderStatus(), kOK);
  RObject<CAssetAudioDecompressor> decoded(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Begin(), kOK);
  RObject<CAudioSample> sample;
  EXPECT_EQ(decoded->ReadSample(*&sample), kOK);
}

INSTANTIATE_TEST_SUITE_P(Mp4, BitsOfLosslessSound,
                         testing::Values("bits-alac-16.m4a", "bits-alac-24.m4a", "bits-flac-16.mp4",
                                         "bits-flac-24.mp4"),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param + 5; *c && *c != '.'; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

// 32-bit FLAC, which FFmpeg 5.1 cannot decode, is a track without a decoder, and the log says why,
// where it used to open a decoding reader that ended at once.
TEST(FlacTracks, ThirtyTwoBitSamplesHaveNoDecoderAndSaySo) {
  LogLines log;
  RObject<CAssetReader2> asset = OpenFixture("flac-32bit.flac");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CAudioProperties> p(indexer->GetProperties());
  EXPECT_EQ(p->GetFormat(), AudioFormat::FLAC);
  EXPECT_EQ(p->GetBitsPerSample(), 32);
  // Its length is what its stream information says though nothing reads its frames (ffprobe: 1 s).
  ASSERT_GT(p->GetTimeScale(), 0);
  EXPECT_NEAR(double(indexer->GetDuration()) / double(p->GetTimeScale()), 1.0, 0.001);
  EXPECT_NEAR(double(p->GetDuration()) / double(p->GetTimeScale()), 1.0, 0.001);
  EXPECT_EQ(indexer->GetDecoderStatus(), kErrUnsupported);
  EXPECT_NE(log.Text().find("32 bits"), std::string::npos) << log.Text();
  RObject<CAssetAudioDecompressor> decoded(asset->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  EXPECT_FALSE(decoded);
  // FFmpeg 5.1 finds no frame in it (ffprobe lists no packet): its packets end at once.
  RObject<CAssetAudioIndexer> packets(asset->CreateCompressedAudioReader(0));
  ASSERT_TRUE(packets);
  ASSERT_EQ(packets->Begin(), kOK);
  RObject<CAudioSample> sample;
  EXPECT_EQ(packets->ReadSample(*&sample), kEndOfData);
}

TEST(PcmTracks, EightBitSamplesHaveTheirOwnCodesAndBits) {
  RObject<CAssetReader2> asset = OpenFixture("store-pcm8.mov");
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->GetAudioMediaCount(), 2);
  const uint32_t codes[] = {FourCC("raw "), FourCC("int8")};
  for (long i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RObject<CAudioIndexer> indexer(asset->GetAudioIndexer(i));
    ASSERT_TRUE(indexer);
    RObject<CAudioProperties> p(indexer->GetProperties());
    EXPECT_EQ(p->GetFormat(), codes[i]);
    EXPECT_EQ(AudioFormat::GetCanonicalFormat(p->GetFormat()), AudioFormat::LinearPCM);
    EXPECT_EQ(p->GetBitsPerSample(), 8);
    EXPECT_EQ(p->GetBytesPerFrame(), p->GetChannels());
    for (uint32_t out : {FourCC("fl32"), codes[i]}) {
      RObject<CAssetAudioDecompressor> reader(asset->CreateDecompressedAudioReader(i, out, 0));
      ASSERT_TRUE(reader);
      RObject<CAudioProperties> decoded(reader->GetProperties());
      EXPECT_EQ(decoded->GetBitsPerSample(), AudioFormat::GetPCMBits(out));
      ASSERT_EQ(reader->Begin(), kOK);
      RObject<CAudioSample> sample;
      ASSERT_EQ(reader->ReadSample(*&sample), kOK);
      EXPECT_GT(sample->GetPackets(), 0);
    }
  }
}

}  // namespace

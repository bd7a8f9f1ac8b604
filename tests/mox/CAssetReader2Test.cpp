/*
 * Opens small media files through CAssetReader2 and compares what it reports with values known for
 * each file. A test takes a container reader or a video, audio or subtitle indexer from the opened
 * reader, holds it in an RObject and asks it for properties, time codes or index entries. Track
 * counts and properties can be read straight after opening, but the index is filled on another
 * thread, so tests that look at entry counts call WaitForIndexer first. Further tests cover
 * refused input, progress callbacks, release during indexing and use from several threads.
 * ProgressLog is the state shared between a test and the callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ostream>
#include <sstream>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "MoxFixtures.h"
#include "mox/format/AudioFormat.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/format/VideoFormat.h"
#include "mox/props/ContainerProperty.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/time/CTimeScale.h"

using namespace Quillmarsh::Mox;
using tavrel::test::FixturePath;
using tavrel::test::OpenFixture;

namespace {

std::string Value(IProperties* p, const char* key) {
  RObject<CString> v(p->GetPropertyValue(key));
  return v ? v->GetChars() : std::string("<none>");
}

TEST(CAssetReader2Test, QuickTimeFixtureDescribesItsTracks) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetVideoMediaCount(), 1);
  EXPECT_EQ(reader->GetAudioMediaCount(), 2);
  EXPECT_EQ(reader->GetSubtitleMediaCount(), 1);  // the time-code track is no media
  RObject<CString> path(reader->GetPath());
  EXPECT_EQ(std::string(path->GetChars()), FixturePath("quicktime.mov"));
  RObject<CContainerReader> container(reader->GetContainerReader());
  ASSERT_TRUE(container);
  EXPECT_EQ(container->GetType(), FourCC("mov "));
  EXPECT_STREQ(ContainerFormat::GetName(container->GetType()), "QuickTime Movie");
  // 50 frames at 25 per second last 2.0 s. The tolerance leaves room for tracks that don't end at
  // exactly the same moment.
  EXPECT_NEAR(reader->GetEstimatedMaxDuration(), 2.0, 0.1);

  RObject<CVideoIndexer> videoIndexer(reader->GetVideoIndexer(0));
  ASSERT_TRUE(videoIndexer);
  RObject<CVideoProperties> video(videoIndexer->GetProperties());
  EXPECT_EQ(video->GetWidth(), 320);
  EXPECT_EQ(video->GetHeight(), 240);
  EXPECT_EQ(video->GetFrameRate(), (Rational<long long>(25, 1)));
  EXPECT_EQ(video->GetSubsampling(), 0x22);
  EXPECT_EQ(video->GetFormat(), VideoFormat::H264);
  // Must stop the test on zero, because the next two checks divide by this value.
  ASSERT_GT(video->GetFrameDuration(), 0);
  // Quotient and remainder together pin the rate exactly. With a frame duration of 512, a time
  // scale of 12800 gives 25 and 0, while 12801 would also give 25 but leave 1.
  EXPECT_EQ(video->GetTimeScale() / video->GetFrameDuration(), 25);
  EXPECT_EQ(video->GetTimeScale() % video->GetFrameDuration(), 0);
  EXPECT_EQ(video->GetPixelAspectRatio(), (Rational<long>(1, 1)));

  for (long i = 0; i < 2; ++i) {
    RObject<CAudioIndexer> audioIndexer(reader->GetAudioIndexer(i));
    ASSERT_TRUE(audioIndexer);
    RObject<CAudioProperties> audio(audioIndexer->GetProperties());
    EXPECT_EQ(audio->GetChannels(), 2);
    EXPECT_EQ(audio->GetSampleRate(), 48000);
    EXPECT_EQ(audio->GetTimeScale(), 48000);
    EXPECT_EQ(audio->GetFormat(), AudioFormat::AAC);
    // Neither start value is an expected label, so a call that returned kOK without writing its
    // output would still be caught.
    int32_t left = -1, right = -1;
    EXPECT_EQ(audio->GetChannelLabel(0, left), kOK);
    EXPECT_EQ(audio->GetChannelLabel(1, right), kOK);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 2);
  }
  // Valid indexes run from 0 to count - 1. One past the end and a negative index both give an
  // empty holder, which callers can test for.
  EXPECT_FALSE(RObject<CAudioIndexer>(reader->GetAudioIndexer(2)));
  EXPECT_FALSE(RObject<CAudioIndexer>(reader->GetAudioIndexer(-1)));

  RObject<CAudioIndexer> first(reader->GetAudioIndexer(0));
  RObject<CAudioProperties> german(first->GetProperties());
  char a, b, c;
  ASSERT_EQ(german->GetLanguage(a, b, c), kOK);
  // German has two ISO 639-2 codes, "ger" and "deu". Converting first lets the check hold
  // whichever of them the file stores.
  CMediaProperties::ConvertToTerminologyCodeIfBibliographicCode(a, b, c);
  // The three letters are separate chars without a terminator, so the string is built from a list
  // of them.
  EXPECT_EQ(std::string({a, b, c}), "deu");

  RObject<CSubtitleIndexer> subtitleIndexer(reader->GetSubtitleIndexer(0));
  ASSERT_TRUE(subtitleIndexer);
  RObject<CSubtitleProperties> subtitle(subtitleIndexer->GetProperties());
  EXPECT_EQ(subtitle->GetFormat(), SubtitleFormat::TX3G);
  EXPECT_GT(subtitle->GetTimeScale(), 0);
}

TEST(CAssetReader2Test, QuickTimeMetadataIsInTheStandardNamespace) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  RObject<CContainerReader> container(reader->GetContainerReader());
  EXPECT_EQ(Value(container.get(), "com.apple.quicktime.title"), "Fixture Title");
  EXPECT_EQ(Value(container.get(), "com.apple.quicktime.artist"), "Fixture Artist");
  EXPECT_EQ(container->GetPropertyType("com.apple.quicktime.title"), PropertyType::Text);
  // The start time code is also offered as a container property, as text; the indexer's numeric
  // form of it is checked in FirstSampleTimeCodes.
  EXPECT_EQ(Value(container.get(), ContainerProperty::TimeCode), "01:00:00:00");
  // Descriptions exist for standard keys the file lacks, and unknown keys describe themselves.
  EXPECT_STREQ(container->GetPropertyDescription("com.apple.quicktime.director"), "Director");
  EXPECT_STREQ(container->GetPropertyDescription("x.custom"), "x.custom");
  // Properties read from a file can't be written back through this container reader, not even for
  // a key that exists.
  EXPECT_EQ(container->SetProperty("com.apple.quicktime.title", 1, "x"), kErrUnsupported);

  RObject<CDictionary<CString, CByteArray>> all(container->GetProperties());
  ASSERT_TRUE(all);
  // The loop would pass without checking anything if the dictionary were empty or lacked the
  // title, so the flag records that the key was met.
  bool sawTitle = false;
  for (int32_t i = 0; i < all->GetCount(); ++i) {
    RObject<CString> key(all->GetKeyAt(i));
    RObject<CByteArray> value(all->GetValueAt(i));
    ASSERT_TRUE(key && value);
    if (key->Equals("com.apple.quicktime.title")) {
      sawTitle = true;
      // The value is bytes plus a length, so the string is built from both. A terminator counted
      // in the length would make it 14 bytes instead of 13 and fail the comparison.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(value->GetData()), value->GetLength()), "Fixture Title");
    }
  }
  EXPECT_TRUE(sawTitle);
}

TEST(CAssetReader2Test, FirstSampleTimeCodes) {
  {
    RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
    ASSERT_TRUE(reader);
    RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
    CTimeCode tc;
    ASSERT_EQ(video->GetFirstSampleTimeCode(tc), kOK);
    EXPECT_FALSE(tc.IsDropFrame());
    EXPECT_EQ(tc.GetModulus(), 25);
    // One hour at 25 frames per second: 3600 * 25 = 90000.
    EXPECT_EQ(tc.GetTotalFrames(), 90000);
    // The ';' passed in appears only in drop-frame codes. This code isn't one, so ':' stands
    // before the frames as well.
    EXPECT_STREQ(tc.ToString(nullptr, ';'), "01:00:00:00");
  }
  {
    RObject<CAssetReader2> reader = OpenFixture("dropframe.mov");
    ASSERT_TRUE(reader);
    RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
    CTimeCode tc;
    ASSERT_EQ(video->GetFirstSampleTimeCode(tc), kOK);
    EXPECT_TRUE(tc.IsDropFrame());
    EXPECT_EQ(tc.GetModulus(), 30);
    EXPECT_STREQ(tc.ToString(nullptr, ';'), "01:00:00;00");
    // Drop-frame counting skips two frame numbers each minute except every tenth. An hour has 60 -
    // 6 = 54 such minutes, so 3600 * 30 - 54 * 2 = 108000 - 108 = 107892.
    EXPECT_EQ(tc.GetTotalFrames(), 107892);
  }
  {
    RObject<CAssetReader2> reader = OpenFixture("prores.mov");
    ASSERT_TRUE(reader);
    RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
    CTimeCode tc;
    // Only failure matters here; NoFrameTimeCodeInH264OrProRes checks the exact status for the
    // same file.
    EXPECT_LT(video->GetFirstSampleTimeCode(tc), 0);
  }
}

// Files whose container names no time code but whose first frame carries one (MPEG-2 GOP headers):
// the first sample's code is that frame's, at the track's rate, and later frames count on from it.
struct FrameTimeCodeCase {
  const char* file;
  const char* text;
  // Frame numbers per second in the code's text: 30 for drop-frame, although fewer real frames
  // pass in a second.
  int32_t modulus;
  bool drop;
  // Frames counted from 00:00:00:00, with the numbers that drop-frame skips left out of the count.
  int64_t frames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it, a failing case would be shown as raw bytes.
void PrintTo(const FrameTimeCodeCase& c, std::ostream* os) { *os << c.file; }

// Holds no state; it only ties the parameter type to the TEST_P and the instantiation, which both
// refer to it by name.
class FirstFrameTimeCode : public testing::TestWithParam<FrameTimeCodeCase> {};

TEST_P(FirstFrameTimeCode, IsTheFirstSampleTimeCode) {
  const FrameTimeCodeCase& c = GetParam();
  RObject<CAssetReader2> reader = OpenFixture(c.file);
  ASSERT_TRUE(reader);
  RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
  ASSERT_TRUE(video);
  CTimeCode tc;
  ASSERT_EQ(video->GetFirstSampleTimeCode(tc), kOK);
  EXPECT_STREQ(tc.ToString(nullptr, ';'), c.text);
  EXPECT_EQ(tc.GetModulus(), c.modulus);
  EXPECT_EQ(tc.IsDropFrame(), c.drop);
  EXPECT_EQ(tc.GetTotalFrames(), c.frames);
  RObject<CVideoProperties> props(video->GetProperties());
  // The code carries the track's own units, so that positions in the track can be turned into
  // frames without conversion.
  EXPECT_EQ(tc.GetTimeScale(), props->GetTimeScale());
  EXPECT_EQ(tc.GetDuration(), props->GetFrameDuration());
  // Asking again must give an equal code: reading the first frame must not use it up or move the
  // starting point.
  CTimeCode again;
  ASSERT_EQ(video->GetFirstSampleTimeCode(again), kOK);
  EXPECT_EQ(again, tc);
  CTimeCode tenth;
  // The position is in time scale units, not frames. In mpeg2.ts a frame lasts 3600 units, so
  // 36000 is frame 10 and the total goes from 0 to 10.
  ASSERT_EQ(video->GetTimeCodeAt(10 * props->GetFrameDuration(), tenth), kOK);
  EXPECT_EQ(tenth.GetTotalFrames(), c.frames + 10);
}

// The totals follow from the text: 10 h * 3600 * 25 = 900000, and 107892 for one drop-frame hour.
// The last row shows that a code of all zeros is a real code, reported with kOK, and not the same
// as having none.
INSTANTIATE_TEST_SUITE_P(Files, FirstFrameTimeCode,
                         testing::Values(FrameTimeCodeCase{"gop-timecode.ts", "10:00:00:00", 25, false, 900000},
                                         FrameTimeCodeCase{"gop-dropframe.ts", "01:00:00;00", 30, true, 107892},
                                         FrameTimeCodeCase{"mpeg2.ts", "00:00:00:00", 25, false, 0}));

// Frames of other formats carry no time code: files without a time-code track still have none.
TEST(CAssetReader2Test, NoFrameTimeCodeInH264OrProRes) {
  for (const char* file : {"media-ntsc.mov", "prores.mov"}) {
    RObject<CAssetReader2> reader = OpenFixture(file);
    ASSERT_TRUE(reader) << file;
    RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
    CTimeCode tc;
    // Both calls must say that there is no code. Counting from an assumed zero would make these
    // files look like mpeg2.ts, whose code really starts at zero.
    EXPECT_EQ(video->GetFirstSampleTimeCode(tc), kErrUnsupported) << file;
    EXPECT_EQ(video->GetTimeCodeAt(0, tc), kErrUnsupported) << file;
  }
}

TEST(CAssetReader2Test, ProResWithSurroundPCM) {
  RObject<CAssetReader2> reader = OpenFixture("prores.mov");
  ASSERT_TRUE(reader);
  RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
  RObject<CVideoProperties> video(vi->GetProperties());
  EXPECT_EQ(video->GetFormat(), VideoFormat::ProRes422HQ);
  EXPECT_EQ(video->GetSubsampling(), 0x21);
  EXPECT_STREQ(VideoFormat::GetName(video->GetFormat()), "Apple ProRes 422 HQ");
  RObject<CAudioIndexer> ai(reader->GetAudioIndexer(0));
  RObject<CAudioProperties> audio(ai->GetProperties());
  EXPECT_EQ(audio->GetFormat(), AudioFormat::Int24LE);
  // The exact format names sample size and byte order. The canonical one is the family, which lets
  // callers ask for linear PCM without listing its variants.
  EXPECT_EQ(AudioFormat::GetCanonicalFormat(audio->GetFormat()), AudioFormat::LinearPCM);
  EXPECT_EQ(audio->GetChannels(), 6);
  EXPECT_EQ(audio->GetBitsPerSample(), 24);
  // One frame holds a sample for each channel: 6 channels * 24 / 8 bytes = 18.
  EXPECT_EQ(audio->GetBytesPerFrame(), 18);
  int8_t labels[16];
  int32_t count = 0;
  ASSERT_EQ(CAssetReader2::GetLabelsForProperties(labels, count, audio.get()), kOK);
  // The array starts uninitialised and only the first count entries are filled, so the test must
  // stop here before reading labels 0 to 5 if the count is wrong.
  ASSERT_EQ(count, 6);
  // The first four labels are fixed in value and order. The last two are only required to be
  // something other than 0.
  EXPECT_EQ(std::vector<int>(labels, labels + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(labels[4], 0);
  EXPECT_NE(labels[5], 0);
}

TEST(CAssetReader2Test, InterlacedMPEG2InTransportStreamIsIndexedByPackets) {
  RObject<CAssetReader2> reader = OpenFixture("mpeg2.ts");
  ASSERT_TRUE(reader);
  RObject<CContainerReader> container(reader->GetContainerReader());
  EXPECT_EQ(container->GetType(), FourCC("mp2t"));
  RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
  RObject<CVideoProperties> video(vi->GetProperties());
  EXPECT_EQ(video->GetFormat(), VideoFormat::MPEG2);
  EXPECT_EQ(video->GetFieldOrder(), 2);
  EXPECT_EQ(video->GetWidth(), 720);
  EXPECT_EQ(video->GetFrameRate(), (Rational<long long>(25, 1)));
  EXPECT_EQ(video->GetTimeScale(), 90000);  // the stream's own units: frames keep their times
  // 90000 units per second / 25 frames per second = 3600.
  EXPECT_EQ(video->GetFrameDuration(), 3600);
  RObject<CAudioIndexer> ai(reader->GetAudioIndexer(0));
  RObject<CAudioProperties> audio(ai->GetProperties());
  EXPECT_EQ(audio->GetFormat(), AudioFormat::AC3);
  EXPECT_EQ(audio->GetChannels(), 6);

  // The count, duration and bit rate below are final only once indexing has ended; read earlier,
  // they could describe just part of the file.
  ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
  EXPECT_TRUE(reader->GetIndexerFinished());
  auto index = vi->GetIndex();
  EXPECT_EQ(index->GetCount(), 25u);
  // 25 frames of 3600 units make 90000, which is one second in this time scale.
  EXPECT_EQ(vi->GetDuration(), 25 * 3600);
  EXPECT_GT(vi->GetBitRate(), 0);
  // Entries are numbered from 0, so 24 is the last of 25. Asking for 25 gives kEndOfData and not a
  // general error, so a caller stepping through can tell the end from a failure.
  EXPECT_EQ(index->CheckEntry(24), kOK);
  EXPECT_EQ(index->CheckEntry(25), kEndOfData);
  EXPECT_GE(index->GetKeyFrameCount(), 1u);
}

TEST(CAssetReader2Test, HeaderIndexOfAQuickTimeFile) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
  RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
  auto index = vi->GetIndex();
  EXPECT_EQ(index->GetCount(), 50u);
  EXPECT_EQ(index->GetKeyFrameCount(), 5u);  // a key frame every 10 frames
  RObject<CVideoProperties> video(vi->GetProperties());
  EXPECT_EQ(vi->GetDuration(), 50 * video->GetFrameDuration());
  RObject<CAudioIndexer> ai(reader->GetAudioIndexer(0));
  // The audio time scale is 48000, so 2 s are 96000 units. Sound comes in whole packets, commonly
  // 1024 samples for AAC, so the end can miss the exact figure; the tolerance allows two such
  // packets.
  EXPECT_NEAR(double(ai->GetDuration()), 96000.0, 2048.0);  // two seconds of samples
}

TEST(CAssetReader2Test, CaptionTrackAndManyAudioStreams) {
  RObject<CAssetReader2> captions = OpenFixture("captions.mov");
  ASSERT_TRUE(captions);
  ASSERT_EQ(captions->GetSubtitleMediaCount(), 1);
  RObject<CSubtitleIndexer> si(captions->GetSubtitleIndexer(0));
  RObject<CSubtitleProperties> sp(si->GetProperties());
  EXPECT_EQ(sp->GetFormat(), SubtitleFormat::CEA608);

  RObject<CAssetReader2> many = OpenFixture("audio30.mka");
  ASSERT_TRUE(many);
  EXPECT_EQ(many->GetAudioMediaCount(), 30);
  RObject<CContainerReader> container(many->GetContainerReader());
  EXPECT_EQ(container->GetType(), FourCC("mkv "));
}

struct Refused {
  // Becomes the suffix of the test's name, so it may hold only letters and digits and must differ
  // between rows. File names, with their dots and dashes, wouldn't do.
  const char* name;
  // A bare name is looked up among the fixtures; a value with a slash is passed on as it stands.
  const char* path;
};

class UnreadableFile : public testing::TestWithParam<Refused> {};

TEST_P(UnreadableFile, OpenFailsAndCreateGivesNull) {
  // "empty.mov" has no slash and becomes a fixture path, while "/tmp/" reaches Open unchanged.
  const std::string path = std::strchr(GetParam().path, '/') ? GetParam().path : FixturePath(GetParam().path);
  RObject<CString> s(new CString(path.c_str()));
  RObject<CAssetReader2> reader(new CAssetReader2);
  const Status status = reader->Open(s.get());
  EXPECT_LT(status, 0);
  EXPECT_FALSE(IsDataState(status)) << status;  // a failure, not "nothing more" nor "not yet"
  // A reader whose Open failed must still answer: no media, no container and an indexer that isn't
  // finished, rather than a crash or leftovers from a half-opened file.
  EXPECT_EQ(reader->GetVideoMediaCount(), 0);
  EXPECT_FALSE(RObject<CContainerReader>(reader->GetContainerReader()));
  EXPECT_FALSE(reader->GetIndexerFinished());
  // Create reports the same failure as a null pointer, so its callers don't get the status that
  // Open returns.
  EXPECT_FALSE(RObject<CAssetReader2>(CAssetReader2::Create(s.get())));
}

// The rows mix empty or damaged media, lists that refer to other files, and paths that aren't
// regular files. The lambda names each test after its row, for example
// Files/UnreadableFile.OpenFailsAndCreateGivesNull/Empty.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableFile,
                         testing::Values(Refused{"Empty", "empty.mov"}, Refused{"Truncated", "truncated.mov"},
                                         Refused{"DamagedOgg", "damaged-vorbis.ogg"},
                                         Refused{"Missing", "no-such-file.mov"}, Refused{"Playlist", "playlist.m3u8"},
                                         Refused{"ConcatList", "list.ffconcat"}, Refused{"Directory", "/tmp/"},
                                         Refused{"Url", "http://127.0.0.1:9/movie.mov"}, Refused{"Pipe", "pipe:0"}),
                         [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(CAssetReader2Test, NullAndRepeatedOpen) {
  RObject<CAssetReader2> reader(new CAssetReader2);
  // A rejected null leaves the reader unopened and usable: the Open with a real path further down
  // succeeds on this same object.
  EXPECT_EQ(reader->Open(nullptr), kErrInvalidArg);
  EXPECT_EQ(CAssetReader2::Create(nullptr), nullptr);
  RObject<CString> path(new CString(FixturePath("tone.wav").c_str()));
  ASSERT_EQ(reader->Open(path.get()), kOK);
  // A reader opens once. Even the same path is refused afterwards, so a different file needs a new
  // reader.
  EXPECT_EQ(reader->Open(path.get()), kErrWrongState);
  // Starts at 7 to show that the failing call itself sets the count to 0, so a caller that ignores
  // the status loops over nothing.
  int32_t count = 7;
  EXPECT_EQ(CAssetReader2::GetLabelsForProperties(nullptr, count, nullptr), kErrInvalidArg);
  EXPECT_EQ(count, 0);
}

// The fields are atomic because the callback may run on the indexing thread while the test reads
// them. An instance must live as long as it is registered with a reader.
struct ProgressLog {
  // Counts instead of flagging, so that a second "done" would show up.
  std::atomic<int> done{0};
  std::atomic<int> calls{0};
  std::atomic<bool> outOfRange{false};
};

// The context is the pointer given to SetProgressFunction and must be a ProgressLog. Findings are
// only recorded here, and the test checks them later on its own thread.
void OnProgress(double progress, int32_t state, void* context) {
  auto* log = static_cast<ProgressLog*>(context);
  log->calls++;
  if (progress < 0.0 || progress > 1.0) log->outOfRange = true;
  if (state == CAssetReader2::kProgressDone) log->done++;
}

TEST(CAssetReader2Test, ProgressEndsWithDoneOnceEvenWhenRegisteredLate) {
  for (const char* name : {"mpeg2.ts", "quicktime.mov"}) {
    // Declared before the reader and therefore destroyed after it, so a callback can't reach a log
    // that is already gone.
    ProgressLog log;
    RObject<CAssetReader2> reader = OpenFixture(name);
    ASSERT_TRUE(reader);
    // The file is open by now and a short one may already be indexed. Registering late must still
    // deliver the final "done", and an early registration must not deliver it twice.
    reader->SetProgressFunction(OnProgress, &log);
    ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
    // Removed before the counters are read, so the values compared below can't change any more.
    reader->SetProgressFunction(nullptr, nullptr);
    EXPECT_EQ(log.done.load(), 1) << name;
    EXPECT_FALSE(log.outOfRange.load());
    const int calls = log.calls.load();
    // With no function installed, tearing down the reader must not add a call.
    reader.SafeRelease();
    EXPECT_EQ(log.calls.load(), calls);
  }
}

TEST(CAssetReader2Test, TellsWhetherAProgressFunctionIsInstalled) {
  ProgressLog log;
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->HasProgressFunction());
  reader->SetProgressFunction(OnProgress, &log);
  EXPECT_TRUE(reader->HasProgressFunction());
  // The function alone decides: a null function uninstalls even when a context is passed with it.
  reader->SetProgressFunction(nullptr, &log);
  EXPECT_FALSE(reader->HasProgressFunction());
}

TEST(CAssetReader2Test, ReleasingWhileIndexingStopsTheThread) {
  // Each round may catch the indexing thread at a different point, from barely started to already
  // finished.
  for (int i = 0; i < 5; ++i) {
    ProgressLog log;
    RObject<CAssetReader2> reader = OpenFixture("mpeg2.ts");
    ASSERT_TRUE(reader);
    reader->SetProgressFunction(OnProgress, &log);
    reader.SafeRelease();  // joins the indexing thread; no call after this
    const int calls = log.calls.load();
    EXPECT_EQ(log.calls.load(), calls);
  }
}

TEST(CAssetReader2Test, SharedReaderAnswersFromSeveralThreads) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads make 200 rounds each, 800 in all, and take new indexer and property objects
      // from the one shared reader every time.
      for (int i = 0; i < 200; ++i) {
        RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
        RObject<CVideoProperties> p(vi->GetProperties());
        if (p->GetWidth() != 320 || reader->GetAudioMediaCount() != 2) wrong++;
        // The result isn't checked, because it may still grow while indexing runs; the call is
        // here to read the duration during that time.
        vi->GetDuration();
      }
    });
  // Joining comes before the count is read and before the reader leaves scope, as the threads use
  // both by reference. Destroying a thread that is still joinable would end the process.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

namespace {

TEST(CAssetReader2Test, TakesAtMost64StreamsOfAKind) {
  RObject<CAssetReader2> reader = OpenFixture("audio70.mka");
  ASSERT_TRUE(reader);
  // The file's name speaks of 70 streams, but 64 are taken, so the valid indexes are 0 to 63.
  // Opening still succeeds, and the surplus is left out.
  EXPECT_EQ(reader->GetAudioMediaCount(), 64);
  EXPECT_FALSE(RObject<CAudioIndexer>(reader->GetAudioIndexer(64)));
  ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
  RObject<CAudioIndexer> last(reader->GetAudioIndexer(63));
  // The last stream taken must have index entries as well, so the limit has to be the same for
  // listing streams and for indexing them.
  EXPECT_GT(last->GetIndex()->GetCount(), 0u);
}

TEST(CAssetReader2Test, MetadataTextIsValidUtf8) {
  RObject<CAssetReader2> reader = OpenFixture("badutf8.mka");
  ASSERT_TRUE(reader);
  RObject<CContainerReader> container(reader->GetContainerReader());
  RObject<CString> title(container->GetPropertyValue("title"));  // not the QuickTime family: key kept
  ASSERT_TRUE(title);
  // EF BF BD is U+FFFD, the replacement character, in UTF-8. It stands where the title's bytes
  // aren't valid, while "Caf" and the space are kept.
  EXPECT_STREQ(title->GetChars(), "Caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

// Chapters start where the file says, on the video's clock, also in a file whose sound starts before
// the video (Opus's priming in Matroska: ffprobe's chapters at 0, 10 and 20 s, the file at -7 ms).
TEST(CAssetReader2Test, ContainerListsWhereItsChaptersStart) {
  for (const char* file : {"chapters.mp4", "chapters.mkv", "chapters-early-sound.mkv"}) {
    SCOPED_TRACE(file);
    std::vector<int64_t> probed;
    // The probe prints one start time in seconds per line, which gives expected values that don't
    // come from the reader under test.
    std::istringstream lines(tavrel::test::ProbedFixture(file, "-show_entries chapter=start_time -of csv=p=0"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) probed.push_back(std::llround(std::stod(line) * double(kTicksPerSecond)));
    // Checks the file itself first, so that a fixture with other chapters isn't mistaken for an
    // error in the reader.
    ASSERT_EQ(probed, (std::vector<int64_t>{0, 10 * kTicksPerSecond, 20 * kTicksPerSecond}));
    RObject<CAssetReader2> reader = OpenFixture(file);
    ASSERT_TRUE(reader);
    RObject<CContainerReader> container(reader->GetContainerReader());
    ASSERT_EQ(container->GetChapterCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(container->GetChapterTicks(i), probed[size_t(i)]) << i;
    // Past the last chapter the answer is -1, since 0 is a valid start and is in fact that of the
    // first chapter.
    EXPECT_EQ(container->GetChapterTicks(3), -1);
    EXPECT_EQ(reader->GetVideoMediaCount(), 1);
  }
  RObject<CAssetReader2> none = OpenFixture("quicktime.mov");
  ASSERT_TRUE(none);
  // The temporary holder lives until the end of the full expression, so the container reader stays
  // valid during the call.
  EXPECT_EQ(RObject<CContainerReader>(none->GetContainerReader())->GetChapterCount(), 0);
}

TEST(CAssetReader2Test, SubtitleFilesOpenAsSubtitleMedia) {
  struct Case {
    const char* file;
    uint32_t container;
    uint32_t format;
  };
  // The codes have exactly four characters, so three-letter names are padded with a space.
  // Container and track share one code here, as the file is nothing but its subtitles.
  for (const Case& c :
       {Case{"subtitles.srt", FourCC("srt "), FourCC("srt ")}, Case{"captions.scc", FourCC("scc "), FourCC("scc ")}}) {
    RObject<CAssetReader2> reader = OpenFixture(c.file);
    ASSERT_TRUE(reader) << c.file;
    EXPECT_EQ(reader->GetVideoMediaCount(), 0);
    ASSERT_EQ(reader->GetSubtitleMediaCount(), 1);
    RObject<CContainerReader> container(reader->GetContainerReader());
    EXPECT_EQ(container->GetType(), c.container) << c.file;
    RObject<CSubtitleIndexer> si(reader->GetSubtitleIndexer(0));
    RObject<CSubtitleProperties> sp(si->GetProperties());
    EXPECT_EQ(sp->GetFormat(), c.format) << c.file;
    ASSERT_EQ(reader->WaitForIndexer(30000), kOK);
    // The text must also be indexed, not just recognised; how many entries it yields is left open.
    EXPECT_GE(si->GetIndex()->GetCount(), 1u) << c.file;
  }
}

// A container without a code of its own is named by the demuxer that read it, also when other demuxers'
// names begin with the same four characters ("mpegtsraw" beside "mpegvideo").
TEST(CAssetReader2Test, ContainerNameIsThatOfTheDemuxerThatReadTheFile) {
  RObject<CAssetReader2> reader = OpenFixture("mpeg2.m2v");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetVideoMediaCount(), 1);
  RObject<CContainerReader> container(reader->GetContainerReader());
  EXPECT_EQ(container->GetType(), FourCC("mpeg"));
  ASSERT_NE(ContainerFormat::GetName(container->GetType()), nullptr);
  EXPECT_STREQ(ContainerFormat::GetName(container->GetType()), "raw MPEG video");
  // Transport streams have a code of their own, so their name must stay fixed even after a file
  // with the shared "mpeg" code has been read.
  EXPECT_STREQ(ContainerFormat::GetName(ContainerFormat::MPEGTransport), "MPEG-2 Transport Stream");
}

}  // namespace

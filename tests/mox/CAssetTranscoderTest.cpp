/*
 * Runs exports into QuickTime movies, from fixture files and from synthetic sounds, and checks
 * what is left on disk, mostly by reopening the movie with the library's own reader and, for
 * passed-through pictures, by decoding it with the ffmpeg command. A track is registered twice:
 * its writer goes to the CAssetWriter that owns the movie, and the reader with that same writer
 * goes to the CAssetTranscoder that moves the samples. The writer begins before the transcoder,
 * which reports its states through a callback into Progress, where the test thread waits for the
 * final one; the writer is ended last. Failure and cancel tests check instead that neither the
 * movie nor a temporary remains beside the destination.
 */
#include "mox/writer/CAssetTranscoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "MoxTestMedia.h"
#include "core/util/DTemporaryFile.h"
#include "mox/props/ContainerProperty.h"
#include "mox/writer/ContainerWriterProperty.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/base/MoxLog.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/writer/CAssetVideoCompressor.h"
#include "mox/writer/CAssetWriter.h"
#include "support/SmallTmpfs.h"

using namespace Quillmarsh::Mox;

namespace {

// Whether a write-through temporary of the movie is left beside it.
bool TemporaryLeftBeside(const std::string& path) {
  // With an error code the iterator does not throw on a folder it cannot open but equals the end
  // iterator, so the answer is false. The test that exports into missing-folder depends on this.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), error))
    if (Zell::DTemporaryFile::IsTemporaryName(path, entry.path().filename().string())) return true;
  return false;
}

// Progress reports as they arrive on the transcoder's thread.
struct Progress {
  // Guards states, which the callback fills while the test thread waits and counts.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint32_t> states;
  // Static, because the transcoder takes a plain function and a context pointer; the context must
  // be a Progress that is still alive when reports come in. The state is stored before the
  // wake-up, under the lock, so a waiter that wakes finds it in the list.
  static int Callback(void* ctx, uint32_t state, int64_t) {
    auto* p = static_cast<Progress*>(ctx);
    std::lock_guard<std::mutex> l(p->mutex);
    p->states.push_back(state);
    p->changed.notify_all();
    return 0;
  }
  // True as soon as the state or kFailed is in the list, so a failing export ends the wait at once
  // instead of after 30 seconds. True therefore does not prove that the asked state came: callers
  // look at the writer's End or at Count as well. False means that neither was reported in time.
  bool WaitFor(uint32_t state) {
    std::unique_lock<std::mutex> l(mutex);
    // The predicate searches the whole history and not just the latest report, so a state that
    // came before the wait began, or was already followed by another, still counts.
    return changed.wait_for(l, std::chrono::seconds(30), [&] {
      for (uint32_t s : states)
        if (s == state || s == CAssetTranscoder::kFailed) return true;
      return false;
    });
  }
  // Adds one for each report equal to the state, repeats included, which lets tests require that a
  // final state was reported exactly once.
  int Count(uint32_t state) {
    std::lock_guard<std::mutex> l(mutex);
    int n = 0;
    for (uint32_t s : states) n += s == state;
    return n;
  }
};

// Outputs go where the fixtures are, because the tests reopen them by fixture name. The process id
// keeps test processes that run side by side apart: "Trim.mov" in process 4711 becomes
// "out-4711-Trim.mov" behind the fixture prefix.
std::string OutputPath(const char* name) {
  return MoxTest::Fixture("") + "out-" + std::to_string(::getpid()) + "-" + name;
}

// One export with its destination. Tests add tracks, optionally segments and container properties,
// and then call Run, or Start where they want to cancel the export or watch it fail.
struct Export {
  RObject<CAssetWriter> writer{new CAssetWriter()};
  RObject<CAssetTranscoder> transcoder{new CAssetTranscoder()};
  Progress progress;
  std::string path;

  // A plain character string is a bare name and goes through OutputPath; a std::string is taken as
  // the complete path. The type of the argument alone decides which, so passing a name as
  // std::string would put the movie into the working directory.
  explicit Export(const char* name) : Export(OutputPath(name)) {}
  explicit Export(std::string destination) : path(std::move(destination)) {
    // A movie left by an earlier run would make the later checks for an existing or absent file
    // meaningless. Removing a path that does not exist is no error.
    std::filesystem::remove(path);
    RObject<CString> p(new CString(path.c_str()));
    // Expected to succeed for a destination in a missing folder too; that export is reported as
    // failed only after both ends have begun.
    EXPECT_EQ(writer->Create(FourCC("mov "), p.get()), kOK);
  }
  ~Export() { std::filesystem::remove(path); }

  // Decodes the first video track and encodes it again as ProRes. The ASSERT macros here and in
  // the other helpers return from the helper only, so the calling test goes on after a failure.
  void AddVideo(CAssetReader2* asset, uint32_t flavour) {
    RObject<CAssetVideoDecompressor> r(asset->CreateDecompressedVideoReader(0));
    ASSERT_TRUE(r);
    RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
    RObject<CVideoProperties> props(indexer->GetProperties());
    // The writer's properties are a copy of the source's with just the format replaced, so size
    // and time scale carry over to the movie.
    RObject<CVideoProperties> out(new CVideoProperties(props.get()));
    out->SetFormat(flavour);
    RObject<CAssetVideoCompressor> w(new CAssetVideoCompressor(out.get(), CAssetVideoCompressor::kProRes));
    ASSERT_EQ(writer->AddVideoWriter(w.get()), kOK);
    // The transcoder must get the same writer object that the movie got one line earlier. A writer
    // that belongs to another CAssetWriter is accepted here, but Begin then answers
    // kErrInvalidArg.
    ASSERT_EQ(transcoder->AddVideo(r.get(), w.get()), kOK);
    // A new transcoder has the time scale 0, so the first video track sets it and later ones leave
    // it alone. Segments are counted in this scale, which is why tests read it back before
    // AddSegment.
    if (transcoder->GetTimeScale() == 0) transcoder->SetTimeScale(props->GetTimeScale());
  }
  // Pass-through of every track of a source: compressed readers with writers over the tracks' own
  // properties, as an export in pass mode builds them.
  void AddPassThrough(CAssetReader2* asset) {
    for (long v = 0; v < asset->GetVideoMediaCount(); ++v) {
      RObject<CAssetVideoIndexer> r(asset->CreateCompressedVideoReader(v));
      ASSERT_TRUE(r);
      // Taken from the compressed reader, so the writer's format is the code of the data that will
      // be copied unchanged.
      RObject<CVideoProperties> props(r->GetProperties());
      RObject<CAssetVideoWriter> w(new CAssetVideoWriter(props.get()));
      ASSERT_EQ(writer->AddVideoWriter(w.get()), kOK);
      ASSERT_EQ(transcoder->AddVideo(r.get(), w.get()), kOK);
      if (transcoder->GetTimeScale() == 0) transcoder->SetTimeScale(props->GetTimeScale());
    }
    // Sound does not set the transcoder's time scale; a source without video leaves it at 0, and a
    // test that wants segments must then set it itself.
    for (long a = 0; a < asset->GetAudioMediaCount(); ++a) {
      RObject<CAssetAudioIndexer> r(asset->CreateCompressedAudioReader(a));
      ASSERT_TRUE(r);
      RObject<CAudioProperties> props(r->GetProperties());
      RObject<CAssetAudioWriter> w(new CAssetAudioWriter(props.get()));
      ASSERT_EQ(writer->AddAudioWriter(w.get()), kOK);
      ASSERT_EQ(transcoder->AddAudio(r.get(), w.get()), kOK);
    }
  }
  // The reader may deliver another PCM code than the movie gets: the flavour tests read 'twos' and
  // write, for example, 'in24'. Rate, channels and the rest are copied from the reader's
  // properties.
  void AddAudio(CAssetAudioReader* r, uint32_t code) {
    RObject<CAudioProperties> in(r->GetProperties());
    RObject<CAudioProperties> out(new CAudioProperties(in.get()));
    out->SetFormat(code);
    RObject<CAssetAudioWriter> w(new CAssetAudioWriter(out.get()));
    ASSERT_EQ(writer->AddAudioWriter(w.get()), kOK);
    ASSERT_EQ(transcoder->AddAudio(r, w.get()), kOK);
  }
  // Begins the writer and the transcoder, with progress reports collected; false when either refuses.
  bool Start() {
    // Set before Begin, since the transcoder reports from its own thread and the first reports, or
    // an immediate failure, would otherwise be missed.
    transcoder->SetProgressCallback(&Progress::Callback, &progress);
    const Status w = writer->Begin();
    EXPECT_EQ(w, kOK);
    const Status t = transcoder->Begin();
    EXPECT_EQ(t, kOK);
    return w == kOK && t == kOK;
  }
  // Runs the export to its end and returns the writer's verdict. Start's answer can be ignored
  // because a refusal is already recorded as a test failure there and the transcoder reports
  // kFailed, which ends the wait. WaitFor is also true for kFailed, so callers must check the
  // returned status.
  Status Run() {
    Start();
    EXPECT_TRUE(progress.WaitFor(CAssetTranscoder::kDone));
    return writer->End();
  }
  // After the transcoder failed: both ends report it and neither the movie nor its partial file is left.
  void ExpectFailedWithoutFile() {
    // The transcoder, which feeds the writer, is ended first. After a failure its End answers
    // kErrFailed, unlike after a cancel, where the same call on a running export answers kOK.
    EXPECT_EQ(transcoder->End(), kErrFailed);
    EXPECT_LT(writer->End(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(TemporaryLeftBeside(path));
  }
};

// Takes a name relative to the fixture folder and waits for the indexer, because the tests read
// track counts, durations and properties from the index. A file that could not be opened comes
// back as an empty reference.
RObject<CAssetReader2> Indexed(const char* fixture) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(fixture);
  if (asset) asset->WaitForIndexer(20000);
  return asset;
}

// Exports the reader's sound alone, written with these properties, and opens the movie: the
// properties of its audio track, or none with a failure added.
RObject<CAudioProperties> ExportedAudio(Export& e, CAssetAudioReader* audio, CAudioProperties* out,
                                        RObject<CAssetReader2>& movie) {
  // Built directly from the caller's properties, unlike in Export::AddAudio, so labels or a
  // language set by the test reach the movie.
  RObject<CAssetAudioWriter> w(new CAssetAudioWriter(out));
  EXPECT_EQ(e.writer->AddAudioWriter(w.get()), kOK);
  EXPECT_EQ(e.transcoder->AddAudio(audio, w.get()), kOK);
  if (e.Run() != kOK) {
    ADD_FAILURE() << "the export of " << e.path << " failed";
    return {};
  }
  // Indexed puts the fixture folder in front of its argument, so that prefix is skipped here:
  // "<folder>out-4711-German.mov" is passed as "out-4711-German.mov". The other tests reopen their
  // movies in the same way, which works only for paths made by OutputPath.
  movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  // A movie that did not open gives a null indexer as well, so both problems end in the one
  // failure below. The asset itself is handed back through the reference parameter, for callers
  // that go on to decode it.
  RObject<CAudioIndexer> indexer(movie ? movie->GetAudioIndexer(0) : nullptr);
  if (!indexer) {
    ADD_FAILURE() << "no audio track in " << e.path;
    return {};
  }
  return RObject<CAudioProperties>(indexer->GetProperties());
}

// The name is the output file's name and, cut at the dot, the name of the test case. The flavour
// is the movie's ProRes code, audio its PCM code.
struct FlavourCase {
  const char* name;
  uint32_t flavour;
  uint32_t audio;
};

class TranscodeFlavour : public ::testing::TestWithParam<FlavourCase> {};

// Decodes the H.264 fixture, encodes it in the case's flavour with sound in the case's PCM code,
// and checks that the reopened movie names both codes and keeps its size, channels and length.
TEST_P(TranscodeFlavour, WritesTheAskedProResFlavourAndPcmCode) {
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  ASSERT_TRUE(source);
  Export e(GetParam().name);
  e.AddVideo(source.get(), GetParam().flavour);
  RObject<CAssetAudioDecompressor> audio(source->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  ASSERT_TRUE(audio);
  e.AddAudio(audio.get(), GetParam().audio);
  ASSERT_EQ(e.Run(), kOK);
  // Done must come exactly once and as the last report; the wait in Run would have ended on a
  // failure too.
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kDone), 1);
  EXPECT_EQ(e.progress.states.back(), CAssetTranscoder::kDone);
  EXPECT_EQ(e.transcoder->GetState(), CAssetTranscoder::kDone);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->GetVideoMediaCount(), 1);
  EXPECT_EQ(movie->GetAudioMediaCount(), 1);
  RObject<CVideoIndexer> vi(movie->GetVideoIndexer(0));
  RObject<CVideoProperties> vp(vi->GetProperties());
  EXPECT_EQ(vp->GetFormat(), GetParam().flavour);
  EXPECT_EQ(vp->GetWidth(), 320);
  RObject<CAudioIndexer> ai(movie->GetAudioIndexer(0));
  RObject<CAudioProperties> ap(ai->GetProperties());
  EXPECT_EQ(ap->GetFormat(), GetParam().audio);
  EXPECT_EQ(ap->GetChannels(), 2);
  // The fixture holds 100 frames at 25 fps.
  EXPECT_NEAR(double(vi->GetDuration()) / double(vp->GetTimeScale()), 4.0, 1.0 / 25);
  // The sound's duration counts sample frames: 4 seconds at 48000 Hz are 192000. One picture, 0.04
  // s, is allowed either way.
  EXPECT_NEAR(double(ai->GetDuration()) / double(ap->GetSampleRate()), 4.0, 1.0 / 25);
  EXPECT_FALSE(TemporaryLeftBeside(e.path));
}

INSTANTIATE_TEST_SUITE_P(Flavours, TranscodeFlavour,
                         ::testing::Values(FlavourCase{"ProRes422HQ.mov", FourCC("apch"), FourCC("twos")},
                                           FlavourCase{"ProRes4444.mov", FourCC("ap4h"), FourCC("sowt")},
                                           FlavourCase{"Pcm24.mov", FourCC("apcn"), FourCC("in24")},
                                           FlavourCase{"Pcm8Unsigned.mov", FourCC("apco"), FourCC("raw ")},
                                           FlavourCase{"Pcm8Signed.mov", FourCC("apco"), FourCC("int8")}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name, so the extension is cut off: "Pcm24.mov" becomes "Pcm24".
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

TEST(CAssetTranscoder, ATrimSegmentAndTheStartTimeCodeSurvive) {
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  ASSERT_TRUE(source);
  Export e("Trim.mov");
  e.AddVideo(source.get(), FourCC("apch"));
  const long long scale = e.transcoder->GetTimeScale();
  ASSERT_GT(scale, 0);
  // The second argument is a length and not an end: this takes the source from 1 s to 3 s, and the
  // movie is checked to last 2 s.
  ASSERT_EQ(e.transcoder->AddSegment(scale, 2 * scale), kOK);
  RObject<CContainerWriter> container(e.writer->GetContainerWriter());
  const char tc[] = "01:00:01:00";
  // The size leaves out the terminating zero, so the property holds just the 11 characters of the
  // time code.
  ASSERT_EQ(container->SetProperty(ContainerProperty::TimeCode, sizeof tc - 1, tc), kOK);
  const int32_t mode = 5;
  ASSERT_EQ(container->SetProperty(ContainerProperty::MovTimeCodeMode, sizeof mode, &mode), kOK);
  ASSERT_EQ(e.Run(), kOK);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CVideoIndexer> vi(movie->GetVideoIndexer(0));
  RObject<CVideoProperties> vp(vi->GetProperties());
  EXPECT_NEAR(double(vi->GetDuration()) / double(vp->GetTimeScale()), 2.0, 1.0 / 25);
  CTimeCode first;
  ASSERT_GE(vi->GetFirstSampleTimeCode(first), 0);
  // At 25 pictures a second 01:00:01:00 is frame 3601 * 25 = 90025. The movie starts at the code
  // that was set: the trim's one-second offset is not added to it, so whoever sets the property
  // must give the code of the first exported frame.
  EXPECT_EQ(first.GetTotalFrames(), (3600 + 1) * 25);
}

// The brands and the writing software of the source (an MP4's, also in a Matroska file's capitals)
// describe another file: the movie has its own, and keeps the source's other tags.
TEST(CAssetTranscoder, AMovieDescribesItselfNotTheFileItWasMadeFrom) {
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  ASSERT_TRUE(source);
  Export e("OwnBrands.mov");
  e.AddVideo(source.get(), FourCC("apch"));
  RObject<CContainerWriter> container(e.writer->GetContainerWriter());
  // Four tags that belong to the source file and one ordinary tag; the checks below expect the
  // first four to be replaced or dropped and the title to stay.
  const std::pair<const char*, const char*> tags[] = {{"major_brand", "isom"},
                                                      {"minor_version", "1"},
                                                      {"COMPATIBLE_BRANDS", "isomiso2avc1mp41"},
                                                      {"encoder", "Field Recorder 2"},
                                                      {"com.apple.quicktime.title", "Kept"}};
  for (const auto& [key, value] : tags) ASSERT_EQ(container->SetProperty(key, std::strlen(value), value), kOK) << key;
  ASSERT_EQ(e.Run(), kOK);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CContainerReader> read(movie->GetContainerReader());
  ASSERT_TRUE(read);
  // Missing and empty properties both come out as an empty string, so the check of the capitalised
  // brands below accepts either.
  const auto value = [&read](const char* key) {
    RObject<CString> text(read->GetPropertyValue(key));
    return std::string(text && text->GetChars() ? text->GetChars() : "");
  };
  // A brand is a four-character code, so the two trailing spaces are part of the value.
  EXPECT_EQ(value("major_brand"), "qt  ");
  EXPECT_EQ(value("compatible_brands"), "qt  ");
  EXPECT_EQ(value("COMPATIBLE_BRANDS"), "");
  // Only the source's value is ruled out here and for the encoder; the movie may carry one of its
  // own or none.
  EXPECT_NE(value("minor_version"), "1");
  EXPECT_NE(value("encoder"), "Field Recorder 2");
  EXPECT_EQ(value("com.apple.quicktime.title"), "Kept");
}

// Seconds of each track of an asset, video first; video as the span its frames cover.
std::vector<double> TrackSeconds(CAssetReader2* asset) {
  std::vector<double> out;
  for (long v = 0; v < asset->GetVideoMediaCount(); ++v) {
    RObject<CAssetVideoIndexer> r(asset->CreateCompressedVideoReader(v));
    RObject<CVideoProperties> p(r->GetProperties());
    r->Begin();
    // Starting from the extremes, the first sample sets both ends. The smallest start and the
    // largest end are kept, because compressed samples need not arrive in the order they are
    // shown.
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (;;) {
      RObject<CVideoSample> s;
      // Any status other than kOK ends the track, so a reading error shows up as a span that is
      // too short.
      if (r->ReadSample(*&s) != kOK) break;
      first = std::min(first, s->GetTime());
      last = std::max(last, s->GetTime() + s->GetDuration());
    }
    // Without samples last is still below first and the length is 0, which also avoids an
    // overflowing subtraction of the two extremes. With times from 50 to 150 at a scale of 25 the
    // result is 4.0.
    out.push_back(last > first ? double(last - first) / double(p->GetTimeScale()) : 0.0);
  }
  for (long a = 0; a < asset->GetAudioMediaCount(); ++a) {
    RObject<CAudioIndexer> i(asset->GetAudioIndexer(a));
    RObject<CAudioProperties> p(i->GetProperties());
    out.push_back(double(i->GetDuration()) / double(p->GetTimeScale()));
  }
  return out;
}

// Same order as TrackSeconds, video before sound, so entry 0 is the first video track whenever
// there is one. The pass-through test relies on this when it replaces that entry.
std::vector<uint32_t> TrackFormats(CAssetReader2* asset) {
  std::vector<uint32_t> out;
  for (long v = 0; v < asset->GetVideoMediaCount(); ++v) {
    RObject<CVideoIndexer> i(asset->GetVideoIndexer(v));
    RObject<CVideoProperties> p(i->GetProperties());
    out.push_back(p->GetFormat());
  }
  for (long a = 0; a < asset->GetAudioMediaCount(); ++a) {
    RObject<CAudioIndexer> i(asset->GetAudioIndexer(a));
    RObject<CAudioProperties> p(i->GetProperties());
    out.push_back(p->GetFormat());
  }
  return out;
}

struct PassCase {
  const char* name;
  const char* fixture;
  uint32_t videoCode;  // the movie's code of the source's video (QuickTime names MPEG-2 'm2v1')
};

// The pictures of a file's first video track as the ffmpeg command decodes them, every one in the
// order it shows: its checksum and its presentation time in seconds.
struct DecodedPictures {
  // Both lists grow together, so one index addresses the same picture in each.
  std::vector<std::string> sums;
  std::vector<double> seconds;
};

DecodedPictures FfmpegPictures(const std::string& file) {
  DecodedPictures out;
  // framemd5 prints one line per decoded picture with its checksum, and passthrough keeps ffmpeg
  // from repeating or dropping pictures to reach a constant rate. Comparing these lines therefore
  // compares exactly the pictures that the file shows.
  const std::string command =
      "ffmpeg -nostdin -v error -i '" + file + "' -map 0:v:0 -vsync passthrough -f framemd5 - 2>/dev/null";
  // popen starts a shell, so a missing ffmpeg command is not noticed here; it just produces no
  // lines and the lists stay empty.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[512];
  long long num = 1, den = 1;
  while (std::fgets(line, sizeof line, pipe)) {
    // The header gives the time base of the stream before the first picture line. With "#tb 0:
    // 1/12800" a presentation time of 512 is 0.04 s.
    if (std::sscanf(line, "#tb 0: %lld/%lld", &num, &den) == 2) continue;
    if (line[0] == '#') continue;
    long long stream = 0, dts = 0, pts = 0, duration = 0, size = 0;
    char sum[64] = {};
    // A picture line has five numbers and the checksum; whatever does not yield all six is
    // skipped. The width of 63 leaves room in the buffer for the terminating zero.
    if (std::sscanf(line, "%lld, %lld, %lld, %lld, %lld, %63s", &stream, &dts, &pts, &duration, &size, sum) != 6)
      continue;
    out.sums.push_back(sum);
    // Uses the presentation time and not the decoding time, which differs when pictures are
    // reordered.
    out.seconds.push_back(den > 0 ? double(pts) * double(num) / double(den) : 0.0);
  }
  pclose(pipe);
  return out;
}

// The movie shows every picture of the source, in its order, each at its time from the first
// (within a millisecond), as ffmpeg decodes both.
void ExpectTheSourcesPictures(const std::string& source, const std::string& movie) {
  const DecodedPictures before = FfmpegPictures(source), after = FfmpegPictures(movie);
  // Without this, two empty lists would compare equal when ffmpeg delivered nothing.
  ASSERT_FALSE(before.sums.empty()) << source;
  EXPECT_EQ(after.sums, before.sums) << movie;
  // The comparison of the checksums does not stop the test, so the sizes must be asserted before
  // the loop indexes both lists. Times are taken relative to each file's first picture, because
  // containers may start at different offsets.
  ASSERT_EQ(after.seconds.size(), before.seconds.size());
  for (size_t i = 0; i < after.seconds.size(); ++i)
    EXPECT_NEAR(after.seconds[i] - after.seconds[0], before.seconds[i] - before.seconds[0], 0.001) << "picture " << i;
}

class PassThrough : public ::testing::TestWithParam<PassCase> {};

// A pass-through movie reopens with the source's codecs, stream count and durations (within a frame).
TEST_P(PassThrough, ReopensWithTheSameCodecsStreamsAndDurations) {
  RObject<CAssetReader2> source = Indexed(GetParam().fixture);
  ASSERT_TRUE(source);
  // The cases share this output name; Export removes the file both before and after each one.
  Export e("PassThrough.mov");
  e.AddPassThrough(source.get());
  ASSERT_EQ(e.Run(), kOK);
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kDone), 1);
  EXPECT_EQ(e.progress.states.back(), CAssetTranscoder::kDone);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->GetVideoMediaCount(), source->GetVideoMediaCount());
  EXPECT_EQ(movie->GetAudioMediaCount(), source->GetAudioMediaCount());
  std::vector<uint32_t> formats = TrackFormats(source.get());
  // A movie may name the same codec by another code than the source's reader does, so the first
  // video track is compared with the code from the case. The other tracks must keep their codes.
  // This needs a source with at least one video track.
  formats[0] = GetParam().videoCode;
  EXPECT_EQ(TrackFormats(movie.get()), formats);
  const std::vector<double> before = TrackSeconds(source.get()), after = TrackSeconds(movie.get());
  ASSERT_EQ(after.size(), before.size());
  // One picture at 25 per second, plus a little for rounding in the division.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1.0 / 25 + 1e-9) << "track " << i;
  ExpectTheSourcesPictures(MoxTest::Fixture(GetParam().fixture), e.path);
  // A source without sound is finished here; what follows reads the first audio track.
  if (source->GetAudioMediaCount() == 0) return;
  // The data is the source's: the first audio frame reads back byte for byte.
  RObject<CAssetAudioIndexer> a0(source->CreateCompressedAudioReader(0)), b0(movie->CreateCompressedAudioReader(0));
  ASSERT_TRUE(a0 && b0);
  a0->Begin();
  b0->Begin();
  RObject<CAudioSample> sa, sb;
  ASSERT_EQ(a0->ReadSample(*&sa), kOK);
  ASSERT_EQ(b0->ReadSample(*&sb), kOK);
  RObject<CMediaSampleDataReference> da(sa->GetDataReference()), db(sb->GetDataReference());
  // Declared after the data references, so the locks are released before those references are.
  CLockedDataReference la(da.get()), lb(db.get());
  // Must stop the test on a difference, since memcmp reads the first buffer's length from both.
  ASSERT_EQ(la.GetLength(), lb.GetLength());
  EXPECT_EQ(std::memcmp(la.GetData(), lb.GetData(), la.GetLength()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PassThrough,
    ::testing::Values(PassCase{"QuickTime", "passthrough.mov", FourCC("avc1")},
                      PassCase{"MpegTs", "decode-mpeg2i.ts", FourCC("m2v1")},
                      // Containers of presentation times only, whose reordered pictures need decoding
                      // times of the reader's own: Matroska with H.264 (B-frames) and HEVC, each with
                      // AAC; a transport stream whose PES headers leave the decoding times out.
                      PassCase{"MatroskaH264", "seek-h264-aac.mkv", FourCC("avc1")},
                      PassCase{"MatroskaHevc", "seek-hevc-aac.mkv", FourCC("hev1")},
                      PassCase{"MpegTsWithoutDecodeTimes", "seek-h264-nodts.ts", FourCC("avc1")}),
    [](const auto& info) { return std::string(info.param.name); });

// One track of a fixture and the answer CanCopy must give for it. With kOK the track is also
// exported; otherwise the test ends with the answer.
struct CopyCase {
  const char* name;
  const char* fixture;
  bool video;  // else the first sound track
  Status taken;
};

class MovieTakesTheTrack : public ::testing::TestWithParam<CopyCase> {};

// Asked before an export, the writer says which compressed tracks a QuickTime movie holds as they are;
// each one it takes, a pass-through export writes.
TEST_P(MovieTakesTheTrack, AsTheExportWritesIt) {
  const CopyCase& c = GetParam();
  RObject<CAssetReader2> source = Indexed(c.fixture);
  ASSERT_TRUE(source);
  // Held as the common base, because CanCopy is asked in the same way about pictures and sound.
  // Adopt takes over the reference that the creating call returns.
  RObject<CMediaReader> reader;
  if (c.video)
    reader.Adopt(source->CreateCompressedVideoReader(0));
  else
    reader.Adopt(source->CreateCompressedAudioReader(0));
  ASSERT_TRUE(reader);
  EXPECT_EQ(CAssetWriter::CanCopy(FourCC("mov "), reader.get()), c.taken);
  // The same track is refused for an MP4, even when a QuickTime movie takes it.
  EXPECT_EQ(CAssetWriter::CanCopy(FourCC("mp4 "), reader.get()), kErrUnsupported) << "a movie only";
  if (c.taken != kOK) return;
  Export e((std::string(c.name) + ".mov").c_str());
  if (c.video) {
    // The cast is right only because the same flag chose the video reader above; both branches
    // must stay in step with that choice.
    auto* video = static_cast<CAssetVideoIndexer*>(reader.get());
    RObject<CVideoProperties> props(video->GetProperties());
    RObject<CAssetVideoWriter> w(new CAssetVideoWriter(props.get()));
    ASSERT_EQ(e.writer->AddVideoWriter(w.get()), kOK);
    ASSERT_EQ(e.transcoder->AddVideo(video, w.get()), kOK);
    // Set by hand, as this test does not go through the helpers of Export that do it.
    e.transcoder->SetTimeScale(props->GetTimeScale());
  } else {
    auto* audio = static_cast<CAssetAudioIndexer*>(reader.get());
    RObject<CAudioProperties> props(audio->GetProperties());
    RObject<CAssetAudioWriter> w(new CAssetAudioWriter(props.get()));
    ASSERT_EQ(e.writer->AddAudioWriter(w.get()), kOK);
    ASSERT_EQ(e.transcoder->AddAudio(audio, w.get()), kOK);
  }
  EXPECT_EQ(e.Run(), kOK);
  EXPECT_TRUE(std::filesystem::exists(e.path));
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, MovieTakesTheTrack,
    ::testing::Values(CopyCase{"H264", "passthrough.mov", true, kOK},
                      CopyCase{"H264InMatroska", "seek-h264-aac.mkv", true, kOK},
                      CopyCase{"HevcInMatroska", "seek-hevc-aac.mkv", true, kOK},
                      CopyCase{"Mpeg2InMpegTs", "decode-mpeg2i.ts", true, kOK},
                      CopyCase{"Mpeg4InAvi", "seek-mpeg4.avi", true, kOK},
                      CopyCase{"AacInMatroska", "seek-h264-aac.mkv", false, kOK},
                      CopyCase{"Mp3InAvi", "seek-mp3.avi", false, kOK}, CopyCase{"Ac3", "tone.ac3", false, kOK},
                      // What the movie cannot hold: the export details refuse it before anything starts.
                      CopyCase{"Vp9InWebM", "seek-vp9.webm", true, kErrUnsupported},
                      CopyCase{"Vp8InWebM", "pass-vp8.webm", true, kErrUnsupported},
                      CopyCase{"Av1InMatroska", "pass-av1.mkv", true, kErrUnsupported},
                      CopyCase{"OpusInWebM", "seek-opus.webm", false, kErrUnsupported},
                      CopyCase{"FlacInMatroska", "pass-flac.mkv", false, kErrUnsupported},
                      CopyCase{"TrueHdInMatroska", "tone-truehd.mkv", false, kErrUnsupported}),
    [](const auto& info) { return std::string(info.param.name); });

// Asking about decoded data or about no reader at all is a wrong argument, kErrInvalidArg, and so
// can be told from kErrUnsupported for a compressed track that the movie cannot hold.
TEST(CAssetWriter, CanCopyOnlyCompressedData) {
  RObject<CAssetReader2> source = Indexed("passthrough.mov");
  ASSERT_TRUE(source);
  RObject<CAssetVideoDecompressor> decoded(source->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(CAssetWriter::CanCopy(FourCC("mov "), decoded.get()), kErrInvalidArg);
  EXPECT_EQ(CAssetWriter::CanCopy(FourCC("mov "), nullptr), kErrInvalidArg);
}

TEST(CAssetTranscoder, DecodedVideoForAPassThroughWriterFailsAndLeavesNoFile) {
  RObject<CAssetReader2> source = Indexed("passthrough.mov");
  Export e("Mismatch.mov");
  RObject<CAssetVideoDecompressor> r(source->CreateDecompressedVideoReader(0));
  RObject<CVideoProperties> props(r->GetProperties());
  // The plain writer expects compressed data, yet it is paired with a decoding reader. Neither
  // adding the track nor starting notices this; the mismatch appears as kFailed once the export
  // runs.
  RObject<CAssetVideoWriter> w(new CAssetVideoWriter(props.get()));
  ASSERT_EQ(e.writer->AddVideoWriter(w.get()), kOK);
  ASSERT_EQ(e.transcoder->AddVideo(r.get(), w.get()), kOK);
  ASSERT_TRUE(e.Start());
  ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kFailed));
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kDone), 0);
  e.ExpectFailedWithoutFile();
}

// Interleaved 16-bit samples of every frame of an audio reader.
std::vector<int16_t> AllSamples(CAssetAudioReader* r) {
  // The reader must deliver 16-bit samples, since the bytes are taken as int16_t as they stand.
  // The callers compare the result with data that was read or made in the same way.
  std::vector<int16_t> out;
  r->Begin();
  for (;;) {
    RObject<CAudioSample> s;
    if (r->ReadSample(*&s) != kOK) break;
    RObject<CMediaSampleDataReference> d(s->GetDataReference());
    CLockedDataReference lock(d.get());
    const auto* v = reinterpret_cast<const int16_t*>(lock.GetData());
    // The length is in bytes, so half of it is the number of samples; a stereo frame adds two of
    // them.
    out.insert(out.end(), v, v + lock.GetLength() / 2);
  }
  return out;
}

// The movie is the segments one after the other: its samples are the source's from each segment's
// start, and its length is the sum of the segments'.
TEST(CAssetTranscoder, SeveralSegmentsFollowOneAnother) {
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  ASSERT_TRUE(source);
  Export e("Segments.mov");
  e.AddVideo(source.get(), FourCC("apch"));
  RObject<CAssetAudioDecompressor> audio(source->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  ASSERT_TRUE(audio);
  e.AddAudio(audio.get(), FourCC("twos"));
  const long long scale = e.transcoder->GetTimeScale();
  ASSERT_EQ(e.transcoder->AddSegment(scale / 2, scale), kOK);          // 0.5 s .. 1.5 s
  ASSERT_EQ(e.transcoder->AddSegment(scale * 5 / 2, scale / 2), kOK);  // 2.5 s .. 3.0 s
  ASSERT_EQ(e.transcoder->AddSegment(scale / 5, scale / 5), kOK);      // 0.2 s .. 0.4 s, going back
  ASSERT_EQ(e.Run(), kOK);
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kDone), 1);
  // Once the export has run its segments are settled, and a further one is refused.
  EXPECT_EQ(e.transcoder->AddSegment(0, scale), kErrWrongState);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  const std::vector<double> seconds = TrackSeconds(movie.get());
  ASSERT_EQ(seconds.size(), 2u);
  // The segments last 1.0 + 0.5 + 0.2 = 1.7 s; sound and pictures must both have this length.
  EXPECT_NEAR(seconds[0], 1.7, 1.0 / 25 + 1e-9);
  EXPECT_NEAR(seconds[1], 1.7, 1.0 / 25 + 1e-9);

  RObject<CAssetAudioDecompressor> original(source->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  RObject<CAssetAudioDecompressor> written(movie->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  const std::vector<int16_t> a = AllSamples(original.get()), b = AllSamples(written.get());
  // Two channels at 48000 Hz for 1.7 s are 163200 samples, computed in integers so that nothing is
  // rounded.
  ASSERT_EQ(b.size(), size_t(2 * 48000 * 17 / 10));
  // Positions and lengths in frames at 48000 Hz: where a segment lies in the source, and where it
  // must appear in the movie.
  struct Piece {
    size_t from, to, length;
  };
  // 0.5 s is frame 24000, 2.5 s is 120000 and 0.2 s is 9600. In the movie the pieces follow
  // without a gap at 0, 48000 and 72000 and end at 81600, which is 1.7 s. The indexes below are
  // doubled because the two channels are interleaved.
  for (const Piece& p : {Piece{24000, 0, 48000}, Piece{120000, 48000, 24000}, Piece{9600, 72000, 9600}}) {
    SCOPED_TRACE(p.to);
    EXPECT_TRUE(std::equal(a.begin() + 2 * p.from, a.begin() + 2 * (p.from + p.length), b.begin() + 2 * p.to));
  }
}

TEST(CAssetTranscoder, RefusesBadSegments) {
  RObject<CAssetTranscoder> t(new CAssetTranscoder());
  // Needed first: without a time scale AddSegment answers kErrWrongState, and the arguments would
  // not be what is tested.
  ASSERT_EQ(t->SetTimeScale(600), kOK);
  EXPECT_EQ(t->AddSegment(-1, 10), kErrInvalidArg);
  EXPECT_EQ(t->AddSegment(0, 0), kErrInvalidArg);
  // The end, 10 + INT64_MAX, does not fit in 64 bits. A length that brings the end to exactly
  // INT64_MAX is accepted, as the late segment test uses.
  EXPECT_EQ(t->AddSegment(10, INT64_MAX), kErrInvalidArg);
  EXPECT_EQ(t->AddSegment(0, 600), kOK);
  // A gap after the previous segment is allowed: the part from 600 to 1200 is just left out.
  EXPECT_EQ(t->AddSegment(1200, 600), kOK);
}

struct PassTrimCase {
  const char* name;
  const char* fixture;
  double start, duration;  // seconds
};

class PassThroughTrim : public ::testing::TestWithParam<PassTrimCase> {};

// One segment is cut at its frames, on a key frame or not: the movie's edit list shows the trim's
// frames only (the data from the key frame before holds the samples it hides), the source's pictures
// of the trim as ffmpeg decodes them.
TEST_P(PassThroughTrim, StartsAtTheInPointAndEndsAtTheOutPoint) {
  const PassTrimCase& c = GetParam();
  RObject<CAssetReader2> source = Indexed(c.fixture);
  Export e(c.name);
  e.AddPassThrough(source.get());
  const long long scale = e.transcoder->GetTimeScale();
  // The case gives seconds; the segment is counted in the time scale that the first video track
  // set.
  ASSERT_EQ(e.transcoder->AddSegment(int64_t(c.start * scale), int64_t(c.duration * scale)), kOK);
  ASSERT_EQ(e.Run(), kOK);
  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CVideoIndexer> video(movie->GetVideoIndexer(0));
  ASSERT_TRUE(video);
  RObject<CVideoProperties> properties(video->GetProperties());
  // Length of the track by its index, which has to be the trim's and must not include the hidden
  // pictures before the in point.
  EXPECT_NEAR(double(video->GetDuration()) / double(properties->GetTimeScale()), c.duration, 1.0 / 25 + 1e-9);
  const std::vector<double> seconds = TrackSeconds(movie.get());
  ASSERT_EQ(seconds.size(), size_t(1 + source->GetAudioMediaCount()));
  // Audio is cut to its frames (32 ms of AAC at 32 kHz).
  EXPECT_NEAR(seconds[1], c.duration, 0.033);

  const DecodedPictures all = FfmpegPictures(MoxTest::Fixture(c.fixture)), trimmed = FfmpegPictures(e.path);
  std::vector<std::string> expected;
  for (size_t i = 0; i < all.sums.size(); ++i) {
    const double at = all.seconds[i] - all.seconds[0];
    // The out point is exclusive, and both limits lie a millisecond early to absorb rounding. At
    // 25 pictures a second, a trim of 1.0 s from 1.2 s takes the pictures at 1.20 to 2.16, which
    // are 25; the one at 2.20 is outside.
    if (at >= c.start - 0.001 && at < c.start + c.duration - 0.001) expected.push_back(all.sums[i]);
  }
  EXPECT_EQ(trimmed.sums, expected);
}

// In the Matroska fixture 0.96 s is picture 24, which opens the third group of 12, while 1.2 s is
// picture 30, inside that group. The second trim can therefore be decoded only with the data from
// picture 24 on.
INSTANTIATE_TEST_SUITE_P(
    Trims, PassThroughTrim,
    ::testing::Values(PassTrimCase{"OnKeyFrame", "passthrough.mov", 1.0, 1.0},
                      PassTrimCase{"AfterKeyFrame", "passthrough.mov", 1.2, 1.0},
                      // Matroska's reordered pictures, from a key frame (12-frame groups) and between.
                      PassTrimCase{"MatroskaOnKeyFrame", "seek-h264-aac.mkv", 0.96, 1.0},
                      PassTrimCase{"MatroskaAfterKeyFrame", "seek-h264-aac.mkv", 1.2, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// One clean aperture given to the writer and the one expected from the reopened movie, for copied
// or newly encoded pictures and for a given or absent mode.
struct ApertureCase {
  const char* name;
  bool pass;         // pass-through instead of ProRes
  int32_t clapMode;  // -1: not set
  Rectangle32 insets, expected;
};

class CleanApertureExport : public ::testing::TestWithParam<ApertureCase> {};

// The movie carries the writer's clean aperture, read back by our own reader, unless the mode is 0.
TEST_P(CleanApertureExport, WritesTheWritersCleanAperture) {
  const ApertureCase& c = GetParam();
  RObject<CAssetReader2> source = Indexed("passthrough.mov");
  ASSERT_TRUE(source);
  Export e(c.name);
  RObject<CVideoIndexer> indexer(source->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  RObject<CVideoProperties> out(new CVideoProperties(props.get()));
  out->SetCleanAperture(c.insets);
  RObject<CAssetVideoReader> reader;
  RObject<CAssetVideoWriter> writer;
  // Copied pictures need the compressed reader with the plain writer, encoded ones the decoding
  // reader with the compressor; a mixed pair fails while running, as the mismatch test shows.
  if (c.pass) {
    reader.Adopt(source->CreateCompressedVideoReader(0));
    writer.Adopt(new CAssetVideoWriter(out.get()));
  } else {
    reader.Adopt(source->CreateDecompressedVideoReader(0));
    // Changed for the encoder only. Copied data keeps the source's code, because its bytes do not
    // change.
    out->SetFormat(FourCC("apch"));
    writer.Adopt(new CAssetVideoCompressor(out.get(), CAssetVideoCompressor::kProRes));
  }
  ASSERT_EQ(e.writer->AddVideoWriter(writer.get()), kOK);
  ASSERT_EQ(e.transcoder->AddVideo(reader.get(), writer.get()), kOK);
  // With -1 the property is not touched, so the writer's default is tested; the case that expects
  // the insets to disappear sets 0 explicitly.
  if (c.clapMode >= 0) {
    RObject<CContainerWriter> container(e.writer->GetContainerWriter());
    ASSERT_EQ(container->SetProperty(ContainerWriterProperty::MovClapMode, sizeof c.clapMode, &c.clapMode), kOK);
  }
  ASSERT_EQ(e.Run(), kOK);
  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CVideoIndexer> vi(movie->GetVideoIndexer(0));
  RObject<CVideoProperties> vp(vi->GetProperties());
  EXPECT_EQ(vp->GetCleanAperture(), c.expected);
  // The movie still decodes.
  RObject<CAssetVideoDecompressor> check(movie->CreateDecompressedVideoReader(0));
  // Reading one picture shows that the additional description has not made the track unreadable,
  // and the length below that nothing was lost.
  ASSERT_TRUE(check);
  ASSERT_EQ(check->Begin(), kOK);
  RObject<CVideoSample> first;
  EXPECT_EQ(check->ReadSample(*&first), kOK);
  EXPECT_NEAR(TrackSeconds(movie.get())[0], 3.0, 1.0 / 25 + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Apertures, CleanApertureExport,
                         ::testing::Values(ApertureCase{"ProRes", false, -1, {4, 6, 8, 10}, {4, 6, 8, 10}},
                                           ApertureCase{"PassThrough", true, -1, {0, 0, 3, 5}, {0, 0, 3, 5}},
                                           ApertureCase{"ModeZero", false, 0, {4, 6, 8, 10}, {}},
                                           ApertureCase{"None", true, 1, {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The labels stand in channel order, one for each channel of the fixture's first sound track.
struct LabelCase {
  const char* name;
  const char* fixture;
  uint32_t code;
  std::vector<int32_t> labels;
};

class ChannelLabelExport : public ::testing::TestWithParam<LabelCase> {};

// Every list of labels survives the export, also those no FFmpeg layout expresses.
TEST_P(ChannelLabelExport, ReadsBackTheWritersLabels) {
  const LabelCase& c = GetParam();
  RObject<CAssetReader2> source = Indexed(c.fixture);
  ASSERT_TRUE(source);
  Export e(c.name);
  RObject<CAssetAudioDecompressor> audio(source->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  ASSERT_TRUE(audio);
  RObject<CAudioProperties> in(audio->GetProperties());
  // A list of another length would leave channels with the source's labels or address channels
  // that do not exist.
  ASSERT_EQ(size_t(in->GetChannels()), c.labels.size());
  RObject<CAudioProperties> out(new CAudioProperties(in.get()));
  out->SetFormat(c.code);
  for (size_t ch = 0; ch < c.labels.size(); ++ch) out->SetChannelLabel(int32_t(ch), c.labels[ch]);
  RObject<CAssetReader2> movie;
  RObject<CAudioProperties> ap = ExportedAudio(e, audio.get(), out.get(), movie);
  ASSERT_TRUE(ap);
  std::vector<int32_t> labels;
  for (int32_t ch = 0; ch < ap->GetChannels(); ++ch) {
    // Starts at a value that none of the cases uses, so a label that is not filled in shows up in
    // the comparison.
    int32_t label = -1;
    EXPECT_EQ(ap->GetChannelLabel(ch, label), kOK);
    labels.push_back(label);
  }
  EXPECT_EQ(labels, c.labels);
  EXPECT_EQ(ap->GetFormat(), c.code);
  // Decodes from the same opened movie, to make sure that unusual labels leave the sound readable.
  // This is why ExportedAudio returns the asset as well.
  RObject<CAssetAudioDecompressor> check(movie->CreateDecompressedAudioReader(0, FourCC("fl32"), 0));
  ASSERT_TRUE(check);
  check->Begin();
  RObject<CAudioSample> s;
  EXPECT_EQ(check->ReadSample(*&s), kOK);
}

// decode-h264.mov serves the lists of two labels and prores.mov those of six. The cases also vary
// the PCM code, so the labels are tested with differently described sample formats.
INSTANTIATE_TEST_SUITE_P(
    Labels, ChannelLabelExport,
    ::testing::Values(LabelCase{"Stereo", "decode-h264.mov", FourCC("twos"), {1, 2}},
                      LabelCase{"Swapped", "decode-h264.mov", FourCC("twos"), {2, 1}},
                      LabelCase{"DualMono", "decode-h264.mov", FourCC("sowt"), {0, 0}},
                      LabelCase{"Total", "decode-h264.mov", FourCC("in24"), {33, 34}},
                      LabelCase{"Surround", "prores.mov", FourCC("twos"), {1, 2, 3, 4, 5, 6}},
                      LabelCase{"SideSurround", "prores.mov", FourCC("fl32"), {1, 2, 3, 4, 10, 11}},
                      LabelCase{"TopAndCenters", "prores.mov", FourCC("twos"), {7, 8, 9, 12, 13, 18}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
  const char* name;
  bool pass;             // the compressed track as it is, or decoded and written as PCM
  const char* given;     // the writer's language
  const char* expected;  // what the movie says, ISO 639-2/T
};

class LanguageExport : public ::testing::TestWithParam<LanguageCase> {};

// The writer's language is the movie's, also where the old Macintosh codes have none (German as
// "deu", Swedish, Dutch) and where it comes in its bibliographic form.
TEST_P(LanguageExport, ReadsBackTheWritersLanguage) {
  const LanguageCase& c = GetParam();
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  ASSERT_TRUE(source);
  Export e(c.name);
  RObject<CAssetAudioReader> audio;
  if (c.pass)
    audio.Adopt(source->CreateCompressedAudioReader(0));
  else
    audio.Adopt(source->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  ASSERT_TRUE(audio);
  RObject<CAudioProperties> in(audio->GetProperties());
  RObject<CAudioProperties> out(new CAudioProperties(in.get()));
  // The language is passed as three separate characters, so each code in the cases must have
  // exactly three.
  out->SetLanguage(c.given[0], c.given[1], c.given[2]);
  RObject<CAssetReader2> movie;
  RObject<CAudioProperties> written = ExportedAudio(e, audio.get(), out.get(), movie);
  ASSERT_TRUE(written);
  // Three characters without a terminating zero, hence the explicit length in the comparison
  // below.
  char language[3] = {};
  written->GetLanguage(language[0], language[1], language[2]);
  EXPECT_EQ(std::string(language, 3), c.expected);
}

// German has two codes in ISO 639-2: the bibliographic "ger" must read back as the terminological
// "deu", while "deu" stays as it is.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageExport,
                         ::testing::Values(LanguageCase{"English", false, "eng", "eng"},
                                           LanguageCase{"German", false, "deu", "deu"},
                                           LanguageCase{"GermanBibliographic", false, "ger", "deu"},
                                           LanguageCase{"Swedish", false, "swe", "swe"},
                                           LanguageCase{"DutchPassedThrough", true, "nld", "nld"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An endless source: the export runs until it is cancelled.
class EndlessTone : public CAssetAudioReader {
 public:
  // Describes 16-bit mono at 48000 Hz, which the buffers made in OnReadSample must match.
  EndlessTone() : CAssetAudioReader(FourCC("tone")) {
    props_.Adopt(new CAudioProperties());
    props_->SetFormat(FourCC("twos"));
    props_->SetSampleRate(48000);
    props_->SetChannels(1);
  }
  Status OnBegin() override { return kOK; }
  // Each call delivers 1024 frames of two bytes, 2048 bytes or about 21 ms, and moves the time on
  // by as much. It never reports an end of data, so only a cancel or a failure stops an export of
  // it.
  Status OnReadSample(CAudioSample*& out) override {
    RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(2048));
    RObject<CAudioSample> s(new CAudioSample());
    s->SetTime(time_);
    s->SetPackets(1024);
    s->SetDataReference(buf.get());
    time_ += 1024;
    // Hands the reference to the caller; without Detach the sample would be released when s goes
    // out of scope.
    out = s.Detach();
    return kOK;
  }
  // Returns a reference of its own, which the caller must release. The tests do so by putting the
  // result into an RObject.
  CAudioProperties* GetProperties() const override { return AddRef(props_.get()); }
  // Matches a source without an end: no position lies beyond what is indexed.
  int64_t GetIndexedSampleCount() const override { return INT64_MAX; }

 private:
  RObject<CAudioProperties> props_;
  int64_t time_ = 0;
};

// A mono ramp (sample n has the value n mod 32768) that is indexed late: its first seeks answer
// "not yet available", and it ends after a number of frames.
class LateRamp : public CAssetAudioReader {
 public:
  // The length is in frames, which at 48000 Hz makes 96000 two seconds.
  explicit LateRamp(int64_t length) : CAssetAudioReader(FourCC("ramp")), length_(length) {
    props_.Adopt(new CAudioProperties());
    props_->SetFormat(FourCC("twos"));
    props_->SetSampleRate(48000);
    props_->SetChannels(1);
  }
  Status OnBegin() override { return kOK; }
  // With refusals_ at 2, the first two seeks leave the position alone and answer kNotYetAvailable,
  // and the third is carried out. The counter is shared by all seeks, so a later segment of the
  // same export is not refused again.
  Status OnSeek(int64_t time, bool) override {
    if (refusals_-- > 0) return kNotYetAvailable;
    time_ = time;
    // The position is stored even when it lies at or beyond the end, and a following read then
    // reports the end too.
    return time < length_ ? kOK : kEndOfData;
  }
  Status OnReadSample(CAudioSample*& out) override {
    if (time_ >= length_) return kEndOfData;
    // Blocks of 1000 frames, the last one shorter: a ramp of 4800 frames comes as four blocks of
    // 1000 and one of 800.
    const int64_t n = std::min<int64_t>(1000, length_ - time_);
    RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(size_t(n) * 2));
    auto* v = reinterpret_cast<int16_t*>(buf->Data());
    // The mask keeps the value within the positive range of 16 bits: frame 32767 gives 32767,
    // frame 32768 starts again at 0, and frame 90000 gives 24464. A sample read back therefore
    // shows where in the ramp it came from.
    for (int64_t i = 0; i < n; ++i) v[i] = int16_t((time_ + i) & 0x7FFF);
    RObject<CAudioSample> s(new CAudioSample());
    s->SetTime(time_);
    s->SetPackets(int32_t(n));
    s->SetDataReference(buf.get());
    time_ += n;
    out = s.Detach();
    return kOK;
  }
  CAudioProperties* GetProperties() const override { return AddRef(props_.get()); }

 private:
  RObject<CAudioProperties> props_;
  int64_t length_;
  int64_t time_ = 0;
  int refusals_ = 2;
};

// A segment whose start is not indexed yet waits for it ('idle') and then starts exactly there; a
// duration beyond every track runs to the end.
TEST(CAssetTranscoder, ASegmentWaitsForItsStartAndMayRunToTheEnd) {
  Export e("LateSegment.mov");
  RObject<LateRamp> ramp(new LateRamp(96000));
  e.AddAudio(ramp.get(), FourCC("twos"));
  // Sound alone leaves the time scale at 0, so it is set here, to the sample rate; the segments
  // below are thus counted in frames.
  ASSERT_EQ(e.transcoder->SetTimeScale(48000), kOK);
  ASSERT_EQ(e.transcoder->AddSegment(30000, 4000), kOK);
  // The end comes to exactly INT64_MAX, the largest that is accepted. The ramp stops at 96000, so
  // 6000 frames remain of this segment.
  ASSERT_EQ(e.transcoder->AddSegment(90000, INT64_MAX - 90000), kOK);
  ASSERT_EQ(e.Run(), kOK);
  // The refused seeks have to appear as at least one idle report. How many there are is left open,
  // as it depends on the transcoder's waiting.
  EXPECT_GE(e.progress.Count(CAssetTranscoder::kIdle), 1);
  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CAssetAudioDecompressor> written(movie->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  const std::vector<int16_t> b = AllSamples(written.get());
  ASSERT_EQ(b.size(), 4000u + 6000u);
  for (size_t i = 0; i < b.size(); ++i) {
    // The movie's frame 0 is the ramp's 30000, and its frame 4000, the first of the second
    // segment, is the ramp's 90000.
    const int64_t from = i < 4000 ? 30000 + int64_t(i) : 90000 + int64_t(i) - 4000;
    ASSERT_EQ(b[i], int16_t(from & 0x7FFF)) << i;
  }
}

TEST(CAssetTranscoder, CancelLeavesNoFileAndIsNeverDone) {
  Export e("Cancelled.mov");
  RObject<EndlessTone> tone(new EndlessTone());
  e.AddAudio(tone.get(), FourCC("twos"));
  ASSERT_TRUE(e.Start());
  // Waits until samples are being moved, so that End interrupts a running export and not one that
  // has yet to start.
  ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kRunning));
  // Cancelling is not an error: both ends answer kOK, and only the missing movie and the absent
  // kDone show that nothing was completed.
  EXPECT_EQ(e.transcoder->End(), kOK);
  EXPECT_NE(e.transcoder->GetState(), CAssetTranscoder::kDone);
  EXPECT_EQ(e.writer->End(), kOK);
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kDone), 0);
  EXPECT_FALSE(std::filesystem::exists(e.path));
  EXPECT_FALSE(TemporaryLeftBeside(e.path));
}

TEST(CAssetTranscoder, AnUnavailableEncoderFailsAndLeavesNoFile) {
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  Export e("Unsupported.mov");
  RObject<CAssetVideoDecompressor> r(source->CreateDecompressedVideoReader(0));
  RObject<CVideoIndexer> indexer(source->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  // Creating and adding a compressor for a code that cannot be encoded succeeds, and so do both
  // Begin calls. The refusal comes from the running export, as one kFailed report.
  RObject<CAssetVideoCompressor> w(new CAssetVideoCompressor(props.get(), FourCC("h264")));
  ASSERT_EQ(e.writer->AddVideoWriter(w.get()), kOK);
  ASSERT_EQ(e.transcoder->AddVideo(r.get(), w.get()), kOK);
  ASSERT_TRUE(e.Start());
  ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kFailed));
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kFailed), 1);
  e.ExpectFailedWithoutFile();
}

// Lines of the media layer's log while the object lives.
class LayerLog {
 public:
  // The log function gets this object as its context, so it must be taken away before the object
  // dies, which the destructor does. The tests declare the log ahead of the Export, so lines
  // written while the export is torn down still find it alive.
  LayerLog() { SetLogFunction(&LayerLog::Append, this); }
  ~LayerLog() { SetLogFunction(nullptr, nullptr); }
  std::string Text() {
    std::lock_guard<std::mutex> l(mutex_);
    return text_;
  }

 private:
  // Called on whichever thread writes the log, the transcoder's included, hence the lock here and
  // in Text.
  static void Append(const char* line, void* context) {
    auto* log = static_cast<LayerLog*>(context);
    std::lock_guard<std::mutex> l(log->mutex_);
    log->text_ += std::string(line) + "\n";
  }
  std::mutex mutex_;
  std::string text_;
};

// A movie that cannot be written says why, in FFmpeg's words, where it failed.
TEST(CAssetTranscoder, AnUnwritableDestinationLogsTheReason) {
  LayerLog log;
  // The folder does not exist. Creating the writer and beginning both ends still succeed, and the
  // missing folder is found only when the file is opened for writing.
  Export e("missing-folder/Unwritable.mov");
  RObject<EndlessTone> tone(new EndlessTone());
  e.AddAudio(tone.get(), FourCC("twos"));
  e.Start();
  ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kFailed));
  e.ExpectFailedWithoutFile();
  const std::string text = log.Text();
  EXPECT_NE(text.find("for writing failed: No such file or directory"), std::string::npos) << text;
}

// A disk that fills during the export fails it with the system's reason, logged where the write
// failed and kept by both ends; the partial movie goes.
TEST(CAssetTranscoder, AFullDiskFailsWithTheSystemsReason) {
  // 64 KiB hold less than 0.7 s of this tone, which takes 96000 bytes a second, so the endless
  // source is certain to fill the disk.
  tavrel::test::SmallTmpfs disk(64 * 1024);
  // Where the small file system cannot be set up, the test is skipped with the reason instead of
  // failing.
  if (!disk.Refusal().empty()) GTEST_SKIP() << disk.Refusal();
  LayerLog log;
  {
    // The inner scope ends the export before the log is read, and well before the disk, declared
    // first, goes away.
    Export e(disk.At("Full.mov"));
    RObject<EndlessTone> tone(new EndlessTone());
    e.AddAudio(tone.get(), FourCC("twos"));
    ASSERT_TRUE(e.Start());
    ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kFailed));
    EXPECT_EQ(e.progress.Count(CAssetTranscoder::kFailed), 1);
    EXPECT_EQ(e.transcoder->GetFailureReason(), "No space left on device");
    EXPECT_EQ(e.writer->GetFailureReason(), "No space left on device");
    e.ExpectFailedWithoutFile();
  }
  const std::string text = log.Text();
  EXPECT_NE(text.find("writing a packet of the movie failed: No space left on device"), std::string::npos) << text;
}

// An export whose transcoder has nothing to write (every writer was refused) still ends with 'fail',
// once, so a caller waiting for the last report is not left waiting; and no movie appears.
TEST(CAssetTranscoder, NothingToWriteIsReportedAsAFailure) {
  Export e("Nothing.mov");
  // Set up by hand, because Start expects both Begin calls to succeed and the transcoder's must
  // fail here.
  e.transcoder->SetProgressCallback(&Progress::Callback, &e.progress);
  ASSERT_EQ(e.writer->Begin(), kOK);
  // The refusal comes twice, as the returned status and as a kFailed report, so a client that only
  // watches the callback learns of it too.
  EXPECT_EQ(e.transcoder->Begin(), kErrNotInitialized);
  ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kFailed));
  EXPECT_EQ(e.transcoder->GetState(), CAssetTranscoder::kFailed);
  e.ExpectFailedWithoutFile();
  // The whole list is compared: no running or idle report may come before the failure, and it may
  // not be repeated.
  EXPECT_EQ(e.progress.states, std::vector<uint32_t>{CAssetTranscoder::kFailed});
}

TEST(CAssetTranscoder, TracksOfTwoMoviesAreReportedAsAFailure) {
  Export e("First.mov"), other("Second.mov");
  RObject<EndlessTone> a(new EndlessTone()), b(new EndlessTone());
  e.AddAudio(a.get(), FourCC("twos"));
  RObject<CAudioProperties> props(b->GetProperties());
  RObject<CAssetAudioWriter> w(new CAssetAudioWriter(props.get()));
  // This track's writer belongs to the second movie, while the transcoder already has a track of
  // the first. AddAudio accepts it; the conflict is found in Begin.
  ASSERT_EQ(other.writer->AddAudioWriter(w.get()), kOK);
  ASSERT_EQ(e.transcoder->AddAudio(b.get(), w.get()), kOK);
  e.transcoder->SetProgressCallback(&Progress::Callback, &e.progress);
  EXPECT_EQ(e.transcoder->Begin(), kErrInvalidArg);
  ASSERT_TRUE(e.progress.WaitFor(CAssetTranscoder::kFailed));
  EXPECT_EQ(e.progress.Count(CAssetTranscoder::kFailed), 1);
  EXPECT_EQ(e.transcoder->End(), kErrFailed);
  EXPECT_LT(e.writer->End(), 0);
  EXPECT_FALSE(std::filesystem::exists(e.path));
  EXPECT_FALSE(TemporaryLeftBeside(e.path));
}

TEST(CAssetWriter, AWriterWhoseCreateFailedRefusesEverything) {
  RObject<CAssetWriter> w(new CAssetWriter());
  // An AVI is not a supported destination, so Create refuses the type and the following calls must
  // answer with errors instead of relying on a container that was not made.
  RObject<CString> p(new CString("/tmp/x.avi"));
  EXPECT_EQ(w->Create(FourCC("avi "), p.get()), kErrUnsupported);
  EXPECT_EQ(w->GetContainerWriter(), nullptr);
  EXPECT_EQ(w->Begin(), kErrNotInitialized);
  EXPECT_EQ(w->End(), kErrNotInitialized);
  RObject<CAudioProperties> props(new CAudioProperties());
  RObject<CAssetAudioWriter> aw(new CAssetAudioWriter(props.get()));
  EXPECT_EQ(w->AddAudioWriter(aw.get()), kErrNotInitialized);
  RObject<CAssetTranscoder> t(new CAssetTranscoder());
  // A new transcoder has no time scale, and without one a segment has no meaning, so AddSegment
  // reports a wrong state and not a wrong argument.
  EXPECT_EQ(t->GetTimeScale(), 0);
  EXPECT_EQ(t->AddSegment(0, 10), kErrWrongState);
  EXPECT_EQ(t->AddAudio(nullptr, aw.get()), kErrInvalidArg);
  EXPECT_EQ(t->Begin(), kErrNotInitialized);
}

}  // namespace

namespace {

// The code is what the writer is given and what the movie must say; the flag chooses between
// copying the pictures and encoding them.
struct ColourCase {
  const char* name;
  uint32_t code;
  bool pass;  // pass-through writer with an edited code, else the ProRes compressor
};

class ColourExport : public ::testing::TestWithParam<ColourCase> {};

// The writer's colour code reaches the movie's colour description and reads back as the same code.
TEST_P(ColourExport, WritesTheWritersColourCode) {
  RObject<CAssetReader2> source = Indexed("decode-h264.mov");
  ASSERT_TRUE(source);
  Export e(GetParam().name);
  RObject<CVideoIndexer> indexer(source->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  // Makes sure that a code found in the movie can only come from the writer's properties and was
  // not carried over from the source.
  ASSERT_EQ(props->GetColorSpace(), 0u);  // the fixture says nothing about its colours
  RObject<CVideoProperties> out(new CVideoProperties(props.get()));
  out->SetColorSpace(GetParam().code);
  // The compressed pictures stay as they are; just the properties handed to the writer differ, so
  // the code has to reach the movie's own description.
  if (GetParam().pass) {
    RObject<CAssetVideoIndexer> r(source->CreateCompressedVideoReader(0));
    RObject<CAssetVideoWriter> w(new CAssetVideoWriter(out.get()));
    ASSERT_EQ(e.writer->AddVideoWriter(w.get()), kOK);
    ASSERT_EQ(e.transcoder->AddVideo(r.get(), w.get()), kOK);
  } else {
    out->SetFormat(FourCC("apch"));
    RObject<CAssetVideoDecompressor> r(source->CreateDecompressedVideoReader(0));
    RObject<CAssetVideoCompressor> w(new CAssetVideoCompressor(out.get(), CAssetVideoCompressor::kProRes));
    ASSERT_EQ(e.writer->AddVideoWriter(w.get()), kOK);
    ASSERT_EQ(e.transcoder->AddVideo(r.get(), w.get()), kOK);
  }
  // Must come before AddSegment, which needs a scale; this test does not use the helper that would
  // set it.
  e.transcoder->SetTimeScale(props->GetTimeScale());
  ASSERT_EQ(e.transcoder->AddSegment(0, props->GetTimeScale() / 2), kOK);  // half a second is enough
  ASSERT_EQ(e.Run(), kOK);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CVideoIndexer> vi(movie->GetVideoIndexer(0));
  RObject<CVideoProperties> vp(vi->GetProperties());
  EXPECT_EQ(vp->GetColorSpace(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Codes, ColourExport,
                         ::testing::Values(ColourCase{"Rec709.mov", FourCC("r709"), false},
                                           ColourCase{"Ntsc601.mov", FourCC("n601"), false},
                                           ColourCase{"Pal601.mov", FourCC("p601"), false},
                                           ColourCase{"Rec2020.mov", FourCC("r202"), false},
                                           ColourCase{"PassRec709.mov", FourCC("r709"), true},
                                           ColourCase{"PassPal601.mov", FourCC("p601"), true}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace

namespace {

// What is at the destination before the writer is created, and before the export runs (the export
// flow makes an empty placeholder after it has set the writer up).
enum class Before { kNothing, kEmpty, kUserFile };
// How the export ends: stopped by the test while running, refused because it has no track, or
// finished by itself.
enum class Outcome { kCancelled, kFailed, kCompleted };

// The file present before Create and the placeholder made after it are separate, because the
// writer must treat an empty file as its own to remove, but a file with content as the user's.
struct DestinationCase {
  const char* name;
  Before before;
  bool placeholderAfterCreate;
  Outcome outcome;
  bool fileLeft;  // something is at the destination afterwards
};

class ExportDestination : public ::testing::TestWithParam<DestinationCase> {};

// Replaces whatever is at the path; with no bytes it leaves an empty file, which serves as the
// placeholder.
void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A cancelled or failed export leaves no file under the destination name, not even the empty
// placeholder; a file of the user's that was there stays untouched; a completed one is the movie.
TEST_P(ExportDestination, HoldsTheMovieOrWhatTheUserHadThere) {
  const DestinationCase& c = GetParam();
  // The writer and the transcoder are set up by hand, since Export would remove the file that is
  // meant to be there when the writer is created.
  const std::string path = OutputPath(c.name);
  std::filesystem::remove(path);
  if (c.before == Before::kEmpty) WriteFile(path, "");
  if (c.before == Before::kUserFile) WriteFile(path, "the user's own file");
  RObject<CAssetWriter> writer(new CAssetWriter());
  RObject<CAssetTranscoder> transcoder(new CAssetTranscoder());
  RObject<CString> p(new CString(path.c_str()));
  ASSERT_EQ(writer->Create(FourCC("mov "), p.get()), kOK);
  // Written after Create, so the writer cannot have seen this file when it was set up and must
  // still clear it away if the export does not complete.
  if (c.placeholderAfterCreate) WriteFile(path, "");
  // The endless tone is sure to be still running when the test cancels it; the ramp of 4800
  // frames, a tenth of a second, ends by itself. The cast gives both branches the common base
  // type.
  RObject<CAssetAudioReader> reader(
      c.outcome == Outcome::kCancelled ? static_cast<CAssetAudioReader*>(new EndlessTone()) : new LateRamp(4800));
  RObject<CAudioProperties> props(reader->GetProperties());
  RObject<CAssetAudioWriter> w(new CAssetAudioWriter(props.get()));
  if (c.outcome != Outcome::kFailed) {  // a transcoder with nothing to write fails
    ASSERT_EQ(writer->AddAudioWriter(w.get()), kOK);
    ASSERT_EQ(transcoder->AddAudio(reader.get(), w.get()), kOK);
  }
  Progress progress;
  transcoder->SetProgressCallback(&Progress::Callback, &progress);
  ASSERT_EQ(writer->Begin(), kOK);
  // The status is not checked here because it differs by case: without tracks this call fails. The
  // reports waited for below tell the outcome.
  transcoder->Begin();
  switch (c.outcome) {
    case Outcome::kCancelled:
      ASSERT_TRUE(progress.WaitFor(CAssetTranscoder::kRunning));
      EXPECT_EQ(transcoder->End(), kOK);
      EXPECT_EQ(writer->End(), kOK);
      break;
    case Outcome::kFailed:
      ASSERT_TRUE(progress.WaitFor(CAssetTranscoder::kFailed));
      EXPECT_LT(writer->End(), 0);
      break;
    case Outcome::kCompleted:
      ASSERT_TRUE(progress.WaitFor(CAssetTranscoder::kDone));
      EXPECT_EQ(writer->End(), kOK);
      break;
  }
  EXPECT_FALSE(TemporaryLeftBeside(path));
  ASSERT_EQ(std::filesystem::exists(path), c.fileLeft);
  // The user's file must still have its 19 bytes. Existence alone would not show whether it had
  // been truncated or replaced by a partial movie.
  if (c.before == Before::kUserFile && c.outcome != Outcome::kCompleted) {
    EXPECT_EQ(std::filesystem::file_size(path), std::string("the user's own file").size());
  }
  if (c.outcome == Outcome::kCompleted) {
    // 4800 mono frames of 16 bits are 9600 bytes, so a finished movie is well above this limit,
    // and an empty placeholder or a bare header would not pass for one.
    EXPECT_GT(std::filesystem::file_size(path), 4800u);
  }
  std::filesystem::remove(path);
}

// Only the user's file and the completed movie are expected to remain. An empty file that was
// there before Create is treated like the placeholder and goes with a cancelled export.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportDestination,
    ::testing::Values(DestinationCase{"PlaceholderCancelled.mov", Before::kNothing, true, Outcome::kCancelled, false},
                      DestinationCase{"PlaceholderFailed.mov", Before::kNothing, true, Outcome::kFailed, false},
                      DestinationCase{"EarlyPlaceholderCancelled.mov", Before::kEmpty, false, Outcome::kCancelled,
                                      false},
                      DestinationCase{"UserFileFailed.mov", Before::kUserFile, false, Outcome::kFailed, true},
                      DestinationCase{"UserFileCancelled.mov", Before::kUserFile, false, Outcome::kCancelled, true},
                      DestinationCase{"PlaceholderCompleted.mov", Before::kNothing, true, Outcome::kCompleted, true}),
    [](const auto& info) {
      std::string n = info.param.name;
      return n.substr(0, n.find('.'));
    });

}  // namespace

namespace {

struct AlphaCase {
  const char* name;
  uint32_t flavour;
  int alpha;  // of the first picture read back, within 2
};

class AlphaExport : public ::testing::TestWithParam<AlphaCase> {};

// A 4:4:4 flavour keeps the source's alpha channel; a 4:2:2 one has none and reads back opaque.
TEST_P(AlphaExport, KeepsTheAlphaChannelIn444Flavours) {
  RObject<CAssetReader2> source = Indexed("alpha.mov");
  ASSERT_TRUE(source);
  RObject<CAssetVideoDecompressor> in(source->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(in);
  // A condition for the cases to mean anything: the decoder must see alpha in the source, or its
  // absence in the movie would show nothing.
  EXPECT_TRUE(in->HasAlpha());
  Export e(GetParam().name);
  e.AddVideo(source.get(), GetParam().flavour);
  ASSERT_EQ(e.Run(), kOK);

  RObject<CAssetReader2> movie = Indexed(e.path.c_str() + MoxTest::Fixture("").size());
  ASSERT_TRUE(movie);
  RObject<CAssetVideoDecompressor> r(movie->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(r);
  // A case that expects 255 stands for a movie without an alpha channel, so the reader must not
  // announce one; the cases with 127 must have it.
  EXPECT_EQ(r->HasAlpha(), GetParam().alpha < 255);
  // Chosen before Begin so that the first picture already comes in this layout, with four bytes
  // per pixel in the order blue, green, red, alpha.
  ASSERT_EQ(r->SetOutputFormat(FourCC("BGRA")), kOK);
  ASSERT_EQ(r->Begin(), kOK);
  RObject<CVideoSample> s;
  ASSERT_EQ(r->ReadSample(*&s), kOK);
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  ASSERT_TRUE(lock.GetData());
  // The pixel in row 60 and column 80: 60 strides down and 320 bytes across. Rows are stepped by
  // the stride, because a row may be padded beyond its pixels. Index 3 is then alpha and index 2
  // red.
  const uint8_t* px = lock.GetData() + size_t(60) * size_t(lock.GetStride()) + 80 * 4;
  EXPECT_NEAR(px[3], GetParam().alpha, 2);
  EXPECT_GT(px[2], 200);  // still red
}

// ProRes is lossy, so 127 is accepted from 125 to 129. The 4:2:2 case expects the fully opaque 255
// that the decoder supplies for pictures without alpha.
INSTANTIATE_TEST_SUITE_P(Flavours, AlphaExport,
                         ::testing::Values(AlphaCase{"Alpha4444.mov", FourCC("ap4h"), 127},
                                           AlphaCase{"Alpha4444XQ.mov", FourCC("ap4x"), 127},
                                           AlphaCase{"NoAlpha422.mov", FourCC("apch"), 255}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace

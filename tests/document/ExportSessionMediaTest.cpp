// The export session over the media layer itself: a generated 2 s clip at 25 fps whose time code
// starts at 10:00:00:00, exported trimmed, cancelled, and as the movie of a store package.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "PackageTestSupport.h"
#include "media/MediaFixtures.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/base/RObject.h"
#include "mox/reader/CVideoIndexer.h"
#include "mox/time/CTimeCode.h"
#include "support/AlertRecorder.h"
#include "support/LogCapture.h"
#include "support/SmallTmpfs.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace Quillmarsh::Mox;
using MediaExportState = SExportSession::ExportState;
using tavrel::test::WaitUntil;

constexpr int64_t kMs = 10000;  // ticks
constexpr double kFrame = 1.0 / 25;

struct WrittenMovie {
  double videoSeconds = 0;
  int64_t firstTimeCodeFrames = -1;
  Rectangle32 cleanAperture;
  long width = 0, height = 0;          // as stored
  std::vector<int32_t> displayMatrix;  // empty without one
};

WrittenMovie ReadMovie(const std::string& path) {
  WrittenMovie movie;
  RObject<CString> name(new CString(path.c_str()));
  RObject<CAssetReader2> reader(CAssetReader2::Create(name.get()));
  EXPECT_TRUE(reader) << path;
  if (!reader || reader->WaitForIndexer(20000) != kOK) return movie;
  RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
  if (!video) return movie;
  RObject<CVideoProperties> properties(video->GetProperties());
  movie.videoSeconds = double(video->GetDuration()) / double(properties->GetTimeScale());
  movie.cleanAperture = properties->GetCleanAperture();
  movie.width = properties->GetWidth();
  movie.height = properties->GetHeight();
  if (int32_t matrix[9]; properties->GetDisplayMatrix(matrix)) movie.displayMatrix.assign(matrix, matrix + 9);
  CTimeCode first;
  if (video->GetFirstSampleTimeCode(first) >= 0) movie.firstTimeCodeFrames = first.GetTotalFrames();
  return movie;
}

// What the ffmpeg command writes to its standard output.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}
// Every frame of the file, decoded by the ffmpeg command as the file times them (none repeated or
// dropped), as grey pixels of 80 x 60.
std::vector<std::string> Frames(const std::string& path) {
  const std::string all = Output("ffmpeg -nostdin -v error -i '" + path +
                                 "' -map 0:v:0 -vsync passthrough -vf scale=80:60 -f rawvideo -pix_fmt gray -");
  std::vector<std::string> frames;
  for (size_t at = 0; at + 4800 <= all.size(); at += 4800) frames.push_back(all.substr(at, 4800));
  return frames;
}
double Difference(const std::string& a, const std::string& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
  return sum / double(a.size());
}
double Seconds(const std::string& path, const std::string& stream) {
  return std::atof(
      Output("ffprobe -v error -select_streams " + stream + " -show_entries stream=duration -of csv=p=0 '" + path + "'")
          .c_str());
}

class ExportSessionMediaTest : public testing::Test {
 protected:
  explicit ExportSessionMediaTest(const char* fixture = "export-tc10.mov")
      : loaded(tavrel::test::LoadFixture(fixture)) {}
  void SetUp() override {
    ASSERT_TRUE(loaded.reader);
    ASSERT_EQ(loaded.reader->WaitForIndexer(20000), kOK);
    presentation->asset = loaded.asset;
    presentation->SecondaryAudioChanged({}, false);
    presentation->UpdateDuration(false);
    document->presentation = presentation;
  }

  // Exports through the queue and waits for the end; the status texts on the way are recorded.
  std::shared_ptr<SExportSession> Export(const std::string& destination,
                                         std::shared_ptr<Tavrel::SPackager> packager = nullptr) {
    auto session = Zell::DCreate<SExportSession>();
    session->AddObserver(queue, "ExportProgressMessage", [this, weak = std::weak_ptr<SExportSession>(session)] {
      if (auto held = weak.lock()) messages.push_back(held->exportProgressMessage());
    });
    session->Setup(destination, document, std::move(packager));
    EXPECT_EQ(session->currentState(), MediaExportState::Waiting);
    queue->QueueExportSession(session);
    EXPECT_TRUE(WaitUntil([&] { return session->currentState() == MediaExportState::Ended; }));
    return session;
  }

  // A package writer with complete settings at <folder>/Store.itmsp.
  std::shared_ptr<Tavrel::SiTunesStorePackager> StorePackager() {
    auto settings = Zell::DCreate<Tavrel::SiTunesStorePackageSettings>();
    settings->providerName = std::string("Quillmarsh");
    settings->locale = std::string("en_US");
    settings->titleLocale = std::string("en_US");
    settings->movieName = std::string("Store Film.mov");
    auto packager = Zell::DCreate<Tavrel::SiTunesStorePackager>();
    packager->InitializeWithSettings(std::string(), settings);
    packager->SetSourcePath(loaded.asset->path());
    packager->SetPath(folder.At("Store.itmsp"));
    return packager;
  }

  tavrel::test::LoadedAsset loaded;
  tavrel::test::TemporaryFolder folder{"tavrel-export-media"};
  std::shared_ptr<SDocument> document = Zell::DCreate<SDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  std::shared_ptr<tavrel::test::TestExportQueue> queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  std::vector<std::string> messages;
  tavrel::test::AlertRecorder recorder;
};

TEST_F(ExportSessionMediaTest, ATrimmedPassThroughStartsAtTheTrimmedTimeCode) {
  presentation->trimIn = 400 * kMs;
  presentation->trimOut = 1400 * kMs;
  const std::string destination = folder.At("trimmed.mov");
  auto session = Export(destination);
  EXPECT_EQ(session->exportProgressMessage(), "Complete");
  EXPECT_TRUE(session->exportSuccessful());
  const WrittenMovie movie = ReadMovie(destination);
  EXPECT_NEAR(movie.videoSeconds, 1.0, kFrame + 1e-9);
  EXPECT_EQ(movie.firstTimeCodeFrames, 10 * 3600 * 25 + 10) << "10:00:00:10";
}

// A trim whose out point is its in point is cancelled: the whole movie goes out from its own start
// time code, not from the in point's.
TEST_F(ExportSessionMediaTest, ACancelledTrimExportsTheWholeMovieFromItsOwnTimeCode) {
  presentation->trimIn = 800 * kMs;
  presentation->trimOut = 800 * kMs;
  const std::string destination = folder.At("untrimmed.mov");
  auto session = Export(destination);
  EXPECT_TRUE(session->exportSuccessful());
  const WrittenMovie movie = ReadMovie(destination);
  EXPECT_NEAR(movie.videoSeconds, 2.0, kFrame + 1e-9);
  EXPECT_EQ(movie.firstTimeCodeFrames, 10 * 3600 * 25) << "10:00:00:00";
}

TEST_F(ExportSessionMediaTest, AnInPointAloneExportsToTheEnd) {
  presentation->trimIn = 400 * kMs;
  const std::string destination = folder.At("rest.mov");
  auto session = Export(destination);
  EXPECT_TRUE(session->exportSuccessful());
  EXPECT_NEAR(ReadMovie(destination).videoSeconds, 1.6, kFrame + 1e-9);
}

TEST_F(ExportSessionMediaTest, ACancelledExportLeavesNothingBehind) {
  const std::string destination = folder.At("cancelled.mov");
  auto session = Zell::DCreate<SExportSession>();
  session->Setup(destination, document, nullptr);
  queue->QueueExportSession(session);
  ASSERT_EQ(session->currentState(), MediaExportState::Exporting);
  session->Cancel();
  EXPECT_EQ(session->currentState(), MediaExportState::Ended);
  EXPECT_EQ(session->exportProgressMessage(), "Cancelled");
  EXPECT_FALSE(session->exportSuccessful());
  // Reports still on their way change nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(session->exportProgressMessage(), "Cancelled");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "neither the movie nor its temporary";
}

// A disk too small for the movie: the export fails, and its progress row, its alert, its log line and
// its reason say why, in the system's words; nothing is left on the disk.
TEST_F(ExportSessionMediaTest, AFullDiskFailsTheExportWithTheSystemsReason) {
  tavrel::test::SmallTmpfs disk(64 * 1024);
  if (!disk.Refusal().empty()) GTEST_SKIP() << disk.Refusal();
  tavrel::test::LogCapture log;
  const std::string destination = disk.At("full.mov");
  auto session = Export(destination);
  EXPECT_EQ(session->exportProgressMessage(), "Failed: No space left on device");
  EXPECT_FALSE(session->exportSuccessful());
  EXPECT_EQ(session->FailureReason(), "No space left on device");
  ASSERT_TRUE(WaitUntil([&] { return !recorder.alerts.empty(); }));
  EXPECT_EQ(recorder.alerts, (std::vector<std::string>{"Export Failed | \"full.mov\" could not be exported. | "
                                                       "No space left on device."}));
  // Which call meets the full disk depends on the muxer's buffering (here the trailer, which writes
  // what the interleaver held back): the session's failure line names the reason either way.
  EXPECT_TRUE(log.Contains(": No space left on device.")) << log.Text();
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(destination).parent_path()))
      << "neither the movie nor its temporary";
}

TEST_F(ExportSessionMediaTest, OnlyAStoreMovieLosesItsCleanAperture) {
  presentation->VideoTrack()->cleanAperture = Zell::DThickness(8, 0, 8, 0);
  ASSERT_TRUE(tavrel::test::FreshPreferences());

  const std::string plain = folder.At("plain.mov");
  EXPECT_TRUE(Export(plain)->exportSuccessful());
  EXPECT_FALSE(ReadMovie(plain).cleanAperture.IsEmpty());

  auto packager = StorePackager();
  messages.clear();
  auto session = Export(packager->PackageFolderPath(), packager);
  EXPECT_EQ(session->exportProgressMessage(), "Complete");
  EXPECT_TRUE(session->exportSuccessful());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Packaging..."), messages.end());
  EXPECT_EQ(messages.back(), "Complete");
  EXPECT_TRUE(ReadMovie(session->path()).cleanAperture.IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(packager->PackageFolderPath() + "/metadata.xml"));
}

TEST_F(ExportSessionMediaTest, AFailedPackageIsRemovedWithItsMovie) {
  auto packager = StorePackager();
  auto missing = Zell::DCreate<Tavrel::SiTunesStorePackageAsset>();
  missing->fileType = Tavrel::SiTunesStorePackageAsset::DataFileType::Audio;
  missing->path = folder.At("gone.wav");
  missing->locale = std::string("en_US");
  packager->settings()->secondaryFiles = {missing};
  auto session = Export(packager->PackageFolderPath(), packager);
  EXPECT_EQ(session->exportProgressMessage(), "Failed: The package could not be written.");
  EXPECT_FALSE(session->exportSuccessful());
  EXPECT_FALSE(std::filesystem::exists(packager->PackageFolderPath()));
}

// Sources whose packets a QuickTime movie takes only with decoding times of their own (Matroska stores
// presentation times only, a transport stream may give none): passed through, the movie shows every
// picture of the source, in its order, over 3 s, and its sound lasts as long.
struct SourceCase {
  const char* name;
  const char* fixture;
  bool sound;
};

class ExportSourceTest : public ExportSessionMediaTest, public testing::WithParamInterface<SourceCase> {
 protected:
  ExportSourceTest() : ExportSessionMediaTest(GetParam().fixture) {}
};

TEST_P(ExportSourceTest, ThePassedThroughMovieShowsEveryPictureOfTheSource) {
  const std::string destination = folder.At("movie.mov");
  auto session = Export(destination);
  ASSERT_TRUE(session->exportSuccessful()) << session->exportProgressMessage();
  EXPECT_TRUE(recorder.alerts.empty());
  const std::vector<std::string> source = Frames(loaded.asset->path());
  const std::vector<std::string> movie = Frames(destination);
  ASSERT_EQ(source.size(), 75u);
  ASSERT_EQ(movie.size(), source.size());
  for (size_t i = 0; i < movie.size(); ++i) EXPECT_EQ(movie[i], source[i]) << "frame " << i;
  EXPECT_NEAR(Seconds(destination, "v:0"), 3.0, 1e-6);
  if (GetParam().sound) EXPECT_NEAR(Seconds(destination, "a:0"), 3.0, kFrame);
}

INSTANTIATE_TEST_SUITE_P(Sources, ExportSourceTest,
                         testing::Values(SourceCase{"MatroskaH264Aac", "seek-h264-aac.mkv", true},
                                         SourceCase{"MatroskaHevcAac", "seek-hevc-aac.mkv", true},
                                         SourceCase{"MpegTsWithoutDecodeTimes", "seek-h264-nodts.ts", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A source whose pictures the movie cannot hold passed through fails before anything is written, and
// says why, also where the details dialog was never shown.
TEST(ExportRefusedSourceTest, AVp9SourceFailsWithTheReasonAndLeavesNothing) {
  auto loaded = tavrel::test::LoadFixture("seek-vp9.webm");
  ASSERT_TRUE(loaded.reader);
  ASSERT_EQ(loaded.reader->WaitForIndexer(20000), kOK);
  auto presentation = Zell::DCreate<SPresentation>();
  presentation->asset = loaded.asset;
  presentation->SecondaryAudioChanged({}, false);
  presentation->UpdateDuration(false);
  auto document = Zell::DCreate<SDocument>();
  document->presentation = presentation;
  auto queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  tavrel::test::AlertRecorder recorder;
  tavrel::test::TemporaryFolder folder{"tavrel-export-refused"};
  auto session = Zell::DCreate<SExportSession>();
  session->Setup(folder.At("vp9.mov"), document, nullptr);
  queue->QueueExportSession(session);
  ASSERT_TRUE(WaitUntil([&] { return session->currentState() == MediaExportState::Ended; }));
  EXPECT_EQ(session->exportProgressMessage(), "Failed: Cannot pass Google VP9 through into a QuickTime movie.");
  ASSERT_TRUE(WaitUntil([&] { return !recorder.alerts.empty(); }));
  EXPECT_EQ(recorder.alerts, (std::vector<std::string>{"Export Failed | \"vp9.mov\" could not be exported. | "
                                                       "Cannot pass Google VP9 through into a QuickTime movie."}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// A clip stored 320 x 240 whose display matrix turns it a quarter clockwise: the movie keeps the
// matrix, with the pictures passed through or transcoded as stored, a crop of the shown picture's left
// edge taken from the stored picture's bottom.
class ExportTurnedTest : public ExportSessionMediaTest {
 protected:
  ExportTurnedTest() : ExportSessionMediaTest("display-cw.mp4") {}

  // The first picture shown, in BGRA.
  static RObject<CPixelDataReference> FirstShown(const std::string& path) {
    RObject<CString> name(new CString(path.c_str()));
    RObject<CAssetReader2> reader(CAssetReader2::Create(name.get()));
    if (!reader || reader->WaitForIndexer(20000) != kOK) return {};
    RObject<CAssetVideoDecompressor> video(reader->CreateDecompressedVideoReader(0));
    RObject<CVideoSample> sample;
    if (!video || video->SetOutputFormat(FourCC("BGRA")) != kOK || video->Begin() != kOK ||
        video->ReadSample(*&sample) != kOK)
      return {};
    RObject<CMediaSampleDataReference> data(sample->GetDataReference());
    if (!data || !data->IsType(CPixelDataReference::kType)) return {};
    return RObject<CPixelDataReference>(AddRef(static_cast<CPixelDataReference*>(data.get())));
  }
};

TEST_F(ExportTurnedTest, PassedThroughOrTranscodedTheMovieKeepsTheDisplayMatrix) {
  const WrittenMovie source = ReadMovie(loaded.asset->path());
  ASSERT_EQ(source.displayMatrix.size(), 9u);
  ASSERT_EQ(presentation->VideoTrack()->videoSize(), Zell::DSize(240, 320));

  const std::string passed = folder.At("passed.mov");
  EXPECT_TRUE(Export(passed)->exportSuccessful());
  WrittenMovie movie = ReadMovie(passed);
  EXPECT_EQ(movie.width, 320);
  EXPECT_EQ(movie.height, 240);
  EXPECT_EQ(movie.displayMatrix, source.displayMatrix);

  auto video = presentation->VideoTrack();
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  compressor->track = video;
  video->compressor = compressor;
  presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  video->crop = Zell::DThickness(20, 0, 0, 0);
  ASSERT_EQ(video->exportPictureSize(), Zell::DSize(220, 320));
  const std::string transcoded = folder.At("transcoded.mov");
  EXPECT_TRUE(Export(transcoded)->exportSuccessful());
  movie = ReadMovie(transcoded);
  EXPECT_EQ(movie.width, 320);
  EXPECT_EQ(movie.height, 220);
  EXPECT_EQ(movie.displayMatrix, source.displayMatrix);

  // Shown, the movie is the source's shown picture less its 20 left columns.
  RObject<CPixelDataReference> from = FirstShown(loaded.asset->path());
  RObject<CPixelDataReference> to = FirstShown(transcoded);
  ASSERT_TRUE(from && to);
  ASSERT_EQ(to->GetWidth(), 220);
  ASSERT_EQ(to->GetHeight(), 320);
  CLockedDataReference a(from.get()), b(to.get());
  double difference = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 220 * 4; ++x)
      difference += std::abs(int(a.GetData()[size_t(y) * size_t(from->GetLayout().stride[0]) + size_t(x + 20 * 4)]) -
                             int(b.GetData()[size_t(y) * size_t(to->GetLayout().stride[0]) + size_t(x)]));
  EXPECT_LT(difference / (220.0 * 320 * 4), 4.0);
}

// A trim whose in point is no key frame, over reordered frames: the movie, passed through or
// transcoded, starts at the in frame and ends at the frame before the out point, undamaged; the
// sound and the time code start there too. Frames are told apart by their pictures (the source's
// pattern moves from frame to frame), decoded by the ffmpeg command.
class ExportTrimTest : public ExportSessionMediaTest {
 protected:
  ExportTrimTest() : ExportSessionMediaTest("export-gop.mov") {}

  // The movie's frames are the source's frames first to first + count - 1.
  void ExpectFrames(const std::string& path, int first, int count) {
    const std::vector<std::string> source = Frames(loaded.asset->path());
    const std::vector<std::string> movie = Frames(path);
    ASSERT_EQ(source.size(), 100u);
    EXPECT_EQ(int(movie.size()), count);
    for (size_t i = 0; i < movie.size() && first + i < source.size(); ++i)
      EXPECT_LT(Difference(movie[i], source[first + i]), 2.0)
          << "frame " << i << " of the movie is not " << first + i << " of the source";
  }
};

TEST_F(ExportTrimTest, OneSegmentCutsPictureSoundAndTimeCodeAtTheFrames) {
  // Frames 30 to 69: 1.6 s from 1.2 s (the key frames are 0 and 100).
  presentation->trimIn = 1200 * kMs;
  presentation->trimOut = 2800 * kMs;
  const std::string passed = folder.At("trim-passed.mov");
  ASSERT_TRUE(Export(passed)->exportSuccessful());
  ExpectFrames(passed, 30, 40);
  EXPECT_NEAR(Seconds(passed, "v:0"), 1.6, kFrame / 2);
  EXPECT_NEAR(Seconds(passed, "a:0"), 1.6, kFrame / 2);
  EXPECT_EQ(ReadMovie(passed).firstTimeCodeFrames, 10 * 3600 * 25 + 30) << "10:00:01:05";

  auto video = presentation->VideoTrack();
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  compressor->track = video;
  video->compressor = compressor;
  presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  const std::string transcoded = folder.At("trim-transcoded.mov");
  ASSERT_TRUE(Export(transcoded)->exportSuccessful());
  const std::vector<std::string> source = Frames(loaded.asset->path());
  const std::vector<std::string> movie = Frames(transcoded);
  ASSERT_EQ(movie.size(), 40u);
  ASSERT_EQ(source.size(), 100u);
  // ProRes is near the source, and nearer to its own frame than to a neighbour.
  for (size_t i : {size_t(0), size_t(39)}) {
    EXPECT_LT(Difference(movie[i], source[30 + i]), 3.0) << i;
    EXPECT_LT(Difference(movie[i], source[30 + i]), Difference(movie[i], source[29 + i])) << i;
    EXPECT_LT(Difference(movie[i], source[30 + i]), Difference(movie[i], source[31 + i])) << i;
  }
  EXPECT_NEAR(Seconds(transcoded, "v:0"), 1.6, kFrame / 2);
  EXPECT_NEAR(Seconds(transcoded, "a:0"), 1.6, kFrame / 2);
  EXPECT_EQ(ReadMovie(transcoded).firstTimeCodeFrames, 10 * 3600 * 25 + 30);
}

// A trimmed pass-through export starts at the key frame before its in point and runs on to the
// picture decoded after its out point, its edit list hiding what lies outside the trim. Opened
// again, the movie is the trim alone: its decoded pictures and sound start at the in point and end
// at the out point, and a pass-through export of it carries those 40 frames and 1.6 s of sound only.
TEST_F(ExportTrimTest, ATrimmedExportShowsAndPassesOnOnlyItsEditedFrames) {
  presentation->trimIn = 1200 * kMs;
  presentation->trimOut = 2800 * kMs;
  const std::string passed = folder.At("trim-passed.mov");
  ASSERT_TRUE(Export(passed)->exportSuccessful());
  ASSERT_GT(std::atoi(Output("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                             "stream=nb_read_packets -of csv=p=0 '" +
                             passed + "'")
                          .c_str()),
            40)
      << "the movie holds no hidden samples: nothing to test";
  // Its sound ends at the out point too, inside the packet that crosses it.
  EXPECT_NEAR(Seconds(passed, "a:0"), 1.6, 0.5 / 48000);

  RObject<CString> name(new CString(passed.c_str()));
  RObject<CAssetReader2> reader(CAssetReader2::Create(name.get()));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->WaitForIndexer(20000), kOK);
  auto asset = Zell::DCreate<MoxAsset>();
  ASSERT_EQ(asset->LoadTracks(reader.get()).Type(), Zell::DError::kNoError);
  auto trimmed = Zell::DCreate<SPresentation>();
  trimmed->asset = asset;
  trimmed->SecondaryAudioChanged({}, false);
  trimmed->UpdateDuration(false);
  EXPECT_NEAR(trimmed->durationSeconds(), 1.6, 1e-4);

  // The frames read: 40, from 0 on, one frame apart.
  MoxPtr<CAssetVideoDecompressor> pictures = trimmed->CreateDecompressedVideoReader();
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->Begin(), kOK);
  RObject<CVideoProperties> properties(pictures->GetProperties());
  ASSERT_TRUE(properties);
  const int64_t fd = properties->GetFrameDuration();
  std::vector<int64_t> times;
  for (CVideoSample* sample = nullptr; times.size() < 200 && pictures->ReadSample(sample) == kOK && sample;
       sample = nullptr) {
    times.push_back(sample->GetTime());
    sample->Release();
  }
  ASSERT_EQ(times.size(), 40u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], int64_t(i) * fd) << i;
  EXPECT_EQ(pictures->GetEndTime(), 40 * fd);

  // The sound played: 1.6 s from 0.
  MoxPtr<CAssetAudioReader> sound = trimmed->audioTracks().front()->CreateDecompressedAudioReader(FourCC("fl32"), 0);
  ASSERT_TRUE(sound);
  ASSERT_EQ(sound->Begin(), kOK);
  int64_t first = -1, frames = 0;
  for (CAudioSample* sample = nullptr; sound->ReadSample(sample) == kOK && sample; sample = nullptr) {
    if (first < 0) first = sample->GetTime();
    frames += sample->GetPackets();
    sample->Release();
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(frames, 76800);

  // Passed through again, whole.
  presentation = trimmed;
  document = Zell::DCreate<SDocument>();
  document->presentation = trimmed;
  const std::string again = folder.At("trim-passed-again.mov");
  ASSERT_TRUE(Export(again)->exportSuccessful());
  ExpectFrames(again, 30, 40);
  EXPECT_NEAR(Seconds(again, "v:0"), 1.6, kFrame / 2);
  EXPECT_NEAR(Seconds(again, "a:0"), 1.6, 0.5 / 48000);
  EXPECT_EQ(ReadMovie(again).firstTimeCodeFrames, 10 * 3600 * 25 + 30) << "10:00:01:05";
}

}  // namespace

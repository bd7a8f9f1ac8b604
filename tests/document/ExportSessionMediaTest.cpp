// The export session over the media layer itself: a generated 2 s clip at 25 fps whose time code
// starts at 10:00:00:00, exported trimmed, cancelled, and as the movie of a store package.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "PackageTestSupport.h"
#include "media/MediaFixtures.h"
#include "media/presentation/SPresentation.h"
#include "mox/base/RObject.h"
#include "mox/reader/CVideoIndexer.h"
#include "mox/time/CTimeCode.h"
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
  CTimeCode first;
  if (video->GetFirstSampleTimeCode(first) >= 0) movie.firstTimeCodeFrames = first.GetTotalFrames();
  return movie;
}

class ExportSessionMediaTest : public testing::Test {
 protected:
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

  tavrel::test::LoadedAsset loaded = tavrel::test::LoadFixture("export-tc10.mov");
  tavrel::test::TemporaryFolder folder{"tavrel-export-media"};
  std::shared_ptr<SDocument> document = Zell::DCreate<SDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  std::shared_ptr<tavrel::test::TestExportQueue> queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  std::vector<std::string> messages;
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
  EXPECT_EQ(session->exportProgressMessage(), "Failed");
  EXPECT_FALSE(session->exportSuccessful());
  EXPECT_FALSE(std::filesystem::exists(packager->PackageFolderPath()));
}

}  // namespace

// The document's indexing: a file indexed before it is opened, a file and an added audio file that
// both report (the end of indexing waits for the last, the progress shown is the least, the end
// arrives on the UI thread), an added file that fails, and a document that goes while its file is
// still being indexed.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentLifecycleSupport.h"
#include "media/asset/MoxAsset.h"
#include "mox/base/CString.h"
#include "mox/base/FourCC.h"
#include "support/LogCapture.h"

namespace Mox = Quillmarsh::Mox;

namespace tavrel::test {
namespace {

constexpr int32_t kRunning = Mox::CAssetReader2::kProgressRunning;
constexpr int32_t kDone = Mox::CAssetReader2::kProgressDone;

// An added audio file, opened and loaded as the application adds one.
std::shared_ptr<MoxAsset> AddedFile(const std::string& name) {
  Mox::RObject<Mox::CString> path(new Mox::CString(FixturePath(name).c_str()));
  Mox::RObject<Mox::CAssetReader2> reader(new Mox::CAssetReader2());
  if (reader->Open(path.get()) != Mox::kOK) return nullptr;
  auto asset = Zell::DCreate<MoxAsset>();
  asset->LoadTracks(reader.get());
  return asset;
}

using IndexingTest = LifecycleTest;

TEST_F(IndexingTest, AFileIndexedBeforeTheOpenIsDoneAtOnce) {
  ASSERT_EQ(document->Open(FixturePath("quicktime.mov")).Type(), Zell::DError::kNoError);
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 1.0);
  EXPECT_FALSE(document->IsIndexing());
  EXPECT_EQ(document->durationUpdates, std::vector<bool>{false});
  EXPECT_GT(document->inspectPresentation()->durationTicks(), 0);
}

TEST_F(IndexingTest, TheFileAndAnAddedFileBothEndBeforeIndexingDoes) {
  document->driveIndexing = true;
  ASSERT_EQ(document->Open(FixturePath("quicktime.mov")).Type(), Zell::DError::kNoError);
  EXPECT_TRUE(document->IsIndexing());
  EXPECT_EQ(document->durationUpdates, std::vector<bool>{true});
  auto added = AddedFile("tone.wav");
  ASSERT_TRUE(added);
  document->documentModel()->secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{added};
  ASSERT_EQ(document->driven.size(), 2u);
  EXPECT_EQ(document->driven[1].reader, added->Reader().get());
  EXPECT_EQ(document->inspectPresentation()->audioTracks().size(), 3u);

  std::vector<std::thread::id> endThreads;
  auto observer = Zell::DCreate<Zell::DObject>();
  document->documentModel()->AddObserver(observer, "IsIndexing",
                                         [&] { endThreads.push_back(std::this_thread::get_id()); });

  // The short added file ends first; the long file is still at 40 %.
  std::thread([&] {
    document->Report(0, 0.4, kRunning);
    document->Report(1, 0.7, kRunning);
  }).join();
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 0.4);
  std::thread([&] { document->Report(1, 1.0, kDone); }).join();
  ASSERT_TRUE(RunPostedWork());
  EXPECT_TRUE(document->IsIndexing());
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 0.4);
  EXPECT_TRUE(endThreads.empty());

  std::thread([&] { document->Report(0, 1.0, kDone); }).join();
  // Posted: nothing has changed before the loop runs.
  EXPECT_TRUE(document->IsIndexing());
  ASSERT_TRUE(RunLoopUntil([&] { return !document->IsIndexing(); }));
  EXPECT_EQ(endThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 1.0);
  EXPECT_FALSE(document->durationUpdates.back());
}

TEST_F(IndexingTest, AnAddedFileTakenAwayNoLongerHoldsIndexingUp) {
  document->driveIndexing = true;
  ASSERT_EQ(document->Open(FixturePath("quicktime.mov")).Type(), Zell::DError::kNoError);
  auto added = AddedFile("tone.wav");
  ASSERT_TRUE(added);
  document->documentModel()->secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{added};
  ASSERT_EQ(document->driven.size(), 2u);
  std::thread([&] { document->Report(0, 1.0, kDone); }).join();
  ASSERT_TRUE(RunPostedWork());
  EXPECT_TRUE(document->IsIndexing());
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 0.0);

  document->documentModel()->secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{};
  EXPECT_FALSE(document->IsIndexing());
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 1.0);
}

TEST_F(IndexingTest, TheRealIndexerEndsIndexing) {
  document->waitForIndexer = false;
  ASSERT_EQ(document->Open(FixturePath("seek-h264.ts")).Type(), Zell::DError::kNoError);
  ASSERT_TRUE(RunLoopUntil([&] { return !document->IsIndexing(); }));
  EXPECT_DOUBLE_EQ(document->IndexingProgress(), 1.0);
  EXPECT_FALSE(document->durationUpdates.back());
}

TEST_F(IndexingTest, AnAddedFileThatCannotBeTakenShowsAnAudioError) {
  ASSERT_EQ(document->Open(FixturePath("quicktime.mov")).Type(), Zell::DError::kNoError);
  auto added = AddedFile("audio30.mka");  // more tracks than a presentation takes
  ASSERT_TRUE(added);
  added->Reader()->WaitForIndexer(10000);
  LogCapture log;
  document->documentModel()->secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{added};
  EXPECT_TRUE(log.Contains("Alert: Audio Error: ")) << log.Text();
  EXPECT_FALSE(document->IsIndexing());
  EXPECT_TRUE(document->documentModel()->isIndexing.Populated());
}

TEST_F(IndexingTest, ADocumentThatGoesWhileIndexingIgnoresTheRest) {
  std::weak_ptr<SDocument> gone = document;
  document->waitForIndexer = false;
  ASSERT_EQ(document->Open(FixturePath("seek-h264.ts")).Type(), Zell::DError::kNoError);
  auto added = AddedFile("seek-aac.mkv");
  ASSERT_TRUE(added);
  document->documentModel()->secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{added};
  // Chapter frames are being decoded from the file too.
  document->chapters = std::vector<std::shared_ptr<SChapter>>{Zell::DCreate<SChapter>(), Zell::DCreate<SChapter>()};
  document->editMode = Mox::FourCC("edit");
  added.reset();
  document.reset();
  EXPECT_TRUE(gone.expired());
  // An end posted before the document went finds nothing.
  EXPECT_TRUE(RunPostedWork());
}

}  // namespace
}  // namespace tavrel::test

/*
 * Exercises MoxAsset on fixture files and on assets built empty: loading tracks and metadata
 * through a reader, offering the standard metadata keys not yet in use, copying, clearing and
 * refusing writes by key path. Most tests let LoadFixture open and load a file, assert that the
 * reader exists, and then look at what the asset holds. The metadata tests rest on one chain:
 * setting the metadata list works out the offered list anew, but just while the asset has a
 * reader. The progress tests cover lifetime, since several assets can share one reader and the
 * progress function set on it stays until the last of them is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "mox/format/ContainerFormat.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace Quillmarsh::Mox;
using tavrel::test::FixturePath;
using tavrel::test::LoadFixture;

namespace {

// Namespace of the standard keys. The prefix with nothing after it is not itself a consumer key.
const std::string kPrefix = "com.apple.quicktime.";

// Gives one entry per object, in list order, so a comparison checks count and order as well as
// names. An object of another type leaves a marker instead of being skipped, which makes the
// comparison fail visibly rather than shorten the list.
std::vector<std::string> Keys(const Zell::DObjectVector& items) {
  std::vector<std::string> keys;
  for (const auto& object : items) {
    auto item = Zell::DCast<MoxMetadata>(object);
    keys.push_back(item ? item->key() : "<not metadata>");
  }
  return keys;
}

// Works on its own copy of the list: "title" comes back as "com.apple.quicktime.title", in the
// same position.
std::vector<std::string> Prefixed(std::vector<std::string> names) {
  for (auto& name : names) name = kPrefix + name;
  return names;
}

// Sets the key alone, which is enough for tests that look at keys and counts.
std::shared_ptr<MoxMetadata> Item(const std::string& key) {
  auto item = Zell::DCreate<MoxMetadata>();
  item->key = key;
  return item;
}

// Registers the counter for the asset's announcements. The returned value is the count at
// registration, so tests read the shared counter later instead. The callback holds its own share
// of the counter, which therefore lives as long as the callback does.
int AssetChangedCount(const std::shared_ptr<MoxAsset>& asset, const std::shared_ptr<Zell::DObject>& observer,
                      std::shared_ptr<int> counter) {
  asset->assetChanged.AddObserver(observer, [counter] { ++*counter; });
  return *counter;
}

// Two media over the limit make LoadTracks return an error although the asset is filled, so a
// caller must not take an error to mean that nothing was loaded.
TEST(MoxAssetTest, ThirtyAudioMediaLoadTwentyEightAndReportTheLimit) {
  // Opened by hand rather than with LoadFixture, because the observer has to be registered before
  // LoadTracks announces the change.
  auto reader = tavrel::test::OpenFixture("media-audio30.mov");
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->GetAudioMediaCount(), 30);
  auto asset = Zell::DCreate<MoxAsset>();
  auto observer = Zell::DCreate<Zell::DObject>();
  auto fired = std::make_shared<int>(0);
  AssetChangedCount(asset, observer, fired);

  const Zell::DError result = asset->LoadTracks(reader.get());

  EXPECT_EQ(result.Type(), 0x646F6821u);  // 'doh!'
  EXPECT_EQ(result.Message(), "The maximum number of audio tracks allowed is 28.");
  EXPECT_EQ(result.RecoverySuggestion(), "The excess audio tracks will be ignored.");
  const auto tracks = asset->audioTracks();
  ASSERT_EQ(tracks.size(), 28u);
  EXPECT_EQ(asset->SizeForKeyPath("AudioTracks"), 28);
  // List position and TrackIndex agree from 0 to 27, with no gap left by the ignored media.
  for (size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(tracks[i]->TrackIndex(), int32_t(i));
  // Loading goes on after the limit: subtitles, container, metadata, and the announcement once.
  EXPECT_EQ(asset->subtitleTracks().size(), 1u);
  EXPECT_FALSE(asset->videoTrack());
  const auto keys = Keys(asset->metadata());
  EXPECT_NE(std::find(keys.begin(), keys.end(), kPrefix + "title"), keys.end());
  // There are 17 standard keys and the file uses one of them, the title: 17 - 1 = 16.
  EXPECT_EQ(asset->availableMetadata().size(), 16u);
  EXPECT_EQ(asset->containerType(), ContainerFormat::QuickTime);
  EXPECT_EQ(*fired, 1);
}

// The boundary case: exactly 28 media are within the limit, so the error may start at 29 and not
// before.
TEST(MoxAssetTest, TwentyEightAudioMediaAreAllLoadedWithoutAnError) {
  auto loaded = LoadFixture("media-audio28.mov");
  ASSERT_TRUE(loaded.reader);
  ASSERT_EQ(loaded.reader->GetAudioMediaCount(), 28);
  EXPECT_EQ(loaded.result.Type(), Zell::Dok.Type());
  ASSERT_EQ(loaded.asset->audioTracks().size(), 28u);
  EXPECT_EQ(loaded.asset->audioTracks().back()->TrackIndex(), 27);
  EXPECT_FALSE(loaded.asset->videoTrack());
  // Absence shows through key paths too: neither the missing video track nor the subtitle list
  // counts as populated.
  EXPECT_FALSE(loaded.asset->IsPopulatedForKeyPath("VideoTrack"));
  EXPECT_FALSE(loaded.asset->IsPopulatedForKeyPath("SubtitleTracks"));
}

// The name is derived from containerType, so setting the code alone has to change it. A code
// without a name must give an empty string and not keep the name of the code before it.
TEST(MoxAssetTest, AContainerCodeWithoutANameGivesAnEmptyName) {
  auto asset = Zell::DCreate<MoxAsset>();
  asset->containerType = FourCC("mp4 ");
  EXPECT_EQ(asset->containerFormatName(), ContainerFormat::GetName(FourCC("mp4 ")));
  asset->containerType = FourCC("zzzz");
  EXPECT_EQ(asset->containerFormatName(), "");
}

TEST(MoxAssetTest, QuickTimeFileFillsTheContainerPropertiesAndTracks) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto& asset = *loaded.asset;
  const std::string path = FixturePath("quicktime.mov");
  EXPECT_EQ(loaded.result.Type(), Zell::Dok.Type());
  EXPECT_EQ(asset.path(), path);
  // The directory ends before the last slash: "/a/b/quicktime.mov" gives "/a/b", without a
  // trailing slash.
  EXPECT_EQ(asset.AsStringForKeyPath("Directory"), path.substr(0, path.rfind('/')));
  EXPECT_EQ(asset.AsStringForKeyPath("Filename"), "quicktime.mov");
  EXPECT_EQ(asset.AsInt64ForKeyPath("Filesize"), int64_t(std::filesystem::file_size(path)));
  // One property read in two ways, as a four-character code and as text. The text keeps the blank
  // that fills the code up to four characters.
  EXPECT_EQ(asset.AsFourForKeyPath("ContainerType"), ContainerFormat::QuickTime);
  EXPECT_EQ(asset.AsStringForKeyPath("ContainerType"), "mov ");
  EXPECT_EQ(asset.AsStringForKeyPath("ContainerFormatName"), ContainerFormat::GetName(ContainerFormat::QuickTime));
  EXPECT_FALSE(asset.AsStringForKeyPath("CreationDate").empty());
  EXPECT_FALSE(asset.AsStringForKeyPath("ModificationDate").empty());
  // The duration is an estimate, so it is compared with a tolerance and not for equality.
  EXPECT_NEAR(asset.AsDoubleForKeyPath("EstimatedDuration"), 2.0, 0.1);
  EXPECT_GT(asset.AsInt64ForKeyPath("BitRate"), 0);
  EXPECT_EQ(asset.AsInt64ForKeyPath("BitRate"), loaded.reader->GetBitRate());
  EXPECT_EQ(asset.ReaderPath(), path);
  // The asset keeps the very reader given to LoadTracks and does not open the file a second time
  // for itself.
  EXPECT_EQ(asset.Reader().get(), loaded.reader.get());
  EXPECT_EQ(asset.ModelTypeName(), "Asset");
  EXPECT_EQ(MoxAsset::DefaultFileExtension(), "mov");

  auto video = asset.videoTrack();
  ASSERT_TRUE(video);
  EXPECT_EQ(video->ModelTypeName(), "VideoTrack");
  EXPECT_EQ(video->TrackIndex(), 0);
  EXPECT_EQ(video->Asset().get(), &asset);
  EXPECT_EQ(asset.AsSizeForKeyPath("VideoTrack.VideoSize"), Zell::DSize(320, 240));
  ASSERT_EQ(asset.audioTracks().size(), 2u);
  // Track numbers run within each kind of track: the second audio track is 1 although the video
  // track already has 0.
  EXPECT_EQ(asset.AudioTrackAtIndex(1)->TrackIndex(), 1);
  EXPECT_EQ(asset.AudioTrackAtIndex(0)->ModelTypeName(), "AudioTrack");
  ASSERT_EQ(asset.subtitleTracks().size(), 1u);
  EXPECT_EQ(asset.subtitleTracks()[0]->ModelTypeName(), "SubtitleTrack");
}

// The file has two audio tracks, so 0 and 1 are valid and 2 is the first index past the end. Both
// sides of the range give an empty pointer instead of failing.
TEST(MoxAssetTest, AudioTrackAtIndexOutsideTheListIsEmpty) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  EXPECT_FALSE(loaded.asset->AudioTrackAtIndex(-1));
  EXPECT_FALSE(loaded.asset->AudioTrackAtIndex(2));
  EXPECT_EQ(loaded.asset->AudioTrackAtIndex(0), loaded.asset->audioTracks()[0]);
}

// Title and artist come from the file, which leaves 17 - 2 = 15 standard keys to offer.
TEST(MoxAssetTest, TitleAndArtistAreTheConsumerItemsAndTheOtherFifteenAreOffered) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto& asset = *loaded.asset;
  std::vector<std::shared_ptr<MoxMetadata>> consumer;
  for (const auto& object : asset.metadata()) {
    auto item = Zell::DCast<MoxMetadata>(object);
    ASSERT_TRUE(item);
    // Keeps just the items in the consumer namespace, so the count of two does not depend on what
    // else the file carries.
    if (item->isForConsumer()) consumer.push_back(item);
  }
  ASSERT_EQ(consumer.size(), 2u);
  // Sorted by key so that the checks below do not depend on the order of the items in the asset:
  // "artist" comes before "title".
  std::sort(consumer.begin(), consumer.end(), [](auto& a, auto& b) { return a->key() < b->key(); });
  EXPECT_EQ(consumer[0]->key(), kPrefix + "artist");
  EXPECT_EQ(consumer[0]->value(), "Fixture Artist");
  EXPECT_EQ(consumer[0]->keyDescription(), "Artist");
  EXPECT_EQ(consumer[1]->key(), kPrefix + "title");
  EXPECT_EQ(consumer[1]->value(), "Fixture Title");
  EXPECT_EQ(consumer[1]->propertyType(), MoxMetadata::PropertyTypeEnum::Text);
  EXPECT_EQ(consumer[1]->AsStringForKeyPath("PropertyType"), "utf8");

  // The offered keys are in alphabetical order, which differs from the order StandardMetadataKeys
  // returns.
  EXPECT_EQ(
      Keys(asset.availableMetadata()),
      Prefixed({"album", "author", "collection.user", "comment", "copyright", "creationdate", "description", "director",
                "genre", "information", "keywords", "location.ISO6709", "producer", "publisher", "year"}));
  // Offered items are blanks to be filled in: they have a key and a description, but an empty
  // value and a property type of 0, unlike the items loaded from the file.
  for (const auto& object : asset.availableMetadata()) {
    auto item = Zell::DCast<MoxMetadata>(object);
    EXPECT_TRUE(item->isForConsumer());
    EXPECT_EQ(item->value(), "");
    EXPECT_EQ(item->AsFourForKeyPath("PropertyType"), 0u);
    EXPECT_FALSE(item->keyDescription().empty()) << item->key();
  }
  // The controllers arrange exactly the two lists.
  EXPECT_EQ(asset.AsVectorForKeyPath("MetadataController.ArrangedObjects"), asset.metadata());
  EXPECT_EQ(asset.AsVectorForKeyPath("AvailableMetadataController.ArrangedObjects"), asset.availableMetadata());
}

// Assigning a new list has to work out the offered keys again from the new contents: the file's
// title and artist are gone from it, so both are offered once more.
TEST(MoxAssetTest, EditingTheMetadataOffersTheStandardKeysItNoLongerUses) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto& asset = *loaded.asset;
  // Only the prefix is compared case-sensitively as part of the key: "Title" does not use "title".
  asset.metadata = Zell::DObjectVector{Item(kPrefix + "Title"), Item(kPrefix + "album"), Item(kPrefix + "album")};
  auto offered = Keys(asset.availableMetadata());
  // Of the 17 standard keys just "album" is in use, and listing it twice takes it away once: 17 -
  // 1 = 16.
  EXPECT_EQ(offered.size(), 16u);
  EXPECT_NE(std::find(offered.begin(), offered.end(), kPrefix + "title"), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), kPrefix + "album"), offered.end());
  EXPECT_NE(std::find(offered.begin(), offered.end(), kPrefix + "year"), offered.end());

  // The reader is still in place, so an empty list offers all 17 keys. Without a reader the
  // offered list would stay empty.
  asset.metadata = Zell::DObjectVector{};
  EXPECT_EQ(Keys(asset.availableMetadata()),
            Prefixed({"album", "artist", "author", "collection.user", "comment", "copyright", "creationdate",
                      "description", "director", "genre", "information", "keywords", "location.ISO6709", "producer",
                      "publisher", "title", "year"}));
}

// This order is fixed and not alphabetical: "title" follows "director", and "collection.user"
// comes last.
TEST(MoxAssetTest, StandardKeysInTheirDocumentedOrder) {
  const auto keys = MoxAsset::StandardMetadataKeys();
  EXPECT_EQ(keys, Prefixed({"album", "artist", "author", "comment", "copyright", "creationdate", "description",
                            "director", "title", "genre", "information", "keywords", "location.ISO6709", "producer",
                            "publisher", "year", "collection.user"}));
  // Asking again gives the same keys in the same order, so a call must not extend or reorder what
  // the next one returns.
  EXPECT_EQ(MoxAsset::StandardMetadataKeys(), keys);
}

// The name becomes part of the GoogleTest test name, which has to be unique and made of letters,
// digits and underscores, so the key with its dots cannot serve for it.
struct ConsumerKeyCase {
  const char* name;
  std::string key;
  bool consumer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. The quotes keep the empty key visible in a failure message.
void PrintTo(const ConsumerKeyCase& c, std::ostream* os) { *os << '"' << c.key << '"'; }

class ConsumerKey : public testing::TestWithParam<ConsumerKeyCase> {};

// A consumer key needs the exact lower-case prefix and at least one character after it. What
// follows is not looked up among the standard keys: "TITLE" is not one of them and still counts.
TEST_P(ConsumerKey, OnlyKeysOfTheNamespaceAreForConsumers) {
  EXPECT_EQ(MoxAsset::IsConsumerKey(GetParam().key), GetParam().consumer);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsumerKey,
                         testing::Values(ConsumerKeyCase{"Title", kPrefix + "title", true},
                                         ConsumerKeyCase{"CapitalName", kPrefix + "TITLE", true},
                                         ConsumerKeyCase{"PrefixAlone", kPrefix, false},
                                         ConsumerKeyCase{"OtherNamespace", "com.example.title", false},
                                         ConsumerKeyCase{"CapitalPrefix", "COM.APPLE.QUICKTIME.title", false},
                                         ConsumerKeyCase{"Generic", "major_brand", false},
                                         ConsumerKeyCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Metadata set without a reader still reaches its controller, but no standard keys are offered for
// it.
TEST(MoxAssetTest, AnEmptyAssetHasNoReaderAndItsMetadataReactionsAreInert) {
  auto asset = Zell::DCreate<MoxAsset>();
  EXPECT_FALSE(asset->Reader());
  EXPECT_EQ(asset->ReaderPath(), "");
  ASSERT_TRUE(asset->metadataController());
  ASSERT_TRUE(asset->availableMetadataController());
  asset->metadata = Zell::DObjectVector{Item(kPrefix + "title")};
  EXPECT_EQ(asset->metadataController()->arrangedObjects().size(), 1u);
  EXPECT_TRUE(asset->availableMetadata().empty());
  // Called directly, these have to return quietly when there is no reader, and the offered list
  // must stay empty afterwards.
  asset->UpdateMetadata();
  asset->LoadMetadata();
  asset->UpdateDurations();
  EXPECT_TRUE(asset->availableMetadata().empty());
}

// A null reader gives an error and no announcement. The track limit differs: there the error comes
// with a filled asset and one announcement.
TEST(MoxAssetTest, LoadingWithoutAReaderFailsAndAnnouncesNothing) {
  auto asset = Zell::DCreate<MoxAsset>();
  auto observer = Zell::DCreate<Zell::DObject>();
  auto fired = std::make_shared<int>(0);
  AssetChangedCount(asset, observer, fired);
  EXPECT_NE(asset->LoadTracks(nullptr).Type(), 0u);
  EXPECT_EQ(*fired, 0);
  EXPECT_FALSE(asset->Reader());
}

// CopyFrom has to take over the reader before it sets the metadata, because setting metadata
// offers nothing while the asset has no reader. In the other order the copy could end with an
// empty offered list instead of 15 keys.
TEST(MoxAssetTest, CopyOfALoadedAssetSharesItsReaderBeforeTheMetadataArrives) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto copy = Zell::DCreate<MoxAsset>();
  copy->CopyFrom(loaded.asset);
  EXPECT_EQ(copy->Reader().get(), loaded.reader.get());
  EXPECT_EQ(copy->ReaderPath(), FixturePath("quicktime.mov"));
  EXPECT_EQ(copy->metadata(), loaded.asset->metadata());
  // The pointers are equal: the copy refers to the same video track object and does not clone it.
  EXPECT_EQ(copy->videoTrack(), loaded.asset->videoTrack());
  EXPECT_EQ(copy->AsStringForKeyPath("CreationDate"), loaded.asset->AsStringForKeyPath("CreationDate"));
  // The offered items were worked out with the reader in place: the same 15 keys.
  EXPECT_EQ(Keys(copy->availableMetadata()), Keys(loaded.asset->availableMetadata()));
  EXPECT_EQ(copy->availableMetadata().size(), 15u);

  // Copying an asset without a reader leaves the copy without one.
  copy->CopyFrom(Zell::DCreate<MoxAsset>());
  EXPECT_FALSE(copy->Reader());
}

TEST(MoxAssetTest, ClearReleasesTheReader) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  // The fixture's own handle keeps the reader alive after Clear, so the count can still be read.
  // Exactly one reference, the asset's, has to be gone.
  const int32_t held = loaded.reader->GetReferenceCount();
  loaded.asset->Clear();
  EXPECT_FALSE(loaded.asset->Reader());
  EXPECT_EQ(loaded.reader->GetReferenceCount(), held - 1);
  EXPECT_EQ(loaded.asset->path(), "");
  EXPECT_FALSE(loaded.asset->videoTrack());
  // The track no longer finds a reader through its asset.
  auto again = LoadFixture("quicktime.mov");
  // Keeps the track alive past Clear, which drops the asset's own pointer to it.
  auto track = again.asset->videoTrack();
  again.asset->Clear();
  EXPECT_FALSE(track->Reader());
}

// A refused write by key path returns false, leaves the value as it was and logs the property's
// name.
TEST(MoxAssetTest, ReadOnlyPropertiesRefuseOutsideWrites) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto& asset = *loaded.asset;
  const std::string created = asset.creationDate();
  tavrel::test::LogCapture log;
  EXPECT_FALSE(asset.SetStringForKeyPath("CreationDate", "yesterday"));
  EXPECT_FALSE(asset.SetStringForKeyPath("ModificationDate", "today"));
  EXPECT_FALSE(asset.SetDoubleForKeyPath("EstimatedDuration", 99.0));
  EXPECT_EQ(asset.creationDate(), created);
  EXPECT_NEAR(asset.estimatedDuration(), 2.0, 0.1);
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set CreationDate"));
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set EstimatedDuration"));
}

// The context is the address of an int, which has to stay valid while the function is registered.
void NoteProgress(double, int32_t, void* context) { ++*static_cast<int*>(context); }

// Three assets share the reader: one loaded with the fixture, one through LoadTracks on the same
// reader and one through CopyFrom. The asset that loaded first is destroyed first, so the function
// cannot simply belong to it; it has to go with whichever asset is last.
TEST(MoxAssetTest, ASharedReadersProgressFunctionGoesOnlyWithItsLastAsset) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto second = Zell::DCreate<MoxAsset>();
  second->LoadTracks(loaded.reader.get());
  auto copy = Zell::DCreate<MoxAsset>();
  copy->CopyFrom(loaded.asset);
  int calls = 0;
  loaded.reader->SetProgressFunction(NoteProgress, &calls);

  loaded.asset.reset();
  EXPECT_TRUE(loaded.reader->HasProgressFunction());
  copy.reset();
  EXPECT_TRUE(loaded.reader->HasProgressFunction());
  second.reset();
  EXPECT_FALSE(loaded.reader->HasProgressFunction());
}

// A progress call that stays inside until released.
struct BlockingProgress {
  // Guards the three flags below. The one condition variable serves both directions: the call
  // reports that it has entered, and the test reports that it may go on.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool release = false;
  bool finished = false;

  // Static, so that it fits a plain function pointer; the object travels as the context.
  static void Call(double, int32_t, void* context) {
    auto* self = static_cast<BlockingProgress*>(context);
    std::unique_lock lock(self->mutex);
    self->entered = true;
    self->changed.notify_all();
    // Waiting gives up the mutex, so the test can set the flag meanwhile. The predicate covers a
    // release that came before the wait and wake-ups without a cause. The flag stays set, so a
    // later call would pass straight through.
    self->changed.wait(lock, [self] { return self->release; });
    self->finished = true;
  }
};

// Destruction has to remove the progress function and also wait for a call that is still inside
// it. Otherwise the call could go on using a context that its owner has already given up.
TEST(MoxAssetTest, DestroyingTheLastAssetWaitsForARunningProgressCall) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  // Indexing has to be over first, so that the call under test is the one made by the
  // registration.
  ASSERT_EQ(loaded.reader->WaitForIndexer(30000), kOK);
  BlockingProgress progress;
  // On an indexed reader the registration itself reports 'done', on the registering thread.
  std::thread indexing([&] { loaded.reader->SetProgressFunction(BlockingProgress::Call, &progress); });
  {
    // Goes on just when the call is inside, so the destruction below meets a running call and not
    // one that has yet to start.
    std::unique_lock lock(progress.mutex);
    progress.changed.wait(lock, [&] { return progress.entered; });
  }
  bool finishedWhenDestroyed = false;
  std::thread destroying([&] {
    // The flag is read after the reset has returned, so true means that the call had ended by
    // then.
    loaded.asset.reset();
    std::lock_guard lock(progress.mutex);
    finishedWhenDestroyed = progress.finished;
  });
  {
    // The lock ends with this block, before the notification, so the woken call can take the mutex
    // at once.
    std::lock_guard lock(progress.mutex);
    progress.release = true;
  }
  progress.changed.notify_all();
  // Both threads refer to locals of this test, so they are joined before those go out of scope.
  // Joining also makes the write to finishedWhenDestroyed visible to the check below.
  destroying.join();
  indexing.join();
  EXPECT_TRUE(finishedWhenDestroyed);
  EXPECT_FALSE(loaded.reader->HasProgressFunction());
}

// An empty path gives a null pointer. Otherwise the caller receives a raw pointer holding one
// reference and has to release it.
TEST(MoxAssetTest, CreatesAQuickTimeWriterForAPathOnly) {
  auto asset = Zell::DCreate<MoxAsset>();
  EXPECT_EQ(asset->CreateMoxAssetWriter(""), nullptr);
  const tavrel::test::TemporaryFolder folder("tavrel-media-writer");
  const std::string target = folder.At("writer.mov");
  CAssetWriter* writer = asset->CreateMoxAssetWriter(target);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->GetReferenceCount(), 1);
  writer->Release();
  // Creating a writer and releasing it unused must leave no file behind.
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace

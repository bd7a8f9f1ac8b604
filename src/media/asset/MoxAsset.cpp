/*
 * Turns a media-layer reader into the observable properties of an asset. LoadTracks drives the
 * work: it takes the reader, sets the path, builds the tracks, reads size, dates and metadata, and
 * notifies observers last. Some property changes set off others in DidChangeProperty, so new
 * metadata also leads to a new list of keys still on offer. CopyFrom lends the source's reader to
 * Clear, which takes it over before the copied values arrive. HoldReader and ReleaseReader keep a
 * process-wide count per reader beside the reference itself.
 */
#include "media/asset/MoxAsset.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "media/asset/MoxMetadata.h"
#include "mox/format/ContainerFormat.h"

using namespace Quillmarsh::Mox;

namespace {

// How many assets hold each reader. Two assets (the document's presentations, or a copy and its
// source) can share one reader; its progress function belongs to them together, so it is removed
// only when the last of them goes. Guarded because the count is cheap to guard and readers are
// shared with other threads.
std::mutex& HoldersMutex() {
  static std::mutex mutex;
  return mutex;
}
// The key is a bare address, which a later reader may get again, so an entry must not outlive its
// holders: an asset counts itself in after taking its reference and out before giving it up.
std::unordered_map<const CAssetReader2*, int>& Holders() {  // guarded by HoldersMutex()
  static std::unordered_map<const CAssetReader2*, int> holders;
  return holders;
}

void AddHolder(const CAssetReader2* reader) {
  std::lock_guard lock(HoldersMutex());
  ++Holders()[reader];
}

// True when the caller was the last holder.
bool DropHolder(const CAssetReader2* reader) {
  std::lock_guard lock(HoldersMutex());
  auto& holders = Holders();
  auto it = holders.find(reader);
  // A reader that was never counted has no other known holder, so the caller passes for the last
  // one.
  if (it == holders.end()) return true;
  // With two holders, the first call takes 2 to 1 and returns false; the second reaches 0, erases
  // the entry and returns true.
  if (--it->second > 0) return false;
  holders.erase(it);
  return true;
}

// Takes over the returned string's reference and releases it after copying. The length is passed
// so that a NUL byte inside does not cut the text; null gives "".
std::string Text(CString* string) {
  auto held = MoxPtr<CString>::FromReturned(string);
  return held ? std::string(held->GetChars(), held->GetLength()) : std::string();
}

}  // namespace

MoxAsset::MoxAsset() = default;

// Only the destructor asks for the progress function to be removed; Clear and LoadTracks let go of
// a reader and leave the function in place.
MoxAsset::~MoxAsset() { ReleaseReader(true); }

const std::string& MoxAsset::ModelTypeName() const {
  static const std::string name = "Asset";
  return name;
}

void MoxAsset::Init() {
  Zell::DModelObject::Init();
  metadataController = Zell::DCreate<Zell::DDataController>();
  availableMetadataController = Zell::DCreate<Zell::DDataController>();
}

// Does not count down a reader held before: callers run ReleaseReader first, or the old reader's
// count would stay one too high.
void MoxAsset::HoldReader(CAssetReader2* reader) {
  if (!reader) return;
  reader_.Acquire(reader);
  AddHolder(reader);
}

// DropHolder stands first in the condition below because it must run even when the function is to
// stay; otherwise the count would include an asset that has let go. The reference is released
// last, since the call before it still needs the reader.
void MoxAsset::ReleaseReader(bool removeProgressFunction) {
  if (!reader_) return;
  // Removal waits for a progress call that is running on the indexing thread, so the function's
  // context is never used after this returns.
  if (DropHolder(reader_.get()) && removeProgressFunction) reader_->SetProgressFunction(nullptr, nullptr);
  reader_.Release();
}

// Copying an asset onto itself is ignored, since that would clear the very values to be copied.
// The final Release drops the borrowed reader in case Clear did not take it.
void MoxAsset::CopyFrom(std::shared_ptr<Zell::DObject> source) {
  if (!source || source.get() == this) return;
  if (auto other = Zell::DCast<MoxAsset>(source)) adoptedReader_ = other->reader_;
  Zell::DModelObject::CopyFrom(source);
  adoptedReader_.Release();
}

// The adopted reader is set only during CopyFrom, so a plain Clear leaves the asset without a
// reader. An adopted one is held and counted like any other.
void MoxAsset::Clear() {
  Zell::DModelObject::Clear();
  ReleaseReader(false);
  if (adoptedReader_) {
    HoldReader(adoptedReader_.get());
    adoptedReader_.Release();
  }
}

// Writes a property declared read-only. The permit names this one property and ends with the
// function, so it covers no other write.
template <typename T>
void MoxAsset::WriteReadOnly(Zell::DPropertyT<T>& property, T value) {
  ScopedWritePermit permit(*this, &property);
  property.Set(std::move(value));
}

std::shared_ptr<Zell::DDataController> MoxAsset::ControllerWith(const Zell::DObjectVector& items) {
  auto controller = Zell::DCreate<Zell::DDataController>();
  for (const auto& item : items) controller->Add(item);
  return controller;
}

void MoxAsset::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DModelObject::DidChangeProperty(property);
  if (&property == &path) {
    directory = Zell::DPath::Folder(path());
    filename = Zell::DPath::Filename(path());
  } else if (&property == &metadata) {
    // The controller is replaced first because UpdateMetadata reads the keys in use from it, not
    // from the property.
    metadataController = ControllerWith(metadata());
    UpdateMetadata();
  } else if (&property == &availableMetadata) {
    availableMetadataController = ControllerWith(availableMetadata());
  } else if (&property == &containerType) {
    // A null name must not reach std::string, which cannot be built from a null pointer.
    const char* name = ContainerFormat::GetName(containerType());
    containerFormatName = std::string(name ? name : "");
  }
}

// The reader is held before tracks and metadata are made, because they reach it through the asset.
// The path is set before the size and dates, which are looked up with it.
Zell::DError MoxAsset::LoadTracks(CAssetReader2* reader) {
  ReleaseReader(false);
  HoldReader(reader);
  if (!reader) return Zell::Doh;  // nothing to load from; the asset stays as it was
  Zell::DError result = Zell::Dok;
  auto self = As<MoxAsset>();

  path = Text(reader->GetPath());

  if (reader->GetVideoMediaCount() > 0) {
    // Only video medium 0 gets a track, however many the reader counts.
    auto track = Zell::DCreate<MoxVideoTrack>();
    videoTrack = track;
    track->SetAsset(self, 0);
  }

  if (reader->GetAudioMediaCount() > 0) {
    const long count = reader->GetAudioMediaCount();
    std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
    // With 30 media, 0 to 27 are tried and the loop stops at 28 with the error; exactly 28 give no
    // error. The error waits in the result, so subtitles, metadata and the notification still
    // follow.
    for (long i = 0; i < count; ++i) {
      // The limit counts media, not tracks made: later media are never read.
      if (i == kMaxAudioTracks) {
        result = AudioTrackLimitError();
        break;
      }
      auto indexer = MoxPtr<CAudioIndexer>::FromReturned(reader->GetAudioIndexer(i));
      // A medium without an indexer is skipped, but later tracks keep their medium numbers: if
      // medium 1 is skipped, medium 2 stands at position 1 of the list.
      if (!indexer) continue;
      auto track = Zell::DCreate<MoxAudioTrack>();
      track->SetAsset(self, static_cast<int32_t>(i));
      tracks.push_back(std::move(track));
    }
    audioTracks = tracks;
  }

  if (reader->GetSubtitleMediaCount() > 0) {
    const long count = reader->GetSubtitleMediaCount();
    std::vector<std::shared_ptr<MoxSubtitleTrack>> tracks;
    for (long i = 0; i < count; ++i) {
      auto indexer = MoxPtr<CSubtitleIndexer>::FromReturned(reader->GetSubtitleIndexer(i));
      if (!indexer) continue;
      auto track = Zell::DCreate<MoxSubtitleTrack>();
      track->SetAsset(self, static_cast<int32_t>(i));
      tracks.push_back(std::move(track));
    }
    subtitleTracks = tracks;
  }

  auto container = MoxPtr<CContainerReader>::FromReturned(reader->GetContainerReader());
  filesize = Zell::DPath::FileSize(path());
  containerType = container ? container->GetType() : 0u;
  WriteReadOnly(creationDate, Zell::DPath::CreationDateString(path()));
  WriteReadOnly(modificationDate, Zell::DPath::ModificationDateString(path()));
  LoadMetadata();
  WriteReadOnly(estimatedDuration, reader->GetEstimatedMaxDuration());
  WriteReadOnly(bitRate, reader->GetBitRate());
  UpdateDurations();
  // Comes last so that observers find tracks, metadata and durations already in place.
  assetChanged.NotifyObservers();
  return result;
}

Zell::DError MoxAsset::AudioTrackLimitError() {
  return Zell::DError(Zell::DError::kUnspecified,
                      Zell::LocalizeFormat("The maximum number of audio tracks allowed is %1$d.", kMaxAudioTracks),
                      Zell::Localize("The excess audio tracks will be ignored."));
}

// Asks the reader itself, because "Path" can be set to another value without changing the reader.
std::string MoxAsset::ReaderPath() const { return reader_ ? Text(reader_->GetPath()) : std::string(); }

// The index is a position in "AudioTracks", not a medium number; the two differ once a medium has
// been skipped. An index out of range gives null.
std::shared_ptr<MoxAudioTrack> MoxAsset::AudioTrackAtIndex(int32_t index) const {
  const auto tracks = audioTracks();
  if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return nullptr;
  return tracks[static_cast<size_t>(index)];
}

void MoxAsset::UpdateDurations() {
  if (auto track = videoTrack()) track->UpdateDuration();
  for (const auto& track : audioTracks()) track->UpdateDuration();
  for (const auto& track : subtitleTracks()) track->UpdateDuration();
}

// On an early return the holders release the string and the writer; on success Detach hands the
// writer's one reference to the caller. A negative result from the writer's Create counts as
// failure.
CAssetWriter* MoxAsset::CreateMoxAssetWriter(std::string path) const {
  auto pathString = MoxPtr<CString>::Create(path.c_str());
  auto writer = MoxPtr<CAssetWriter>::Create();
  if (!pathString || !writer) return nullptr;
  if (writer->Create(ContainerFormat::QuickTime, pathString.get()) < 0) return nullptr;
  return writer.Detach();
}

// Built once and returned as a copy, so UpdateMetadata can sort its own list without disturbing
// the documented order.
std::vector<std::string> MoxAsset::StandardMetadataKeys() {
  static const std::vector<std::string> keys = [] {
    // "location.ISO6709" is the geographic-location key of ISO 6709, which readers and writers know.
    static const char* const names[] = {"album",        "artist",         "author",           "comment",  "copyright",
                                        "creationdate", "description",    "director",         "title",    "genre",
                                        "information",  "keywords",       "location.ISO6709", "producer", "publisher",
                                        "year",         "collection.user"};
    std::vector<std::string> list;
    for (const char* name : names) list.push_back(kMetadataPrefix + name);
    return list;
  }();
  return keys;
}

bool MoxAsset::IsConsumerKey(const std::string& key) {
  return key.size() > kMetadataPrefix.size() && key.compare(0, kMetadataPrefix.size(), kMetadataPrefix) == 0;
}

// Items are marked before the list is set, because setting it leads through DidChangeProperty to
// UpdateMetadata. Without a reader or a container the old list stays.
void MoxAsset::LoadMetadata() {
  if (!reader_) return;
  auto container = MoxPtr<CContainerReader>::FromReturned(reader_->GetContainerReader());
  if (!container) return;
  Zell::DObjectVector items;
  for (auto& item : MoxMetadata::CreateAllFromProperties(container.get())) {
    item->isForConsumer = IsConsumerKey(item->key());
    items.push_back(item);
  }
  metadata = items;
}

void MoxAsset::UpdateMetadata() {
  // The descriptions come from the container; without a reader (an asset being copied or cleared)
  // there is nothing to describe the keys with.
  if (!reader_) return;
  std::vector<std::string> inUse;
  if (auto controller = metadataController()) {
    for (const auto& object : controller->arrangedObjects())
      if (auto item = Zell::DCast<MoxMetadata>(object)) inUse.push_back(item->key());
  }
  // set_difference needs both lists sorted the same way. If the standard title and year keys are
  // in use, 15 of the 17 remain, in sorted rather than documented order; other keys in use have no
  // effect.
  std::sort(inUse.begin(), inUse.end());
  inUse.erase(std::unique(inUse.begin(), inUse.end()), inUse.end());
  std::vector<std::string> standard = StandardMetadataKeys();
  std::sort(standard.begin(), standard.end());
  std::vector<std::string> missing;
  std::set_difference(standard.begin(), standard.end(), inUse.begin(), inUse.end(), std::back_inserter(missing));

  auto container = MoxPtr<CContainerReader>::FromReturned(reader_->GetContainerReader());
  Zell::DObjectVector items;
  for (const std::string& key : missing) {
    auto item = Zell::DCreate<MoxMetadata>();
    item->key = key;
    // Without a container the keys are still offered, only with empty descriptions.
    const char* description = container ? container->GetPropertyDescription(key.c_str()) : nullptr;
    item->keyDescription = std::string(description ? description : "");
    item->value = std::string();
    item->isForConsumer = true;
    items.push_back(item);
  }
  // Setting this only rebuilds its own controller in DidChangeProperty, so the reaction to new
  // metadata ends here and does not loop.
  availableMetadata = items;
}

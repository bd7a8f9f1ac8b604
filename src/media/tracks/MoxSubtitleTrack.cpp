/*
 * Fills a subtitle track's observable properties from the media layer, going from the asset's
 * reader to the track's indexer and on to its properties object, and stops quietly at the first
 * step that yields nothing. The accessors ask the reader anew on each call and keep no indexer, so
 * a track whose asset is gone finds none. DidChangeProperty derives the seconds and the metadata
 * controller from the properties that the loaders write.
 */
#include "media/tracks/MoxSubtitleTrack.h"

#include "core/util/DPath.h"
#include "media/asset/MoxMetadata.h"
#include "media/tracks/MoxAssetSubtitleConverter.h"
#include "mox/base/CString.h"

using namespace Quillmarsh::Mox;

MoxSubtitleTrack::MoxSubtitleTrack() = default;
MoxSubtitleTrack::~MoxSubtitleTrack() = default;

const std::string& MoxSubtitleTrack::ModelTypeName() const {
  static const std::string name = "SubtitleTrack";
  return name;
}

MoxPtr<CSubtitleIndexer> MoxSubtitleTrack::SubtitleIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CSubtitleIndexer>::FromReturned(reader->GetSubtitleIndexer(TrackIndex()));
}

MoxPtr<CMediaIndexer> MoxSubtitleTrack::MediaIndexer() const {
  MoxPtr<CSubtitleIndexer> indexer = SubtitleIndexer();
  // Detach gives up the reference and FromReturned takes it over under the base type, so the count
  // stays balanced.
  return MoxPtr<CMediaIndexer>::FromReturned(indexer.Detach());
}

MoxPtr<CMediaProperties> MoxSubtitleTrack::MediaProperties() const {
  MoxPtr<CMediaIndexer> indexer = MediaIndexer();
  if (!indexer) return {};
  return MoxPtr<CMediaProperties>::FromReturned(indexer->GetMediaProperties());
}

MoxSubtitleConverter* MoxSubtitleTrack::CreateConverter() {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return nullptr;
  return MoxAssetSubtitleConverter::Create(reader->CreateSubtitleConverter(TrackIndex()));
}

void MoxSubtitleTrack::LoadProperties() {
  MoxPtr<CMediaProperties> properties = MediaProperties();
  if (!properties) return;
  // A change of either value recomputes the seconds, so between these two writes they pair the new
  // scale with the old duration; the second write settles them.
  timeScale = int64_t(properties->GetTimeScale());
  duration = properties->GetDuration();
  format = static_cast<int32_t>(properties->GetFormat());
  if (MoxPtr<CAssetReader2> reader = Reader()) {
    auto path = MoxPtr<CString>::FromReturned(reader->GetPath());
    if (path && path->GetChars()) filename = Zell::DPath::Filename(path->GetChars());
  }
  language = LanguageIdentifier(*properties);
  UpdateMetadata();
}

void MoxSubtitleTrack::UpdateMetadata() {
  MoxPtr<CSubtitleIndexer> indexer = SubtitleIndexer();
  if (!indexer) return;
  auto properties = MoxPtr<CSubtitleProperties>::FromReturned(indexer->GetProperties());
  if (!properties) return;
  const auto items = MoxMetadata::CreateAllFromProperties(properties.get());
  // Replaces the whole list in one assignment, so the controller is rebuilt once and not once per
  // item.
  metadata = Zell::DObjectVector(items.begin(), items.end());
}

void MoxSubtitleTrack::UpdateDuration() {
  MoxPtr<CMediaIndexer> indexer = MediaIndexer();
  if (indexer) duration = indexer->GetDuration();
}

void MoxSubtitleTrack::DidChangeProperty(const Zell::DProperty& property) {
  MoxTrack::DidChangeProperty(property);
  if (&property == &metadata) {
    auto controller = Zell::DCreate<Zell::DDataController>();
    for (const auto& item : metadata()) controller->Add(item);
    metadataController = controller;
  } else if (&property == &duration || &property == &timeScale) {
    const int64_t scale = timeScale();
    // The property is read-only to everyone else; the permit opens this one property until the
    // block ends.
    ScopedWritePermit permit(*this, &durationSeconds);
    // A scale of 0, as before loading, gives 0 seconds instead of a division by zero; 2500 units
    // at 1000 per second give 2.5.
    durationSeconds = scale > 0 ? double(duration()) / double(scale) : 0.0;
  }
}

/*
 * Serves captions through the asset's reader, using the index of the video medium that carries
 * them; without a reader there is no indexer and no converter.
 */
#include "media/tracks/MoxClosedCaptionTrack.h"

#include "media/tracks/MoxAssetSubtitleConverter.h"

using namespace Quillmarsh::Mox;

MoxPtr<CMediaIndexer> MoxClosedCaptionTrack::MediaIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CMediaIndexer>::FromReturned(reader->GetVideoIndexer(TrackIndex()));
}

MoxSubtitleConverter* MoxClosedCaptionTrack::CreateConverter() {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return nullptr;
  return MoxAssetSubtitleConverter::Create(reader->CreateCaptionConverter(TrackIndex()));
}

void MoxClosedCaptionTrack::LoadProperties() {
  if (!MediaProperties()) return;
  MoxSubtitleTrack::LoadProperties();
  // Set after the base class has loaded, so the caption format is the one that stays.
  format = static_cast<int32_t>(kFormat);
}

#include "media/tracks/MoxClosedCaptionTrack.h"

using namespace Quillmarsh::Mox;

MoxPtr<CMediaIndexer> MoxClosedCaptionTrack::MediaIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CMediaIndexer>::FromReturned(reader->GetVideoIndexer(TrackIndex()));
}

MoxSubtitleConverter* MoxClosedCaptionTrack::CreateConverter() {
  // The media layer's reader offers no caption converter yet; the player then shows no captions.
  return nullptr;
}

void MoxClosedCaptionTrack::LoadProperties() {
  if (!MediaProperties()) return;
  MoxSubtitleTrack::LoadProperties();
  format = static_cast<int32_t>(kFormat);
}

#include "media/tracks/MoxSubtitleTrack.h"

using namespace Quillmarsh::Mox;

const std::string& MoxSubtitleTrack::ModelTypeName() const {
  static const std::string name = "SubtitleTrack";
  return name;
}

MoxPtr<CSubtitleIndexer> MoxSubtitleTrack::SubtitleIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CSubtitleIndexer>::FromReturned(reader->GetSubtitleIndexer(TrackIndex()));
}

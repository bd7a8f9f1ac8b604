#include "media/tracks/MoxAudioTrack.h"

using namespace Quillmarsh::Mox;

const std::string& MoxAudioTrack::ModelTypeName() const {
  static const std::string name = "AudioTrack";
  return name;
}

MoxPtr<CAudioIndexer> MoxAudioTrack::AudioIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CAudioIndexer>::FromReturned(reader->GetAudioIndexer(TrackIndex()));
}

// The asset reader's makers of decoding readers: each reader opens the file again with its own demuxer
// and takes the track's time scale, frame grid and indexing state from the track's indexer.
#include "mox/internal/TrackSource.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAssetVideoIndexer.h"

namespace Quillmarsh::Mox {

namespace {

bool FillSource(const CAssetReader2& reader, CMediaIndexer* indexer, uint32_t kind, long media, Av::TrackSource& s) {
  if (!indexer) return false;
  RObject<CString> path(reader.GetPath());
  if (!path) return false;
  s.path = path->GetChars();
  s.streamIndex = reader.GetStreamIndex(kind, media);
  if (s.streamIndex < 0) return false;
  RObject<CMediaIndexer> held(AddRef(indexer));
  s.indexedLength = [held] { return held->GetDuration(); };
  s.indexingFinished = [held] {
    auto index = held->GetIndex();
    return !index || index->IsFinished();
  };
  return true;
}

}  // namespace

CAssetVideoDecompressor* CAssetReader2::CreateDecompressedVideoReader(long media) const noexcept {
  try {
    RObject<CVideoIndexer> indexer(GetVideoIndexer(media));
    Av::TrackSource s;
    if (!FillSource(*this, indexer.get(), kVideo, media, s)) return nullptr;
    RObject<CVideoProperties> props(indexer->GetProperties());
    if (props) {
      s.timeScale = props->GetTimeScale();
      s.frameDuration = props->GetFrameDuration();
    }
    RObject<CVideoIndexer> timeCodes(indexer);
    s.timeCodeAt = [timeCodes](int64_t time, CTimeCode& out) { return timeCodes->GetTimeCodeAt(time, out); };
    return CAssetVideoDecompressor::Create(s, props.get());
  } catch (...) {
    return nullptr;
  }
}

CAssetAudioDecompressor* CAssetReader2::CreateDecompressedAudioReader(long media, uint32_t format,
                                                                      int32_t sampleRate) const noexcept {
  try {
    RObject<CAudioIndexer> indexer(GetAudioIndexer(media));
    Av::TrackSource s;
    if (!FillSource(*this, indexer.get(), kAudio, media, s)) return nullptr;
    RObject<CAudioProperties> props(indexer->GetProperties());
    if (props) {
      s.channelLabel = [props](int32_t ch) {
        int32_t label = 0;
        return props->GetChannelLabel(ch, label) == kOK ? label : 0;
      };
    }
    return CAssetAudioDecompressor::Create(s, format, sampleRate);
  } catch (...) {
    return nullptr;
  }
}

CAssetVideoIndexer* CAssetReader2::CreateCompressedVideoReader(long media) const noexcept {
  try {
    RObject<CVideoIndexer> indexer(GetVideoIndexer(media));
    Av::TrackSource s;
    if (!FillSource(*this, indexer.get(), kVideo, media, s)) return nullptr;
    RObject<CVideoProperties> props(indexer->GetProperties());
    if (props) {
      s.timeScale = props->GetTimeScale();
      s.frameDuration = props->GetFrameDuration();
    }
    return CAssetVideoIndexer::Create(s, props.get(), indexer.get());
  } catch (...) {
    return nullptr;
  }
}

CAssetAudioIndexer* CAssetReader2::CreateCompressedAudioReader(long media) const noexcept {
  try {
    RObject<CAudioIndexer> indexer(GetAudioIndexer(media));
    Av::TrackSource s;
    if (!FillSource(*this, indexer.get(), kAudio, media, s)) return nullptr;
    RObject<CAudioProperties> props(indexer->GetProperties());
    return CAssetAudioIndexer::Create(s, props.get());
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Quillmarsh::Mox

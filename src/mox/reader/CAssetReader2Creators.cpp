// The asset reader's makers of decoding readers: each reader opens the file again with its own demuxer
// and takes the track's time scale, frame grid and indexing state from the track's indexer.
#include <type_traits>

#include "mox/base/MoxLog.h"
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
  s.index = indexer->GetIndex();
  s.streamStart = indexer->GetStreamStart();
  RObject<CMediaIndexer> held(AddRef(indexer));
  // Pictures keep their own times, from the stream's time 0: the track ends where its last one does,
  // or just after the start of a last one that starts at its end. Sound is counted from its first
  // decoded sample.
  if (kind == CAssetReader2::kVideo)
    s.indexedLength = [held] { return held->GetReachableEnd(); };
  else
    s.indexedLength = [held] { return held->GetDuration(); };
  s.indexingFinished = [held] {
    auto index = held->GetIndex();
    return !index || index->IsFinished();
  };
  return true;
}

// Every reader is made the same way: the track's source from its indexer (taking over the indexer's
// reference), then `make` with the source, the indexer and the track's properties. Null when the track
// is not there or anything on the way throws.
template <class Reader, class Indexer, class Make>
Reader* CreateReader(const CAssetReader2& reader, Indexer* adopt, uint32_t kind, long media, Make make) noexcept {
  try {
    RObject<Indexer> indexer(adopt);
    Av::TrackSource s;
    if (!FillSource(reader, indexer.get(), kind, media, s)) return nullptr;
    RObject<std::remove_pointer_t<decltype(indexer->GetProperties())>> props(indexer->GetProperties());
    return make(s, indexer, props);
  } catch (...) {
    return nullptr;
  }
}

// A track without a decoder gets no decoding reader (its indexer's decoder status says why).
bool Decodable(const CMediaIndexer& indexer, const char* kind, long media) {
  if (indexer.GetDecoderStatus() == kOK) return true;
  MoxLog("no decoding reader for %s media %ld: no decoder for its codec (%d)", kind, media,
         int(indexer.GetDecoderStatus()));
  return false;
}

void TakeVideoTiming(const CVideoProperties* props, Av::TrackSource& s) {
  if (!props) return;
  s.timeScale = props->GetTimeScale();
  s.frameDuration = props->GetFrameDuration();
}

}  // namespace

CAssetVideoDecompressor* CAssetReader2::CreateDecompressedVideoReader(long media, int32_t threads) const noexcept {
  return CreateReader<CAssetVideoDecompressor>(
      *this, GetVideoIndexer(media), kVideo, media,
      [media, threads](Av::TrackSource& s, const RObject<CVideoIndexer>& indexer,
                       const RObject<CVideoProperties>& props) -> CAssetVideoDecompressor* {
        if (!Decodable(*indexer, "video", media)) return nullptr;
        TakeVideoTiming(props.get(), s);
        RObject<CVideoIndexer> timeCodes(indexer);
        s.timeCodeAt = [timeCodes](int64_t time, CTimeCode& out) { return timeCodes->GetTimeCodeAt(time, out); };
        return CAssetVideoDecompressor::Create(s, props.get(), threads);
      });
}

CAssetAudioDecompressor* CAssetReader2::CreateDecompressedAudioReader(long media, uint32_t format,
                                                                      int32_t sampleRate) const noexcept {
  return CreateReader<CAssetAudioDecompressor>(
      *this, GetAudioIndexer(media), kAudio, media,
      [format, sampleRate, media](Av::TrackSource& s, const RObject<CAudioIndexer>& indexer,
                                  const RObject<CAudioProperties>& props) -> CAssetAudioDecompressor* {
        if (!Decodable(*indexer, "audio", media)) return nullptr;
        if (props) {
          s.channels = props->GetChannels();
          s.channelLabel = [props](int32_t ch) {
            int32_t label = 0;
            return props->GetChannelLabel(ch, label) == kOK ? label : 0;
          };
        }
        return CAssetAudioDecompressor::Create(s, format, sampleRate);
      });
}

CAssetVideoIndexer* CAssetReader2::CreateCompressedVideoReader(long media) const noexcept {
  return CreateReader<CAssetVideoIndexer>(
      *this, GetVideoIndexer(media), kVideo, media,
      [](Av::TrackSource& s, const RObject<CVideoIndexer>& indexer, const RObject<CVideoProperties>& props) {
        TakeVideoTiming(props.get(), s);
        return CAssetVideoIndexer::Create(s, props.get(), indexer.get());
      });
}

CAssetAudioIndexer* CAssetReader2::CreateCompressedAudioReader(long media) const noexcept {
  return CreateReader<CAssetAudioIndexer>(
      *this, GetAudioIndexer(media), kAudio, media,
      [](Av::TrackSource& s, const RObject<CAudioIndexer>&, const RObject<CAudioProperties>& props) {
        return CAssetAudioIndexer::Create(s, props.get());
      });
}

}  // namespace Quillmarsh::Mox

// The asset reader's makers of subtitle and caption converters: each converter scans its track with a
// demuxer of its own, in the units of the track's indexer (captions: the video's).
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/subtitle/CAssetSubtitleConverter.h"
#include "mox/subtitle/SubtitleScan.h"

namespace Quillmarsh::Mox {

namespace {

// Takes over the caller's reference to the indexer, so it is released on every return, early
// failures included. A stream index below 0 is not refused here: the callers decide whether they
// can do without one.
bool FillSubtitleSource(const CAssetReader2& reader, CMediaIndexer* adopt, uint32_t kind, long media,
                        Av::SubtitleSource& source) {
  RObject<CMediaIndexer> indexer(adopt);
  if (!indexer) return false;
  RObject<CString> path(reader.GetPath());
  RObject<CMediaProperties> props(indexer->GetMediaProperties());
  if (!path || !props) return false;
  source.path = path->GetChars();
  source.streamIndex = reader.GetStreamIndex(kind, media);
  // Scan times are counted in these units per second, so a scale of 0 or less is replaced by 1000,
  // which makes them milliseconds.
  source.timeScale = props->GetTimeScale() > 0 ? props->GetTimeScale() : 1000;
  source.duration = std::max<int64_t>(0, indexer->GetDuration());
  // This is the file's first video, whichever media is being filled; without one, both video
  // fields keep their defaults.
  if (RObject<CVideoIndexer> video(reader.GetVideoIndexer(0)); video) {
    source.videoStreamIndex = video->GetStreamIndex();
    source.videoStart = video->GetStreamStart();
  }
  return true;
}

}  // namespace

CAssetSubtitleConverter* CAssetReader2::CreateSubtitleConverter(long media) const noexcept {
  try {
    Av::SubtitleSource source;
    if (!FillSubtitleSource(*this, GetSubtitleIndexer(media), kSubtitle, media, source)) return nullptr;
    // Asked for again because the fill above consumed the reference it was given.
    RObject<CSubtitleIndexer> indexer(GetSubtitleIndexer(media));
    RObject<CMediaProperties> props(indexer ? indexer->GetMediaProperties() : nullptr);
    // 0 stands for no known format and leaves the stream index check below to decide.
    const uint32_t format = props ? props->GetFormat() : 0;
    RObject<CContainerReader> container(GetContainerReader());
    // A TTML document read as a file; TTML inside a movie is a subtitle stream of samples.
    if ((format == SubtitleFormat::TTML || format == SubtitleFormat::DFXP) && container &&
        container->GetType() == ContainerFormat::TTML)
      source.kind = Av::SubtitleSource::Kind::kTtml;
    else if (source.streamIndex < 0)
      return nullptr;
    return CAssetSubtitleConverter::Create(source);
  } catch (...) {
    // The function is noexcept, so an exception from a string copy or an allocation has to end
    // here as a null result.
    return nullptr;
  }
}

CAssetSubtitleConverter* CAssetReader2::CreateCaptionConverter(long videoMedia) const noexcept {
  try {
    Av::SubtitleSource source;
    source.kind = Av::SubtitleSource::Kind::kCaptions;
    if (!FillSubtitleSource(*this, GetVideoIndexer(videoMedia), kVideo, videoMedia, source) || source.streamIndex < 0)
      return nullptr;
    // The first CEA608 subtitle media becomes the fallback stream and later ones are not looked
    // at; with none, the converter is still created from the video stream alone.
    for (long i = 0, n = GetSubtitleMediaCount(); i < n; ++i) {
      RObject<CSubtitleIndexer> indexer(GetSubtitleIndexer(i));
      RObject<CMediaProperties> props(indexer ? indexer->GetMediaProperties() : nullptr);
      if (props && props->GetFormat() == SubtitleFormat::CEA608) {
        source.fallbackStreamIndex = GetStreamIndex(kSubtitle, i);
        break;
      }
    }
    return CAssetSubtitleConverter::Create(source);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Quillmarsh::Mox

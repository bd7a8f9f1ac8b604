#include "mox/internal/HeaderIndex.h"

#include <atomic>

#include "mox/internal/FileReader.h"
#include "mox/internal/QuickTimeBoxes.h"
#include "mox/internal/SafeInput.h"

namespace Quillmarsh::Mox::Av {

namespace {

std::atomic<bool> enabled{true};

// Codecs the movie demuxer (FFmpeg 5.1) passes on as they are stored. Others get a parser that splits
// or joins packets by their data (AC-3, MP3, VP9, AV1, MPEG-1 video), or are read in part (608 captions,
// DV with its sound): their packets depend on the data.
bool PassedAsStored(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_PRORES:
    case AV_CODEC_ID_DNXHD:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_RAWVIDEO:
    case AV_CODEC_ID_V210:
    case AV_CODEC_ID_PNG:
    case AV_CODEC_ID_QTRLE:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_MOV_TEXT: return true;
    default:
      // Uncompressed sound is stored as it plays.
      return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
  }
}

}  // namespace

void SetHeaderIndexEnabled(bool on) { enabled.store(on); }

bool HasCompleteHeaderIndex(const AVFormatContext* ctx, const char* path, const std::vector<int>& streams) {
  if (!enabled.load() || !ctx || !HasHeaderIndex(ctx->iformat) || streams.empty()) return false;
  for (int i : streams) {
    if (i < 0 || unsigned(i) >= ctx->nb_streams) return false;
    AVStream* st = ctx->streams[i];
    if (!PassedAsStored(st->codecpar->codec_id) || avformat_index_get_entries_count(st) <= 0) return false;
  }
  // A fragmented movie announces its fragments in the movie box.
  const qt::File file(path);
  qt::Box moov, mvex;
  if (!file.Ok() || !qt::FindChild(file, 0, file.Size(), qt::Type("moov"), moov)) return false;
  return !qt::FindChild(file, moov.content, moov.end, qt::Type("mvex"), mvex);
}

bool WalkHeaderIndex(AVFormatContext* ctx, const char* path, const std::vector<int>& streams, FileReader& file) {
  bool walk = HasCompleteHeaderIndex(ctx, path, streams);
  // Probing may have set up parsers already; they would go on reading the data.
  for (unsigned i = 0; walk && i < ctx->nb_streams; ++i)
    if (av_stream_get_parser(ctx->streams[i])) walk = false;
  if (walk) {
    ctx->flags |= AVFMT_FLAG_NOPARSE;
    file.SkipDataFromNowOn();
  } else {
    file.ReadInBlocks();
  }
  return walk;
}

}  // namespace Quillmarsh::Mox::Av

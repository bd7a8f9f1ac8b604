#include "mox/internal/AvPtr.h"

#include <cstring>

namespace Quillmarsh::Mox::Av {

Status StatusFromAv(int err) {
  if (err >= 0) return kOK;
  switch (err) {
    case AVERROR_EOF: return kEndOfData;
    case AVERROR(EINVAL): return kErrInvalidArg;
    case AVERROR(ENOMEM): return kErrOutOfMemory;
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_FILTER_NOT_FOUND:
    case AVERROR_PATCHWELCOME: return kErrUnsupported;
    case AVERROR(EIO):
    case AVERROR(ENOENT):
    case AVERROR(EACCES): return kErrIO;
    case AVERROR_INVALIDDATA: return kErrDecoder;
    case AVERROR_EXIT: return kErrCancelled;
    default: return kErrFailed;
  }
}

namespace {

bool IsRefusedDemuxer(const AVInputFormat* f) {
  static const char* const kRefused[] = {"concat", "hls", "applehttp", "dash", "ffmetadata", "image2", "tee"};
  for (const char* name : kRefused)
    if (f && f->name && std::strstr(f->name, name) == f->name) return true;
  return false;
}

}  // namespace

Status OpenInput(const char* path, FormatInputPtr& out, const AVInputFormat* format) {
  out.reset();
  if (!path) return kErrInvalidArg;
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return kErrOutOfMemory;
  raw->protocol_whitelist = av_strdup("file");
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "enable_drefs", "0", 0);
  av_dict_set(&opts, "use_absolute_path", "0", 0);
  int err = avformat_open_input(&raw, path, format, &opts);
  av_dict_free(&opts);
  if (err < 0) return err == AVERROR(ENOENT) ? kErrIO : StatusFromAv(err);
  FormatInputPtr ctx(raw);
  if (IsRefusedDemuxer(ctx->iformat)) return kErrUnsupported;
  bool complete = true;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width <= 0) complete = false;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)) complete = false;
  }
  // Containers with a full header (QuickTime, MP4, Matroska) need no probing decode; others do.
  if (!complete && avformat_find_stream_info(ctx.get(), nullptr) < 0) return kErrDecoder;
  out = std::move(ctx);
  return kOK;
}

}  // namespace Quillmarsh::Mox::Av

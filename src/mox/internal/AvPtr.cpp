#include "mox/internal/AvPtr.h"

#include <cstring>

#include "mox/ffmpeg/AVStatus.h"

namespace Quillmarsh::Mox::Av {

Status StatusFromAv(int err) { return av::ToStatus(err); }

Status OpenInput(const char* path, av::SafeInput& out) {
  if (!path) return kErrInvalidArg;
  Status st = av::OpenSafeInput(path, nullptr, out);
  if (st != kOK) return st;
  AVFormatContext* ctx = out.format.get();
  bool complete = true;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width <= 0) complete = false;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)) complete = false;
  }
  // Containers with a full header (QuickTime, MP4, Matroska) need no probing decode; others do.
  if (!complete && avformat_find_stream_info(ctx, nullptr) < 0) return kErrDecoder;
  return kOK;
}

}  // namespace Quillmarsh::Mox::Av

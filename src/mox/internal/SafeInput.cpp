#include "mox/internal/SafeInput.h"

#include <cstring>
#include <mutex>
#include <string>

#include "mox/base/MoxLog.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/IsoPcm.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

// Demuxers that exist to read other files or network sources, or to run scripts.
constexpr const char* kRefusedDemuxers[] = {"hls", "dash", "concat", "imf",    "avisynth",           "vapoursynth",
                                            "sdp", "rtsp", "rtp",    "image2", "webm_dash_manifest", "tee",
                                            "fifo"};

int InterruptCallback(void* opaque) {
  const auto* stop = static_cast<const std::atomic<bool>*>(opaque);
  return stop && stop->load(std::memory_order_relaxed) ? 1 : 0;
}

// Every nested open (a playlist entry, an external data reference) is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char* url, int, AVDictionary**) {
  MoxLog("refused to open \"%s\" referenced by a media file", url ? url : "");
  return AVERROR(EPERM);
}

bool IsRefused(const AVInputFormat* format) {
  for (const char* name : kRefusedDemuxers)
    if (std::strcmp(format->name, name) == 0) return true;
  return false;
}

// The status of a failed open or probe. A damaged file may end while its header is read (AVERROR_EOF):
// that is an error of the open, never the end-of-data state callers read as "nothing more".
Status OpenFailure(int e) {
  const Status st = StatusFromAv(e);
  return st == kErrFailed || IsDataState(st) ? kErrDecoder : st;
}

}  // namespace

bool HasHeaderIndex(const AVInputFormat* format) {
  return format && std::strcmp(format->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0;
}

Status OpenSafeInput(const char* path, const std::atomic<bool>* stop, SafeInput& out) {
  if (!path || !*path) return kErrInvalidArg;
  static std::once_flag once;
  std::call_once(once, [] {
    // FFmpeg's own messages go to the layer's hook (silent unless enabled), never to standard error.
    InstallFFmpegLogHook();
    // FFmpeg 5.1 demuxers allocate some buffers at sizes read from the file before checking them
    // against the file (a RIFF INFO chunk claiming 2 GiB made an 84-byte WAV take seconds and gigabytes).
    // No single buffer we need comes near this bound (an 8K RGBA64 frame is 265 MB).
    av_max_alloc(kMaxAllocation);
  });
  // The file is read through our own I/O context (no protocol is opened); "file:" keeps FFmpeg from
  // reading anything into the name it is given for messages.
  const std::string url = std::string("file:") + path;
  const AVIOInterruptCB interrupt{InterruptCallback, const_cast<std::atomic<bool>*>(stop)};
  if (Status st = FileReader::Open(path, stop, out.file); st != kOK) return st;
  AVIOContext* io = out.file->Context();
  out.fileSize = out.file->Size();
  if (out.fileSize <= 0) return kErrDecoder;  // empty files have nothing to read

  const AVInputFormat* format = nullptr;
  int e = av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0);
  if (e < 0 || !format) return e < 0 ? OpenFailure(e) : kErrUnsupported;
  if (IsRefused(format)) {
    MoxLog("refused to read \"%s\": the %s demuxer follows other files", path, format->name);
    return kErrUnsupported;
  }

  FormatContextPtr owned(avformat_alloc_context());
  if (!owned) return kErrOutOfMemory;
  AVFormatContext* ctx = owned.get();
  ctx->pb = io;  // ours: closed by SafeInput after the demuxer
  ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
  ctx->interrupt_callback = interrupt;
  ctx->io_open = RefuseNestedOpen;
  ctx->max_streams = 3 * kMaxStreamsPerKind + 16;
  Dictionary options;
  options.Set("protocol_whitelist", "file");
  options.Set("enable_drefs", "0");
  options.Set("use_absolute_path", "0");
  options.Set("export_xmp", "1");
  // avformat_open_input takes the context, and frees it on failure.
  ctx = owned.release();
  e = avformat_open_input(&ctx, url.c_str(), format, options.Slot());
  if (e < 0) return OpenFailure(e);
  out.format.reset(ctx);
  if (HasHeaderIndex(ctx->iformat)) ResolveIsoPcm(ctx, path);
  return kOK;
}

bool StreamsIncomplete(const AVFormatContext* ctx) {
  if (ctx->nb_streams == 0 || (ctx->ctx_flags & AVFMTCTX_NOHEADER)) return true;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_UNKNOWN) return true;
    // A movie's sample description is all there is to know of a codec FFmpeg does not name.
    if ((par->codec_type == AVMEDIA_TYPE_VIDEO || par->codec_type == AVMEDIA_TYPE_AUDIO) &&
        par->codec_id == AV_CODEC_ID_NONE && !HasHeaderIndex(ctx->iformat))
      return true;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width <= 0 &&
        !(ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return true;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0))
      return true;
  }
  return false;
}

Status ProbeStreams(AVFormatContext* ctx) {
  ctx->probesize = kProbeBytes;
  ctx->max_analyze_duration = int64_t(kProbeSeconds) * AV_TIME_BASE;
  const int e = avformat_find_stream_info(ctx, nullptr);
  return e >= 0 ? kOK : OpenFailure(e);
}

Status OpenInput(const char* path, SafeInput& out) {
  if (!path) return kErrInvalidArg;
  Status st = OpenSafeInput(path, nullptr, out);
  if (st != kOK) return st;
  // Containers with a full header (QuickTime, MP4, Matroska) need no probing decode; others do.
  return StreamsIncomplete(out.format.get()) ? ProbeStreams(out.format.get()) : kOK;
}

}  // namespace Quillmarsh::Mox::Av

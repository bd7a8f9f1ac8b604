#include "mox/subtitle/TextSubtitleFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mox/internal/AvHandles.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/SafeInput.h"
#include "mox/subtitle/SubtitleTimeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

// Bytes of the file's head the probe looks at: text subtitle demuxers decide on their first lines.
constexpr size_t kProbeBytes = 64 * 1024;

// The demuxer FFmpeg's probe picks for the file's head, or null.
const AVInputFormat* ProbeHead(const char* path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return nullptr;
  std::vector<unsigned char> head(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
  const size_t n = std::fread(head.data(), 1, kProbeBytes, file.get());
  AVProbeData probe{};
  probe.filename = path;
  probe.buf = head.data();
  probe.buf_size = int(n);
  int score = 0;
  return av_probe_input_format3(&probe, 1, &score);
}

// The Text field of an ASS event line (after its eight leading fields).
const char* EventText(const char* line) {
  for (int commas = 0; *line && commas < 8; ++line)
    if (*line == ',') ++commas;
  return line;
}

}  // namespace

bool IsTextSubtitleDemuxer(const char* name) {
  if (!name || !*name) return false;
  const std::string list = std::string(",") + kTextSubtitleDemuxers + ",";
  return list.find(std::string(",") + name + ",") != std::string::npos;
}

Status ReadTextSubtitleFile(const char* path, const std::atomic<bool>* stop, TextSubtitleTrack& out) {
  out = TextSubtitleTrack{};
  if (!path || !*path) return kErrInvalidArg;
  struct stat st {};
  if (::stat(path, &st) != 0) return kErrIO;
  if (st.st_size > kMaxTextSubtitleBytes || st.st_size <= 0) return kErrDecoder;
  // Only the text demuxers may read the file: the choice is made on its head, before any demuxer opens it.
  const AVInputFormat* probed = ProbeHead(path);
  if (!probed || !IsTextSubtitleDemuxer(probed->name)) return kErrUnsupported;

  SafeInput input;
  Status status = OpenSafeInput(path, stop, input);
  if (status != kOK) return status;
  AVFormatContext* ctx = input.format.get();
  if (!IsTextSubtitleDemuxer(ctx->iformat->name)) return kErrUnsupported;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_SUBTITLE, -1, -1, &codec, 0);
  if (index < 0 || !codec) return kErrUnsupported;
  const AVStream* stream = ctx->streams[index];

  CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder) return kErrOutOfMemory;
  int e = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  if (e < 0) return StatusFromAv(e);
  decoder->pkt_timebase = stream->time_base;
  e = avcodec_open2(decoder.get(), codec, nullptr);
  if (e < 0) return StatusFromAv(e);
  out.demuxer = ctx->iformat->name;
  out.codec = codec->name;
  if (decoder->subtitle_header && decoder->subtitle_header_size > 0)
    out.header.assign(reinterpret_cast<const char*>(decoder->subtitle_header), size_t(decoder->subtitle_header_size));

  PacketPtr packet = NewPacket();
  if (!packet) return kErrOutOfMemory;
  DecodedSubtitle subtitle;
  int readOrder = 0;
  const AVRational ms{1, 1000};
  while (true) {
    if (stop && stop->load()) return kErrCancelled;
    e = av_read_frame(ctx, packet.get());
    if (e == AVERROR_EOF) break;
    if (e < 0) return StatusFromAv(e);
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(packet.get(), av_packet_unref);
    if (packet->stream_index != index) continue;
    int got = 0;
    AVSubtitle* sub = subtitle.Slot();
    if (avcodec_decode_subtitle2(decoder.get(), sub, &got, packet.get()) < 0 || !got) continue;  // a bad cue
    int64_t base = sub->pts != AV_NOPTS_VALUE      ? av_rescale_q(sub->pts, AV_TIME_BASE_Q, ms)
                   : packet->pts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts, stream->time_base, ms)
                                                   : 0;
    const int64_t start = base + sub->start_display_time;
    int64_t end = -1;
    if (sub->end_display_time != UINT32_MAX && sub->end_display_time > sub->start_display_time)
      end = base + sub->end_display_time;
    bool shown = false;
    for (unsigned i = 0; i < sub->num_rects; ++i) {
      const AVSubtitleRect* rect = sub->rects[i];
      if (rect->type != SUBTITLE_ASS || !rect->ass || !*EventText(rect->ass)) continue;
      if (out.events.size() >= SubtitleTimeline::kMaxEvents) return kErrDecoder;
      // Our read order, so the lines of the whole file stay in decode order for libass.
      out.events.push_back({start, end, std::to_string(readOrder++) + std::strchr(rect->ass, ',')});
      shown = true;
    }
    if (!shown) {
      // An empty subtitle clears the screen: what was shown without an end ends here.
      for (auto ev = out.events.rbegin(); ev != out.events.rend() && ev->end < 0; ++ev)
        if (ev->start < start) ev->end = start;
    }
  }
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const TextSubtitleEvent& a, const TextSubtitleEvent& b) { return a.start < b.start; });
  for (const TextSubtitleEvent& ev : out.events) out.duration = std::max(out.duration, std::max(ev.start, ev.end));
  return kOK;
}

}  // namespace Quillmarsh::Mox::Av

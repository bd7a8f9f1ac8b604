#include "mox/internal/FrameTimeCode.h"

#include <algorithm>

#include "mox/internal/SafeInput.h"
#include "mox/internal/TimeCodeMessages.h"

namespace Quillmarsh::Mox::Av {

namespace {

// Packets read for the stream's first key frame at most; a stream that gives none has no time code.
constexpr int kMaxPackets = 256;

bool IsStream(const AVFormatContext* ctx, int streamIndex) {
  if (streamIndex < 0 || unsigned(streamIndex) >= ctx->nb_streams) return false;
  const AVCodecParameters* par = ctx->streams[streamIndex]->codecpar;
  return par->codec_type == AVMEDIA_TYPE_VIDEO && MayCarryFrameTimeCodes(par->codec_id);
}

}  // namespace

bool MayCarryFrameTimeCodes(AVCodecID codec) {
  return codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264 ||
         codec == AV_CODEC_ID_HEVC;
}

std::string ReadFirstFrameTimeCode(const std::string& path, int streamIndex, const std::atomic<bool>* stop) {
  try {
    // The code is in the packet data: no probing decode is needed, unless the header leaves the stream
    // out (it then appears only while probing, as it did for the asset).
    SafeInput input;
    if (OpenSafeInput(path.c_str(), stop, input) != kOK) return {};
    if (!IsStream(input.format.get(), streamIndex)) {
      if (!StreamsIncomplete(input.format.get()) || ProbeStreams(input.format.get()) != kOK) return {};
      if (!IsStream(input.format.get(), streamIndex)) return {};
    }
    AVFormatContext* ctx = input.format.get();
    const AVCodecParameters* par = ctx->streams[streamIndex]->codecpar;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
      ctx->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return {};
    // The first frame decoded is the first key frame's: its packet holds the GOP header or message.
    for (int read = 0; read < kMaxPackets; ++read) {
      if (stop && stop->load(std::memory_order_relaxed)) return {};
      if (av_read_frame(ctx, packet.get()) < 0) return {};
      const bool first = packet->stream_index == streamIndex && (packet->flags & AV_PKT_FLAG_KEY);
      std::string text;
      if (first)
        text = TimeCodeInPacket(par->codec_id, par->extradata, size_t(std::max(par->extradata_size, 0)), packet->data,
                                size_t(packet->size));
      av_packet_unref(packet.get());
      if (first) return text;
    }
    return {};
  } catch (...) {
    return {};
  }
}

}  // namespace Quillmarsh::Mox::Av

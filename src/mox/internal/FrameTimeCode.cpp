#include "mox/internal/FrameTimeCode.h"

#include <cstring>

extern "C" {
#include <libavutil/timecode.h>
}

#include "mox/internal/SafeInput.h"

namespace Quillmarsh::Mox::Av {

namespace {

// Enough for the first picture of any sane stream (a GOP header or an SEI message comes with it);
// a stream that yields no frame within it has no time code to offer.
constexpr int kMaxPackets = 256;

std::string TimeCodeOf(const AVFrame* frame, AVRational rate) {
  if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "timecode", nullptr, 0)) return e->value;
  char text[AV_TIMECODE_STR_SIZE] = {};
  if (const AVFrameSideData* gop = av_frame_get_side_data(frame, AV_FRAME_DATA_GOP_TIMECODE)) {
    if (gop->size >= sizeof(int64_t)) {
      int64_t tc = 0;
      std::memcpy(&tc, gop->data, sizeof tc);
      return av_timecode_make_mpeg_tc_string(text, uint32_t(tc));
    }
  }
  if (const AVFrameSideData* s12m = av_frame_get_side_data(frame, AV_FRAME_DATA_S12M_TIMECODE)) {
    uint32_t words[2] = {};
    if (s12m->size >= sizeof words && rate.num > 0 && rate.den > 0) {
      std::memcpy(words, s12m->data, sizeof words);
      if (words[0] >= 1) return av_timecode_make_smpte_tc_string2(text, rate, words[1], 0, 0);
    }
  }
  return {};
}

}  // namespace

bool MayCarryFrameTimeCodes(AVCodecID codec) {
  return codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264 ||
         codec == AV_CODEC_ID_HEVC;
}

std::string ReadFirstFrameTimeCode(const std::string& path, int streamIndex, const std::atomic<bool>* stop) {
  try {
    SafeInput input;
    if (Av::OpenInput(path.c_str(), input) != kOK) return {};
    AVFormatContext* ctx = input.format.get();
    if (streamIndex < 0 || unsigned(streamIndex) >= ctx->nb_streams) return {};
    const AVStream* st = ctx->streams[streamIndex];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !MayCarryFrameTimeCodes(st->codecpar->codec_id)) return {};
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
      ctx->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return {};
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!codec || !packet || !frame || avcodec_parameters_to_context(codec.get(), st->codecpar) < 0) return {};
    codec->pkt_timebase = st->time_base;
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return {};
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    for (int read = 0; read <= kMaxPackets; ++read) {
      if (stop && stop->load(std::memory_order_relaxed)) return {};
      const bool more = read < kMaxPackets && av_read_frame(ctx, packet.get()) >= 0;
      if (more && packet->stream_index != streamIndex) {
        av_packet_unref(packet.get());
        continue;
      }
      // At the end (or the bound) the decoder gives up the frames it holds.
      avcodec_send_packet(codec.get(), more ? packet.get() : nullptr);
      av_packet_unref(packet.get());
      const int e = avcodec_receive_frame(codec.get(), frame.get());
      if (e >= 0) return TimeCodeOf(frame.get(), rate);
      if (e != AVERROR(EAGAIN) || !more) return {};
    }
    return {};
  } catch (...) {
    return {};
  }
}

}  // namespace Quillmarsh::Mox::Av

#include "mox/internal/AudioLayoutProbe.h"

#include <cstring>

namespace Quillmarsh::Mox::Av {

void AudioLayoutProbe::Begin(const AVFormatContext* ctx, const std::vector<int>& streams) {
  probes_.clear();
  for (int i : streams) {
    if (i < 0 || unsigned(i) >= ctx->nb_streams) continue;
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) continue;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) continue;
    auto p = std::make_unique<Probe>();
    p->stream = i;
    p->codec.reset(avcodec_alloc_context3(decoder));
    if (!p->codec || avcodec_parameters_to_context(p->codec.get(), par) < 0) continue;
    p->codec->thread_count = 1;
    p->codec->pkt_timebase = ctx->streams[i]->time_base;
    if (avcodec_open2(p->codec.get(), decoder, nullptr) < 0) continue;
    probes_.push_back(std::move(p));
  }
}

AudioLayoutProbe::Probe* AudioLayoutProbe::Find(int stream) const {
  for (const auto& p : probes_)
    if (p->stream == stream) return p.get();
  return nullptr;
}

bool AudioLayoutProbe::Wants(int stream) const {
  const Probe* p = Find(stream);
  return p && !p->done;
}

bool AudioLayoutProbe::Pending() const {
  for (const auto& p : probes_)
    if (!p->done) return true;
  return false;
}

void AudioLayoutProbe::Feed(int stream, const uint8_t* data, int size) {
  Probe* p = Find(stream);
  if (!p || p->done) return;
  p->done = ++p->packets >= kMaxPackets;
  if (!data || size <= 0 || size > kMaxPacketBytes) return;
  PacketPtr packet = NewPacket();
  FramePtr frame = NewFrame();
  if (!packet || !frame || av_new_packet(packet.get(), size) < 0) return;
  std::memcpy(packet->data, data, size_t(size));
  if (avcodec_send_packet(p->codec.get(), packet.get()) < 0) return;
  if (avcodec_receive_frame(p->codec.get(), frame.get()) < 0 || frame->ch_layout.nb_channels <= 0) return;
  if (av_channel_layout_copy(p->layout.Slot(), &frame->ch_layout) < 0) return;
  p->found = p->done = true;
  p->codec.reset();  // its work is done
}

const AVChannelLayout* AudioLayoutProbe::Layout(int stream) const {
  const Probe* p = Find(stream);
  return p && p->found ? &p->layout.Get() : nullptr;
}

}  // namespace Quillmarsh::Mox::Av

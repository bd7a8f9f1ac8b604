#include "mox/internal/AudioTimeline.h"

#include "mox/internal/StreamDecoder.h"

namespace Quillmarsh::Mox::Av {

namespace {

// The smallest step between packet boundaries of a codec, in its own samples; 0 when unknown.
int PacketGrid(const AVCodecContext* c) {
  if (c->codec_id == AV_CODEC_ID_OPUS) return c->sample_rate / 400;  // 2.5 ms, the shortest Opus frame
  return c->frame_size > 0 ? c->frame_size : 0;
}

}  // namespace

bool AudioTimeline::Find(StreamDecoder& decoder, AVFrame* frame) {
  const AVStream* st = decoder.Stream();
  origin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  if (decoder.Receive(frame) != kOK) return false;
  if (frame->best_effort_timestamp != AV_NOPTS_VALUE) origin = frame->best_effort_timestamp;
  const AVCodecContext* c = decoder.Codec();
  if (av_cmp_q(st->time_base, AVRational{1, c->sample_rate}) > 0 && (grid = PacketGrid(c)) > 0)
    phase = frame->nb_samples % grid;
  return true;
}

int64_t AudioTimeline::Start(int64_t pts, AVRational timeBase, int sampleRate, int64_t samples) const {
  const int64_t start = av_rescale_q(pts - origin, timeBase, AVRational{1, sampleRate});
  if (grid <= 0) return start;
  const int64_t end = start + samples - phase;
  const int64_t snapped = (end >= 0 ? end + grid / 2 : end - grid / 2 + 1) / grid * grid;
  return snapped + phase - samples;
}

}  // namespace Quillmarsh::Mox::Av

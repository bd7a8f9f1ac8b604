#include "mox/internal/TrackClock.h"

namespace Quillmarsh::Mox::Av {

void TrackClock::Init(const AVStream* st, long long trackScale, int64_t trackFrameDuration, bool video) {
  timeBase = st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational{1, 90000};
  start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  if (trackScale > 0 && trackFrameDuration > 0) {
    scale = trackScale;
    frameDuration = trackFrameDuration;
    return;
  }
  if (!video) {
    scale = st->codecpar->sample_rate > 0 ? st->codecpar->sample_rate : timeBase.den;
    frameDuration = 1;
    return;
  }
  AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
  // The container's own units when a frame is a whole number of them, else a scale from the frame rate.
  if (timeBase.num == 1 && (int64_t(timeBase.den) * rate.den) % rate.num == 0) {
    scale = timeBase.den;
    frameDuration = int64_t(timeBase.den) * rate.den / rate.num;
  } else {
    scale = rate.num;
    frameDuration = rate.den;
  }
}

int64_t TrackClock::ToUnits(int64_t pts) const {
  if (pts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return av_rescale_q_rnd(pts - start, timeBase, AVRational{1, int(scale)},
                          AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t TrackClock::ToPts(int64_t units) const {
  return start + av_rescale_q_rnd(units, AVRational{1, int(scale)}, timeBase,
                                  AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t TrackClock::Snap(int64_t units) const {
  if (frameDuration <= 1) return units;
  const int64_t half = frameDuration / 2;
  const int64_t n = units >= 0 ? (units + half) / frameDuration : -((-units + half) / frameDuration);
  return n * frameDuration;
}

}  // namespace Quillmarsh::Mox::Av

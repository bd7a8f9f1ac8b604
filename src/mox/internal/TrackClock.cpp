/*
 * Maps stream timestamps to track units and back by shifting by start and rescaling between two
 * time bases. Init has to run first, as the conversions and frame numbers rest on the fields it
 * sets.
 */
#include "mox/internal/TrackClock.h"

#include "mox/internal/VideoTiming.h"

namespace Quillmarsh::Mox::Av {

void TrackClock::Init(const AVStream* st, long long trackScale, int64_t trackFrameDuration, bool video,
                      std::optional<int64_t> trackStart) {
  timeBase = st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational{1, 90000};
  start = trackStart ? *trackStart : st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  // Both values must be positive, or both are derived. frameRate stays unset on this path, so
  // FrameNumber divides by frameDuration.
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
  const VideoTiming timing = TimingOf(timeBase, st->r_frame_rate, st->avg_frame_rate, {}, {});
  scale = timing.scale;
  frameDuration = timing.frameDuration;
  frameRate = timing.frameRate;
}

int64_t TrackClock::ToUnits(int64_t pts) const {
  if (pts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  // With start 9000, time base 1/90000 and scale 1000, pts 18000 gives 9000 * 1000 / 90000 = 100.
  return av_rescale_q_rnd(pts - start, timeBase, AVRational{1, int(scale)},
                          AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t TrackClock::ToPts(int64_t units) const {
  return start + av_rescale_q_rnd(units, AVRational{1, int(scale)}, timeBase,
                                  AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t TrackClock::FrameNumber(int64_t units) const {
  // Rounds to the nearest frame, so times slightly off the grid still count right: at 30000/1001
  // and scale 90000, both 6000 and 6006 give 2.
  if (frameRate.num > 0 && frameRate.den > 0)
    return av_rescale_rnd(units, frameRate.num, int64_t(frameRate.den) * scale, AV_ROUND_NEAR_INF);
  return frameDuration > 0 ? units / frameDuration : 0;
}

}  // namespace Quillmarsh::Mox::Av

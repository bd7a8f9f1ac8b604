#include "mox/internal/VideoTiming.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "mox/internal/PacketDemuxer.h"

namespace Quillmarsh::Mox::Av {

namespace {
// The most common positive value; ties go to the smallest (the base step of a variable rate).
int64_t MostCommon(const std::vector<int64_t>& values) {
  std::map<int64_t, int> counts;
  for (int64_t v : values)
    if (v > 0) ++counts[v];
  int64_t best = 0;
  int bestCount = 0;
  for (const auto& [value, count] : counts)
    if (count > bestCount) {
      best = value;
      bestCount = count;
    }
  return best;
}

bool Valid(AVRational r) { return r.num > 0 && r.den > 0; }

// A rate agrees with a frame duration when one frame of it lies within one unit of the duration.
bool Agrees(AVRational rate, long long scale, int64_t frameDuration) {
  if (!Valid(rate)) return false;
  const double exact = double(scale) * rate.den / rate.num;
  return std::abs(exact - double(frameDuration)) <= 1.0;
}
}  // namespace

VideoTiming TimingOf(AVRational timeBase, AVRational realRate, AVRational averageRate, const std::vector<int64_t>& pts,
                     const std::vector<int64_t>& durations) {
  VideoTiming t;
  if (!Valid(timeBase)) timeBase = {1, 90000};
  // Units of 1/den: a stream unit is num of them, so every time stays exact.
  t.scale = timeBase.den;
  const int64_t unit = timeBase.num;

  std::vector<int64_t> times;
  for (int64_t p : pts)
    if (p != AV_NOPTS_VALUE) times.push_back(p);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  std::vector<int64_t> spacing;
  for (size_t i = 1; i < times.size(); ++i) spacing.push_back(times[i] - times[i - 1]);
  const int64_t spaced = MostCommon(spacing);
  const int64_t stored = MostCommon(durations);
  // Stored durations that the presentation times contradict (a 1 ms placeholder) give way to them.
  int64_t fd = stored;
  if (spaced > 0 && (fd <= 0 || (fd != spaced && times.size() > 2))) fd = spaced;
  fd *= unit;
  if (fd <= 0) {
    // Without a packet FFmpeg's real rate is, where it learnt nothing, one frame a stream unit: the
    // clock, not a rate. A rate nobody read is unknown; the frame duration is then a 25 fps frame's.
    if (realRate.num == timeBase.den && realRate.den == timeBase.num) realRate = {0, 1};
    const AVRational rate = Valid(realRate) ? realRate : Valid(averageRate) ? averageRate : AVRational{25, 1};
    fd = std::max<int64_t>(1, av_rescale(t.scale, rate.den, rate.num));
    if (!Valid(realRate) && !Valid(averageRate)) {
      t.frameDuration = fd;
      return t;
    }
  }
  t.frameDuration = fd;
  if (Agrees(realRate, t.scale, fd))
    t.frameRate = realRate;
  else if (Agrees(averageRate, t.scale, fd))
    t.frameRate = averageRate;
  else
    t.frameRate = {int(t.scale), int(fd)};
  av_reduce(&t.frameRate.num, &t.frameRate.den, t.frameRate.num, t.frameRate.den, INT32_MAX);
  return t;
}

VideoTiming ReadVideoTiming(const std::string& path, int streamIndex) {
  PacketDemuxer demuxer;
  std::vector<int64_t> pts, durations;
  AVRational timeBase{1, 90000}, realRate{0, 1}, averageRate{0, 1};
  if (demuxer.Open(path.c_str(), streamIndex) == kOK) {
    const AVStream* st = demuxer.Stream();
    timeBase = st->time_base;
    realRate = st->r_frame_rate;
    averageRate = st->avg_frame_rate;
    PacketPtr packet = NewPacket();
    for (int i = 0; packet && i < kTimingPackets && demuxer.Read(packet.get()) == kOK; ++i) {
      pts.push_back(packet->pts);
      durations.push_back(packet->duration);
      av_packet_unref(packet.get());
    }
  }
  return TimingOf(timeBase, realRate, averageRate, pts, durations);
}

}  // namespace Quillmarsh::Mox::Av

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

// The rates cameras, recorders and broadcasts use, for a clock too coarse to tell them by a frame's
// duration (30 fps on a millisecond clock is 33 ms, and 1000/33 is 30.30).
constexpr AVRational kStandardRates[] = {{10, 1},  {12, 1},        {15, 1},       {20, 1},  {24000, 1001},
                                         {24, 1},  {25, 1},        {30000, 1001}, {30, 1},  {48, 1},
                                         {50, 1},  {60000, 1001},  {60, 1},       {72, 1},  {90, 1},
                                         {100, 1}, {120000, 1001}, {120, 1},      {144, 1}, {240, 1}};

bool IsStandard(AVRational r) {
  for (AVRational s : kStandardRates)
    if (av_cmp_q(r, s) == 0) return true;
  return false;
}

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
  // A rate no camera uses that a standard one agrees with as well, on a clock that rounds every time
  // (a file without a rate of its own on a millisecond clock): the mean spacing of the times read,
  // up to the first gap (a B-frame not read yet), tells which. Each end of that span is off by half
  // a unit at most.
  size_t run = 0;
  while (run + 1 < times.size() && 2 * (times[run + 1] - times[run]) * unit <= 3 * fd) ++run;
  if (!IsStandard(t.frameRate) && run >= 2) {
    const double mean = double(times[run] - times[0]) * double(unit) / double(run);
    const double tolerance = double(unit) / double(run);
    double nearest = tolerance;
    for (AVRational r : kStandardRates) {
      const double off = std::abs(double(t.scale) * r.den / r.num - mean);
      if (off <= nearest && Agrees(r, t.scale, fd)) {
        nearest = off;
        t.frameRate = r;
      }
    }
  }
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

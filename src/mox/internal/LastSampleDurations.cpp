#include "mox/internal/LastSampleDurations.h"

#include "mox/internal/QuickTimeBoxes.h"

namespace Quillmarsh::Mox::Av {

std::vector<TrackLastSampleDuration> ReadLastSampleDurations(const char* path) noexcept {
  std::vector<TrackLastSampleDuration> result;
  try {
    if (!path) return result;
    const qt::File f(path);
    if (!f.Ok()) return result;
    qt::ForEachTrack(f, [&](const qt::Box& trak, uint32_t trackId, uint32_t) {
      qt::Box stts;
      uint8_t h[8];
      if (!qt::FindPath(f, trak, {qt::Type("mdia"), qt::Type("minf"), qt::Type("stbl"), qt::Type("stts")}, stts) ||
          stts.end - stts.content < 8 || !f.Read(stts.content, h, 8))
        return;
      // Version and flags, the entry count, then (sample count, sample duration) pairs.
      const uint32_t entries = qt::Be32(h + 4);
      if (entries == 0 || uint64_t(entries) * 8 > stts.end - stts.content - 8) return;
      if (!f.Read(stts.content + 8 + uint64_t(entries - 1) * 8, h, 8)) return;
      result.push_back({trackId, qt::Be32(h + 4)});
    });
  } catch (...) {
    result.clear();
  }
  return result;
}

}  // namespace Quillmarsh::Mox::Av

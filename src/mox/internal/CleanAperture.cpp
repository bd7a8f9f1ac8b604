#include "mox/internal/CleanAperture.h"

#include "mox/internal/QuickTimeBoxes.h"

#include <cmath>
#include <optional>

namespace Quillmarsh::Mox::Av {

namespace {

constexpr int kMaxChannelDescriptions = 64;

using qt::Be16;
using qt::Be32;
using qt::Box;
using qt::File;
using qt::FindChild;
using qt::FindPath;
using qt::ForEachTrack;
using qt::ReadBox;
using qt::Type;

// The first sample description of each track of the movie box, with the track's id and handler.
template <typename Visit>
void ForEachSampleEntry(const File& f, Visit visit) {
  ForEachTrack(f, [&](const Box& trak, uint32_t trackId, uint32_t handler) {
    Box stsd;
    if (!FindPath(f, trak, {Type("mdia"), Type("minf"), Type("stbl"), Type("stsd")}, stsd)) return;
    // stsd: version and flags, entry count, then the first sample description.
    Box entry;
    if (!ReadBox(f, stsd.content + 8, stsd.end, entry)) return;
    visit(trackId, handler, entry);
  });
}

// QuickTime's channel labels in our numbering: the same for 1 to 18; 38 and 39 are Left and Right Total.
int32_t OurLabel(uint32_t label) {
  if (label >= 1 && label <= 18) return int32_t(label);
  if (label == 38) return 33;
  if (label == 39) return 34;
  return 0;
}

// What `read` finds in the first sample description of each track (handler and entry), with the track's
// id; empty when the file does not open, and empty rather than a part when anything throws.
template <typename T, typename Read>
std::vector<T> ReadSampleEntries(const char* path, Read read) noexcept {
  std::vector<T> result;
  try {
    if (!path) return result;
    File f(path);
    if (!f.Ok()) return result;
    ForEachSampleEntry(f, [&](uint32_t trackId, uint32_t handler, const Box& entry) {
      std::optional<T> t = read(f, handler, entry);
      if (!t) return;
      t->trackId = trackId;
      result.push_back(std::move(*t));
    });
  } catch (...) {
    result.clear();
  }
  return result;
}

}  // namespace

std::vector<TrackChannelLabels> ReadChannelLabels(const char* path) noexcept {
  return ReadSampleEntries<TrackChannelLabels>(
      path, [](const File& f, uint32_t handler, const Box& entry) -> std::optional<TrackChannelLabels> {
        uint8_t h[16];
        if (handler != Type("soun") || entry.end - entry.content < 28 || !f.Read(entry.content, h, 10))
          return std::nullopt;
        const uint16_t version = Be16(h + 8);
        const uint64_t children = entry.content + 28 + (version == 1 ? 16 : version == 2 ? 36 : 0);
        Box chan;
        if (children > entry.end || !FindChild(f, children, entry.end, Type("chan"), chan) ||
            chan.end - chan.content < 16 || !f.Read(chan.content, h, 16))
          return std::nullopt;
        // Layout tag 0: one description (label, flags, three coordinates) per channel.
        const uint32_t count = Be32(h + 12);
        if (Be32(h + 4) != 0 || count == 0 || count > uint32_t(kMaxChannelDescriptions) ||
            uint64_t(count) * 20 > chan.end - chan.content - 16)
          return std::nullopt;
        TrackChannelLabels t;
        for (uint32_t i = 0; i < count; ++i) {
          uint8_t d[4];
          if (!f.Read(chan.content + 16 + uint64_t(i) * 20, d, 4)) return std::nullopt;
          t.labels.push_back(OurLabel(Be32(d)));
        }
        return t;
      });
}

Rectangle32 CleanApertureInsets(double width, double height, double cleanWidth, double cleanHeight,
                                double horizontalOffset, double verticalOffset) noexcept {
  Rectangle32 r;
  if (!(cleanWidth > 0 && cleanHeight > 0 && cleanWidth <= width && cleanHeight <= height)) return r;
  const double left = (width - cleanWidth) / 2 + horizontalOffset;
  const double top = (height - cleanHeight) / 2 + verticalOffset;
  const double right = width - cleanWidth - left;
  const double bottom = height - cleanHeight - top;
  if (!(left >= 0 && top >= 0 && right >= 0 && bottom >= 0)) return r;
  r.top = int32_t(std::lround(top));
  r.bottom = int32_t(std::lround(bottom));
  r.left = int32_t(std::lround(left));
  r.right = int32_t(std::lround(right));
  return r;
}

std::vector<TrackCleanAperture> ReadCleanApertures(const char* path) noexcept {
  return ReadSampleEntries<TrackCleanAperture>(
      path, [](const File& f, uint32_t handler, const Box& entry) -> std::optional<TrackCleanAperture> {
        if (handler != Type("vide") || entry.end - entry.content < 78) return std::nullopt;
        uint8_t visual[78];
        if (!f.Read(entry.content, visual, sizeof visual)) return std::nullopt;
        const double width = Be16(visual + 24), height = Be16(visual + 26);
        Box clap;
        if (!FindChild(f, entry.content + 78, entry.end, Type("clap"), clap) || clap.end - clap.content < 32)
          return std::nullopt;
        uint8_t c[32];
        if (!f.Read(clap.content, c, sizeof c)) return std::nullopt;
        // Four signed rationals: width, height, horizontal and vertical offset from the centre.
        const auto ratio = [&](int i, double fallback) {
          const int32_t n = int32_t(Be32(c + 8 * i)), d = int32_t(Be32(c + 8 * i + 4));
          return d > 0 ? double(n) / double(d) : fallback;
        };
        TrackCleanAperture t;
        t.insets = CleanApertureInsets(width, height, ratio(0, -1), ratio(1, -1), ratio(2, 0), ratio(3, 0));
        return t;
      });
}

}  // namespace Quillmarsh::Mox::Av

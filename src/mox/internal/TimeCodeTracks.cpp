/*
 * Finds a file's time-code tracks and turns the sample tables of each into start times, durations
 * and frame counts. One walk over the tracks gathers the video tracks' references and passes each
 * time-code track's table box to ReadTrack, which loads the tables through ReadTable, then makes
 * one pass for times and one for positions. References are joined to tracks after the walk, since
 * either kind of track may come first in the file.
 */
#include "mox/internal/TimeCodeTracks.h"

#include <algorithm>
#include <map>

#include "mox/internal/QuickTimeBoxes.h"

namespace Quillmarsh::Mox::Av {

namespace {

using namespace qt;

// A full box's table: version and flags, an entry count, then entries of entrySize bytes. Reads at most
// maxEntries entries; false when the box is shorter than its count says.
bool ReadTable(const File& f, const Box& box, size_t headerExtra, size_t entrySize, size_t maxEntries,
               std::vector<uint8_t>& out, uint32_t& count, uint8_t* extra = nullptr) {
  // Version and flags (4 bytes), the table's own headerExtra bytes, then the count (4).
  // headerExtra may be at most 8, or the header overruns h.
  const uint64_t head = 8 + headerExtra;
  if (box.end - box.content < head) return false;
  uint8_t h[16] = {};
  if (!f.Read(box.content, h, size_t(head))) return false;
  count = Be32(h + 4 + headerExtra);
  if (extra) std::copy(h + 4, h + 4 + headerExtra, extra);
  // Entry size 0 asks for the header alone; count is then not checked against the box, so the
  // caller has to bound it.
  if (entrySize == 0) return true;
  if (count > maxEntries || uint64_t(count) * entrySize > box.end - box.content - head) return false;
  out.resize(size_t(count) * entrySize);
  return out.empty() || f.Read(box.content + head, out.data(), out.size());
}

bool ReadTrack(const File& f, const Box& stbl, TimeCodeTrack& t) {
  constexpr size_t kMax = TimeCodeTrack::kMaxSamples;
  Box stsd, stts, stsc, stsz, stco;
  if (!FindChild(f, stbl.content, stbl.end, Type("stsd"), stsd) ||
      !FindChild(f, stbl.content, stbl.end, Type("stts"), stts) ||
      !FindChild(f, stbl.content, stbl.end, Type("stsc"), stsc) ||
      !FindChild(f, stbl.content, stbl.end, Type("stsz"), stsz))
    return false;
  const bool wide = !FindChild(f, stbl.content, stbl.end, Type("stco"), stco);
  if (wide && !FindChild(f, stbl.content, stbl.end, Type("co64"), stco)) return false;

  // The description: reserved (6), data reference (2), reserved (4), flags, time scale, frame
  // duration (4 each), frames per second (1).
  Box entry;
  uint8_t d[25];
  // Skips version, flags and entry count to reach the first description; later ones are not read.
  if (!ReadBox(f, stsd.content + 8, stsd.end, entry) || entry.type != Type("tmcd") ||
      entry.end - entry.content < sizeof d || !f.Read(entry.content, d, sizeof d))
    return false;
  t.flags = Be32(d + 12);
  t.timeScale = Be32(d + 16);
  t.frameDuration = Be32(d + 20);
  t.framesPerSecond = d[24];
  if (t.timeScale == 0 || t.frameDuration == 0) return false;
  // Without a stored rate, rounds to the nearest whole one: 30000 and 1001 give 30500 / 1001 = 30.
  if (t.framesPerSecond == 0) t.framesPerSecond = (t.timeScale + t.frameDuration / 2) / t.frameDuration;

  std::vector<uint8_t> times, chunks, sizes, offsets;
  uint32_t timeCount = 0, chunkRuns = 0, sampleCount = 0, offsetCount = 0;
  uint8_t fixedSize[4] = {};
  if (!ReadTable(f, stts, 0, 8, kMax, times, timeCount) || !ReadTable(f, stsc, 0, 12, kMax, chunks, chunkRuns) ||
      !ReadTable(f, stsz, 4, 0, kMax, sizes, sampleCount, fixedSize) ||
      !ReadTable(f, stco, 0, wide ? 8 : 4, kMax, offsets, offsetCount))
    return false;
  if (sampleCount == 0 || sampleCount > kMax) return false;
  const uint32_t fixed = Be32(fixedSize);
  // The sizes need a second read because a nonzero fixed size applies to every sample and no table
  // follows it.
  if (fixed == 0 && !ReadTable(f, stsz, 4, 4, kMax, sizes, sampleCount)) return false;
  const auto sizeOf = [&](uint32_t i) { return fixed ? fixed : Be32(sizes.data() + 4 * size_t(i)); };

  // Sample times from the run-length durations.
  t.samples.resize(sampleCount);
  int64_t at = 0;
  uint32_t s = 0;
  // Each run gives n samples the same delta: runs (2, 100) and (1, 50) start samples at 0, 100 and
  // 200. Surplus runs are ignored; too few reject the track.
  for (uint32_t r = 0; r < timeCount && s < sampleCount; ++r) {
    const uint32_t n = Be32(times.data() + 8 * size_t(r));
    const int64_t delta = Be32(times.data() + 8 * size_t(r) + 4);
    for (uint32_t k = 0; k < n && s < sampleCount; ++k, ++s) {
      t.samples[s].start = at;
      t.samples[s].duration = delta;
      at += delta;
    }
  }
  if (s < sampleCount) return false;

  // Sample positions: chunk offsets, runs of samples per chunk, sizes within a chunk.
  s = 0;
  for (uint32_t r = 0; r < chunkRuns && s < sampleCount; ++r) {
    const uint8_t* run = chunks.data() + 12 * size_t(r);
    const uint32_t first = Be32(run), perChunk = Be32(run + 4);
    // A run lasts until the next run's first chunk, the last one through the final chunk. With 4
    // chunks, runs from chunk 1 with 2 samples each and from chunk 3 with 1 cover 2 + 2 + 1 + 1 =
    // 6 samples.
    const uint32_t next = r + 1 < chunkRuns ? Be32(run + 12) : offsetCount + 1;
    // Chunk numbers count from 1; a 0 would make the offset lookup at c - 1 read before the table.
    if (first == 0 || next < first || perChunk == 0) return false;
    for (uint32_t c = first; c < next && c <= offsetCount && s < sampleCount; ++c) {
      uint64_t pos = wide ? Be64(offsets.data() + 8 * size_t(c - 1)) : Be32(offsets.data() + 4 * size_t(c - 1));
      for (uint32_t k = 0; k < perChunk && s < sampleCount; ++k, ++s) {
        const uint32_t size = sizeOf(s);
        uint8_t v[4];
        if (size < 4 || !f.Read(pos, v, 4)) return false;
        t.samples[s].frame = Be32(v);
        pos += size;
      }
    }
  }
  return s == sampleCount;
}

}  // namespace

std::vector<TimeCodeTrack> ReadTimeCodeTracks(const char* path) noexcept {
  std::vector<TimeCodeTrack> result;
  try {
    File f(path);
    if (!f.Ok()) return result;
    std::multimap<uint32_t, uint32_t> references;  // time-code track -> video track
    ForEachTrack(f, [&](const Box& trak, uint32_t trackId, uint32_t handler) {
      if (handler == Type("vide")) {
        Box tmcd;
        if (!FindPath(f, trak, {Type("tref"), Type("tmcd")}, tmcd)) return;
        // Takes at most 64 references per video track, whatever length the box claims.
        for (uint64_t p = tmcd.content; p + 4 <= tmcd.end && p < tmcd.content + 64 * 4; p += 4) {
          uint8_t id[4];
          if (f.Read(p, id, 4)) references.emplace(Be32(id), trackId);
        }
      } else if (handler == Type("tmcd")) {
        Box mdhd, stbl;
        if (!FindPath(f, trak, {Type("mdia"), Type("mdhd")}, mdhd) ||
            !FindPath(f, trak, {Type("mdia"), Type("minf"), Type("stbl")}, stbl))
          return;
        uint8_t m[24];
        if (mdhd.end - mdhd.content < 24 || !f.Read(mdhd.content, m, 24)) return;
        TimeCodeTrack t;
        t.trackId = trackId;
        // Version 1 stores its two dates in 64 bits, which moves the time scale from byte 12 to
        // byte 20.
        t.mediaTimeScale = m[0] == 1 ? Be32(m + 20) : Be32(m + 12);
        if (t.mediaTimeScale == 0 || !ReadTrack(f, stbl, t)) return;
        result.push_back(std::move(t));
      }
    });
    for (TimeCodeTrack& t : result) {
      const auto [from, to] = references.equal_range(t.trackId);
      for (auto it = from; it != to; ++it) t.videoTrackIds.push_back(it->second);
    }
  } catch (...) {
    // An exception drops the tracks already read too, so callers never get a list with its video
    // links half filled.
    result.clear();
  }
  return result;
}

}  // namespace Quillmarsh::Mox::Av

#include "mox/internal/MovieAtoms.h"

#include <algorithm>
#include <string>

#include "mox/internal/QuickTimeBoxes.h"

namespace Quillmarsh::Mox::Av {

namespace {

// The movie box is metadata only; anything larger is not ours to rewrite in memory.
constexpr uint64_t kMaxMovieBox = uint64_t(64) << 20;

using qt::Be16;
using qt::Be32;
using qt::Box;
using qt::Buffer;
using qt::File;
using qt::PutBe32;
using qt::PutBe64;
using qt::Type;

bool Resize(std::string& b, const Box& box, int64_t delta) {
  auto* p = reinterpret_cast<uint8_t*>(b.data()) + box.begin;
  const int64_t size = int64_t(box.end - box.begin) + delta;
  if (size < int64_t(box.content - box.begin)) return false;
  if (box.Large()) {
    PutBe64(p + 8, uint64_t(size));
  } else {
    if (size > int64_t(UINT32_MAX)) return false;
    PutBe32(p, uint32_t(size));
  }
  return true;
}

// The chain moov > trak > mdia > minf > stbl > stsd > first entry of the track with the id.
struct SampleEntry {
  std::vector<Box> parents;  // outermost first, the entry last
  uint32_t handler = 0;
};

bool FindSampleEntry(const std::string& b, uint32_t trackId, SampleEntry& out) {
  const Buffer movie(b);
  bool found = false;
  qt::ForEachTrack(movie, [&](const Box& trak, uint32_t id, uint32_t handler) {
    qt::SampleEntryPath path;
    if (found || id != trackId || !qt::FindSampleEntry(movie, trak, path)) return;
    Box moov;
    qt::ReadBox(movie, 0, b.size(), moov);
    out.handler = handler;
    out.parents = {moov, trak, path.mdia, path.minf, path.stbl, path.stsd, path.entry};
    found = true;
  });
  return found;
}

// Puts a box of the type with the payload among the entry's children from childStart on, in place of
// an existing one or appended at the end of the entry, resizing every parent.
bool PutChild(std::string& b, const SampleEntry& e, uint64_t childStart, uint32_t type, const std::string& payload) {
  const Box& entry = e.parents.back();
  if (entry.content + childStart > entry.end) return false;
  std::string box(8, '\0');
  PutBe32(reinterpret_cast<uint8_t*>(box.data()), uint32_t(8 + payload.size()));
  PutBe32(reinterpret_cast<uint8_t*>(box.data()) + 4, type);
  box += payload;
  Box old;
  const bool replace = qt::FindChild(Buffer(b), entry.content + childStart, entry.end, type, old);
  const int64_t delta = int64_t(box.size()) - (replace ? int64_t(old.end - old.begin) : 0);
  // Every parent begins before the edited span, so its size field stays where it is.
  for (const Box& parent : e.parents)
    if (!Resize(b, parent, delta)) return false;
  if (replace)
    b.replace(size_t(old.begin), size_t(old.end - old.begin), box);
  else
    b.insert(size_t(entry.end), box);
  return true;
}

// Runs edit over the movie box of the file and writes it back in place.
template <typename Edit>
Status EditMovieBox(const char* path, Edit edit) noexcept {
  try {
    File f(path, true);
    if (!f.Ok()) return kErrIO;
    const uint64_t size = f.Size();
    // The last top-level box must be the movie box.
    uint64_t pos = 0, moovAt = UINT64_MAX;
    for (int guard = 0; pos < size && guard < 100000; ++guard) {
      Box top;
      if (!qt::ReadBox(f, pos, size, top)) return kErrFailed;
      moovAt = top.type == Type("moov") ? pos : UINT64_MAX;
      pos = top.end;
    }
    if (moovAt == UINT64_MAX || size - moovAt > kMaxMovieBox) return kErrUnsupported;
    std::string b(size_t(size - moovAt), '\0');
    if (!f.Read(moovAt, b.data(), b.size())) return kErrIO;
    Status st = edit(b);
    if (st != kOK) return st;
    return f.Write(moovAt, b.data(), b.size()) ? kOK : kErrIO;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

std::string Be32Text(uint32_t v) {
  std::string s(4, '\0');
  PutBe32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}

std::string Rational32(int32_t n, int32_t d) {
  std::string s(8, '\0');
  PutBe32(reinterpret_cast<uint8_t*>(s.data()), uint32_t(n));
  PutBe32(reinterpret_cast<uint8_t*>(s.data()) + 4, uint32_t(d));
  return s;
}

}  // namespace

Status WriteCleanApertures(const char* path, const std::vector<TrackCleanApertureEdit>& edits) noexcept {
  if (edits.empty()) return kOK;
  return EditMovieBox(path, [&](std::string& b) -> Status {
    for (const TrackCleanApertureEdit& e : edits) {
      SampleEntry entry;
      if (!FindSampleEntry(b, e.trackId, entry) || entry.handler != Type("vide")) return kErrFailed;
      const Box& se = entry.parents.back();
      if (se.end - se.content < qt::kVisualEntryFields) return kErrFailed;
      const auto* visual = reinterpret_cast<const uint8_t*>(b.data()) + se.content;
      const int32_t width = Be16(visual + 24), height = Be16(visual + 26);
      const Rectangle32& r = e.insets;
      if (r.left < 0 || r.right < 0 || r.top < 0 || r.bottom < 0 || int64_t(r.left) + r.right >= width ||
          int64_t(r.top) + r.bottom >= height)
        return kErrInvalidArg;
      // Size of the clean picture and the offset of its centre from the picture's, in halves.
      const std::string payload = Rational32(width - r.left - r.right, 1) + Rational32(height - r.top - r.bottom, 1) +
                                  Rational32(r.left - r.right, 2) + Rational32(r.top - r.bottom, 2);
      if (!PutChild(b, entry, qt::kVisualEntryFields, Type("clap"), payload)) return kErrFailed;
    }
    return kOK;
  });
}

Status WriteChannelLabels(const char* path, const std::vector<TrackChannelLabelEdit>& edits) noexcept {
  if (edits.empty()) return kOK;
  return EditMovieBox(path, [&](std::string& b) -> Status {
    for (const TrackChannelLabelEdit& e : edits) {
      SampleEntry entry;
      if (!FindSampleEntry(b, e.trackId, entry) || entry.handler != Type("soun")) return kErrFailed;
      const Box& se = entry.parents.back();
      if (se.end - se.content < qt::SoundEntryFields(0)) return kErrFailed;
      const uint16_t version = Be16(reinterpret_cast<const uint8_t*>(b.data()) + se.content + 8);
      const uint64_t childStart = qt::SoundEntryFields(version);
      // Layout tag 0: the channels are described one by one (label, flags, three coordinates).
      std::string payload = Be32Text(0) + Be32Text(0) + Be32Text(0) + Be32Text(uint32_t(e.labels.size()));
      for (int32_t label : e.labels) payload += Be32Text(qt::QuickTimeLabel(label)) + std::string(16, '\0');
      if (!PutChild(b, entry, childStart, Type("chan"), payload)) return kErrFailed;
    }
    return kOK;
  });
}

}  // namespace Quillmarsh::Mox::Av

namespace Quillmarsh::Mox::Av {

namespace {

// A duration field of a full box's content: 32 bits at offset32 in version 0, 64 at offset64 in 1.
struct DurationField {
  uint8_t* at = nullptr;
  bool wide = false;
  uint64_t Get() const { return wide ? qt::Be64(at) : qt::Be32(at); }
  void Set(uint64_t v) const {
    if (wide)
      qt::PutBe64(at, v);
    else
      qt::PutBe32(at, uint32_t(std::min<uint64_t>(v, UINT32_MAX)));
  }
};

bool Field(std::string& b, const qt::Box& box, uint64_t offset32, uint64_t offset64, DurationField& out) {
  if (box.content + 4 > box.end) return false;
  auto* p = reinterpret_cast<uint8_t*>(b.data());
  out.wide = p[box.content] == 1;
  const uint64_t at = box.content + (out.wide ? offset64 : offset32);
  if (at + (out.wide ? 8 : 4) > box.end) return false;
  out.at = p + at;
  return true;
}

}  // namespace

Status WriteEditEnds(const char* path, const std::vector<TrackEditEndEdit>& edits) noexcept {
  if (edits.empty()) return kOK;
  return EditMovieBox(path, [&](std::string& b) -> Status {
    const qt::Buffer movie(b);
    qt::Box moov, mvhd;
    if (!qt::ReadBox(movie, 0, b.size(), moov) || !qt::FindChild(movie, moov.content, moov.end, Type("mvhd"), mvhd))
      return kErrFailed;
    DurationField scaleField, movieDuration;
    // The movie's time scale sits just before its duration.
    if (!Field(b, mvhd, 12, 20, scaleField) || !Field(b, mvhd, 16, 24, movieDuration)) return kErrFailed;
    const uint64_t movieScale = qt::Be32(scaleField.at);
    if (movieScale == 0) return kErrFailed;
    bool ok = true;
    uint64_t longest = 0;
    qt::ForEachTrack(movie, [&](const qt::Box& trak, uint32_t id, uint32_t handler) {
      qt::Box tkhd, elst;
      DurationField trackDuration;
      if (!qt::FindChild(movie, trak.content, trak.end, Type("tkhd"), tkhd) || !Field(b, tkhd, 20, 28, trackDuration)) {
        ok = false;
        return;
      }
      for (const TrackEditEndEdit& e : edits) {
        if ((e.trackId != id && (e.handler == 0 || e.handler != handler)) || e.scale <= 0 || e.duration <= 0) continue;
        const uint64_t end = uint64_t((__int128(e.duration) * movieScale + e.scale / 2) / e.scale);
        if (end >= trackDuration.Get()) continue;
        // The last edit is the one that runs into the samples past the end; a track without an edit
        // list (a time code's) shows its one sample as long as its header says.
        if (!qt::FindPath(movie, trak, {Type("edts"), Type("elst")}, elst)) {
          if (e.trackId == id)
            ok = false;
          else
            trackDuration.Set(end);
          continue;
        }
        if (elst.content + 8 > elst.end) {
          ok = false;
          continue;
        }
        auto* p = reinterpret_cast<uint8_t*>(b.data());
        const bool wide = p[elst.content] == 1;
        const uint32_t count = qt::Be32(p + elst.content + 4);
        const uint64_t entrySize = wide ? 20 : 12;
        if (count == 0 || elst.content + 8 + count * entrySize > elst.end) {
          ok = false;
          continue;
        }
        uint64_t before = 0;
        for (uint32_t i = 0; i + 1 < count; ++i) {
          const uint8_t* entry = p + elst.content + 8 + i * entrySize;
          before += wide ? qt::Be64(entry) : qt::Be32(entry);
        }
        if (before >= end) {
          ok = false;
          continue;
        }
        uint8_t* last = p + elst.content + 8 + (count - 1) * entrySize;
        if (wide)
          qt::PutBe64(last, end - before);
        else
          qt::PutBe32(last, uint32_t(std::min<uint64_t>(end - before, UINT32_MAX)));
        trackDuration.Set(end);
      }
      longest = std::max(longest, trackDuration.Get());
    });
    if (!ok) return kErrFailed;
    if (longest > 0 && longest < movieDuration.Get()) movieDuration.Set(longest);
    return kOK;
  });
}

}  // namespace Quillmarsh::Mox::Av

namespace Quillmarsh::Mox::Av {

Status WriteLanguages(const char* path, const std::vector<TrackLanguageEdit>& edits) noexcept {
  if (edits.empty()) return kOK;
  return EditMovieBox(path, [&](std::string& b) -> Status {
    const qt::Buffer movie(b);
    size_t done = 0;
    qt::ForEachTrack(movie, [&](const qt::Box& trak, uint32_t id, uint32_t) {
      for (const TrackLanguageEdit& e : edits) {
        qt::Box mdhd;
        if (e.trackId != id || !qt::FindPath(movie, trak, {Type("mdia"), Type("mdhd")}, mdhd)) continue;
        // Version, flags, the two dates, the time scale and the duration come first (the dates and
        // the duration are 64 bits wide in version 1).
        if (mdhd.content + 4 > mdhd.end) continue;
        auto* p = reinterpret_cast<uint8_t*>(b.data());
        const uint64_t at = mdhd.content + (p[mdhd.content] == 1 ? 32 : 20);
        if (at + 2 > mdhd.end) continue;
        // Five bits a letter, each less 0x60; the top bit stays clear.
        const unsigned packed =
            unsigned(e.code[0] - 0x60) << 10 | unsigned(e.code[1] - 0x60) << 5 | unsigned(e.code[2] - 0x60);
        p[at] = uint8_t(packed >> 8);
        p[at + 1] = uint8_t(packed);
        ++done;
      }
    });
    return done == edits.size() ? kOK : kErrFailed;
  });
}

}  // namespace Quillmarsh::Mox::Av

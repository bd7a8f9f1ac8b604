#include "mox/internal/MovieAtoms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace Quillmarsh::Mox::Av {

namespace {

// The movie box is metadata only; anything larger is not ours to rewrite in memory.
constexpr uint64_t kMaxMovieBox = uint64_t(64) << 20;

constexpr uint32_t Type(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
void PutBe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (56 - 8 * i));
}

struct Box {
  uint32_t type = 0;
  size_t begin = 0, content = 0, end = 0;
  bool large = false;  // 64-bit size field
};

// The box at pos inside [pos, limit) of the buffer, or false when its header is damaged.
bool ReadBox(const std::string& b, size_t pos, size_t limit, Box& box) {
  if (pos + 8 > limit || limit > b.size()) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + pos;
  uint64_t size = Be32(p);
  box.type = Be32(p + 4);
  box.begin = pos;
  box.content = pos + 8;
  box.large = size == 1;
  if (box.large) {
    if (pos + 16 > limit) return false;
    size = uint64_t(Be32(p + 8)) << 32 | Be32(p + 12);
    box.content = pos + 16;
  } else if (size == 0) {
    size = limit - pos;
  }
  if (size < box.content - pos || size > limit - pos) return false;
  box.end = pos + size_t(size);
  return true;
}

bool FindChild(const std::string& b, const Box& parent, size_t from, uint32_t type, Box& out) {
  for (size_t pos = from; pos < parent.end;) {
    Box c;
    if (!ReadBox(b, pos, parent.end, c) || c.end <= pos) return false;
    if (c.type == type) {
      out = c;
      return true;
    }
    pos = c.end;
  }
  return false;
}

bool Resize(std::string& b, const Box& box, int64_t delta) {
  auto* p = reinterpret_cast<uint8_t*>(b.data()) + box.begin;
  const int64_t size = int64_t(box.end - box.begin) + delta;
  if (size < int64_t(box.content - box.begin)) return false;
  if (box.large) {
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

bool FindSampleEntry(const std::string& b, const Box& moov, uint32_t trackId, SampleEntry& out) {
  for (size_t pos = moov.content; pos < moov.end;) {
    Box trak;
    if (!ReadBox(b, pos, moov.end, trak) || trak.end <= pos) return false;
    pos = trak.end;
    Box tkhd, mdia, hdlr, minf, stbl, stsd, entry;
    if (trak.type != Type("trak") || !FindChild(b, trak, trak.content, Type("tkhd"), tkhd) ||
        tkhd.end - tkhd.content < 24)
      continue;
    const auto* h = reinterpret_cast<const uint8_t*>(b.data()) + tkhd.content;
    if ((h[0] == 1 ? Be32(h + 20) : Be32(h + 12)) != trackId) continue;
    if (!FindChild(b, trak, trak.content, Type("mdia"), mdia) || !FindChild(b, mdia, mdia.content, Type("hdlr"), hdlr) ||
        hdlr.end - hdlr.content < 12 || !FindChild(b, mdia, mdia.content, Type("minf"), minf) ||
        !FindChild(b, minf, minf.content, Type("stbl"), stbl) || !FindChild(b, stbl, stbl.content, Type("stsd"), stsd) ||
        !ReadBox(b, stsd.content + 8, stsd.end, entry))
      return false;
    out.handler = Be32(reinterpret_cast<const uint8_t*>(b.data()) + hdlr.content + 8);
    out.parents = {moov, trak, mdia, minf, stbl, stsd, entry};
    return true;
  }
  return false;
}

// Puts a box of the type with the payload among the entry's children from childStart on, in place of
// an existing one or appended at the end of the entry, resizing every parent.
bool PutChild(std::string& b, const SampleEntry& e, size_t childStart, uint32_t type, const std::string& payload) {
  const Box& entry = e.parents.back();
  if (entry.content + childStart > entry.end) return false;
  std::string box(8, '\0');
  PutBe32(reinterpret_cast<uint8_t*>(box.data()), uint32_t(8 + payload.size()));
  PutBe32(reinterpret_cast<uint8_t*>(box.data()) + 4, type);
  box += payload;
  Box old;
  const bool replace = FindChild(b, entry, entry.content + childStart, type, old);
  const int64_t delta = int64_t(box.size()) - (replace ? int64_t(old.end - old.begin) : 0);
  // Every parent begins before the edited span, so its size field stays where it is.
  for (const Box& parent : e.parents)
    if (!Resize(b, parent, delta)) return false;
  if (replace) b.replace(old.begin, old.end - old.begin, box);
  else b.insert(entry.end, box);
  return true;
}

class File {
 public:
  explicit File(const char* path) : fd_(::open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool Ok() const { return fd_ >= 0; }
  uint64_t Size() const {
    struct stat st;
    return fstat(fd_, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
  }
  bool Read(uint64_t pos, void* to, size_t n) const { return ::pread(fd_, to, n, off_t(pos)) == ssize_t(n); }
  bool Write(uint64_t pos, const void* from, size_t n) const { return ::pwrite(fd_, from, n, off_t(pos)) == ssize_t(n); }

 private:
  int fd_;
};

// Runs edit over the movie box of the file and writes it back in place.
template <typename Edit>
Status EditMovieBox(const char* path, Edit edit) noexcept {
  try {
    File f(path);
    if (!f.Ok()) return kErrIO;
    const uint64_t size = f.Size();
    // The last top-level box must be the movie box.
    uint64_t pos = 0, moovAt = UINT64_MAX;
    for (int guard = 0; pos < size && guard < 100000; ++guard) {
      uint8_t h[16];
      if (pos + 8 > size || !f.Read(pos, h, 8)) return kErrFailed;
      uint64_t boxSize = Be32(h);
      if (boxSize == 1) {
        if (pos + 16 > size || !f.Read(pos + 8, h + 8, 8)) return kErrFailed;
        boxSize = uint64_t(Be32(h + 8)) << 32 | Be32(h + 12);
      } else if (boxSize == 0) {
        boxSize = size - pos;
      }
      if (boxSize < 8 || boxSize > size - pos) return kErrFailed;
      moovAt = Be32(h + 4) == Type("moov") ? pos : UINT64_MAX;
      pos += boxSize;
    }
    if (moovAt == UINT64_MAX || size - moovAt > kMaxMovieBox) return kErrUnsupported;
    std::string b(size_t(size - moovAt), '\0');
    if (!f.Read(moovAt, b.data(), b.size())) return kErrIO;
    Box moov;
    if (!ReadBox(b, 0, b.size(), moov)) return kErrFailed;
    Status st = edit(b, moov);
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

// Our channel labels in QuickTime's numbering: the same for 1 to 18; Left and Right Total are 38 and 39.
uint32_t QuickTimeLabel(int32_t label) {
  if (label >= 1 && label <= 18) return uint32_t(label);
  if (label == 33) return 38;
  if (label == 34) return 39;
  return 0;  // unused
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
  return EditMovieBox(path, [&](std::string& b, Box moov) -> Status {
    for (const TrackCleanApertureEdit& e : edits) {
      if (!ReadBox(b, 0, b.size(), moov)) return kErrFailed;
      SampleEntry entry;
      if (!FindSampleEntry(b, moov, e.trackId, entry) || entry.handler != Type("vide")) return kErrFailed;
      const Box& se = entry.parents.back();
      if (se.end - se.content < 78) return kErrFailed;
      const auto* visual = reinterpret_cast<const uint8_t*>(b.data()) + se.content;
      const int32_t width = Be16(visual + 24), height = Be16(visual + 26);
      const Rectangle32& r = e.insets;
      if (r.left < 0 || r.right < 0 || r.top < 0 || r.bottom < 0 || int64_t(r.left) + r.right >= width ||
          int64_t(r.top) + r.bottom >= height)
        return kErrInvalidArg;
      // Size of the clean picture and the offset of its centre from the picture's, in halves.
      const std::string payload = Rational32(width - r.left - r.right, 1) + Rational32(height - r.top - r.bottom, 1) +
                                  Rational32(r.left - r.right, 2) + Rational32(r.top - r.bottom, 2);
      if (!PutChild(b, entry, 78, Type("clap"), payload)) return kErrFailed;
    }
    return kOK;
  });
}

Status WriteChannelLabels(const char* path, const std::vector<TrackChannelLabelEdit>& edits) noexcept {
  if (edits.empty()) return kOK;
  return EditMovieBox(path, [&](std::string& b, Box moov) -> Status {
    for (const TrackChannelLabelEdit& e : edits) {
      if (!ReadBox(b, 0, b.size(), moov)) return kErrFailed;
      SampleEntry entry;
      if (!FindSampleEntry(b, moov, e.trackId, entry) || entry.handler != Type("soun")) return kErrFailed;
      const Box& se = entry.parents.back();
      if (se.end - se.content < 28) return kErrFailed;
      const uint16_t version = Be16(reinterpret_cast<const uint8_t*>(b.data()) + se.content + 8);
      const size_t childStart = 28 + (version == 1 ? 16 : version == 2 ? 36 : 0);
      // Layout tag 0: the channels are described one by one (label, flags, three coordinates).
      std::string payload = Be32Text(0) + Be32Text(0) + Be32Text(0) + Be32Text(uint32_t(e.labels.size()));
      for (int32_t label : e.labels) payload += Be32Text(QuickTimeLabel(label)) + std::string(16, '\0');
      if (!PutChild(b, entry, childStart, Type("chan"), payload)) return kErrFailed;
    }
    return kOK;
  });
}

}  // namespace Quillmarsh::Mox::Av

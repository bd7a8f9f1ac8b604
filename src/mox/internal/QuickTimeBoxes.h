// Internal to the media layer, not part of its interface.
#pragma once
// Bounded reading of QuickTime / MP4 boxes straight from the file, for what FFmpeg 5.1 does not export.
// Every size is checked against its parent, so a damaged file gives "not found" rather than
// a read outside the box.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Quillmarsh::Mox::Av::qt {

constexpr uint32_t Type(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}
inline uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t Be64(const uint8_t* p) { return uint64_t(Be32(p)) << 32 | Be32(p + 4); }
inline uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A file opened read-only for positioned reads.
class File {
 public:
  explicit File(const char* path);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool Ok() const { return fd_ >= 0; }
  uint64_t Size() const;
  bool Read(uint64_t pos, void* to, size_t n) const;

 private:
  int fd_;
};

struct Box {
  uint32_t type = 0;
  uint64_t begin = 0;    // first byte of the box
  uint64_t content = 0;  // first byte after the header
  uint64_t end = 0;
};

// The box at pos inside [pos, limit), or false when its header is damaged.
bool ReadBox(const File& f, uint64_t pos, uint64_t limit, Box& box);
// The first child with the type in [from, end), or false. Bounded walk.
bool FindChild(const File& f, uint64_t from, uint64_t end, uint32_t type, Box& out);
// Descends through the children named by path.
bool FindPath(const File& f, Box parent, std::initializer_list<uint32_t> path, Box& out);
// A track's id (from "tkhd") and handler type (from "mdia/hdlr"), or false when either is damaged.
bool ReadTrackHeader(const File& f, const Box& trak, uint32_t& trackId, uint32_t& handler);

// Calls visit(trak, trackId, handler) for each track of the movie whose header and handler read
// well, in file order; a damaged box ends the walk, which also stops after kMaxMovieChildren boxes.
inline constexpr int kMaxMovieChildren = 4096;
template <typename Visit>
void ForEachTrack(const File& f, Visit&& visit) {
  Box moov;
  if (!FindChild(f, 0, f.Size(), Type("moov"), moov)) return;
  int guard = 0;
  for (uint64_t pos = moov.content; pos < moov.end && guard < kMaxMovieChildren; ++guard) {
    Box trak;
    if (!ReadBox(f, pos, moov.end, trak) || trak.end <= pos) break;
    pos = trak.end;
    if (trak.type != Type("trak")) continue;
    uint32_t trackId = 0, handler = 0;
    if (ReadTrackHeader(f, trak, trackId, handler)) visit(trak, trackId, handler);
  }
}

}  // namespace Quillmarsh::Mox::Av::qt

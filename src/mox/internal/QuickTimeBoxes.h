// Internal to the media layer, not part of its interface.
#pragma once
// Bounded reading of QuickTime / MP4 boxes, straight from the file for what FFmpeg 5.1 does not export
// and in memory for the edits its muxer cannot make. Every size is checked against its parent, so a
// damaged file gives "not found" rather than a read outside the box.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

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
inline void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
inline void PutBe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (56 - 8 * i));
}

// Bytes the boxes are read from: a file, or a movie box held in memory while it is edited.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  virtual bool Read(uint64_t pos, void* to, size_t n) const = 0;
};

// A file opened for positioned reads (and writes, when opened writable; links are then not followed).
class File : public Source {
 public:
  explicit File(const char* path, bool writable = false);
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool Ok() const { return fd_ >= 0; }
  uint64_t Size() const override;
  bool Read(uint64_t pos, void* to, size_t n) const override;
  bool Write(uint64_t pos, const void* from, size_t n) const;

 private:
  int fd_;
};

// Bytes in memory; reads see the string as it stands (edits included).
class Buffer : public Source {
 public:
  explicit Buffer(const std::string& bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t pos, void* to, size_t n) const override;

 private:
  const std::string& bytes_;
};

struct Box {
  uint32_t type = 0;
  uint64_t begin = 0;    // first byte of the box
  uint64_t content = 0;  // first byte after the header
  uint64_t end = 0;
  bool Large() const { return content - begin == 16; }  // a 64-bit size field
};

// The box at pos inside [pos, limit), or false when its header is damaged.
bool ReadBox(const Source& f, uint64_t pos, uint64_t limit, Box& box);
// The first child with the type in [from, end), or false. Bounded walk.
bool FindChild(const Source& f, uint64_t from, uint64_t end, uint32_t type, Box& out);
// Descends through the children named by path.
bool FindPath(const Source& f, Box parent, std::initializer_list<uint32_t> path, Box& out);
// A track's id (from "tkhd") and handler type (from "mdia/hdlr"), or false when either is damaged.
bool ReadTrackHeader(const Source& f, const Box& trak, uint32_t& trackId, uint32_t& handler);

// The boxes from a track down to its first sample description.
struct SampleEntryPath {
  Box mdia, minf, stbl, stsd, entry;
};
bool FindSampleEntry(const Source& f, const Box& trak, SampleEntryPath& out);

// Bytes of a sample description's own fields before its child boxes: a visual description's, and a
// sound description's of the given version (versions 1 and 2 add fields).
inline constexpr uint64_t kVisualEntryFields = 78;
inline constexpr uint64_t SoundEntryFields(uint16_t version) {
  return 28 + (version == 1 ? 16 : version == 2 ? 36 : 0);
}

// Channel labels of 'chan' descriptions in our numbering and back (0: a label we do not name).
int32_t LabelFromQuickTime(uint32_t label);
uint32_t QuickTimeLabel(int32_t label);

// Calls visit(trak, trackId, handler) for each track of the movie whose header and handler read
// well, in file order; a damaged box ends the walk, which also stops after kMaxMovieChildren boxes.
inline constexpr int kMaxMovieChildren = 4096;
template <typename Visit>
void ForEachTrack(const Source& f, Visit&& visit) {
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

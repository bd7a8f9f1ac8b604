#pragma once
// A QuickTime file with a clean aperture box added: FFmpeg writes none for compressed video, so
// tests that need one patch a generated file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::test {
namespace clap_box {

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
inline std::string TypeAt(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8);
}

// Offset of the first child box of the given type within [from, end), or 0.
inline size_t Child(const std::vector<uint8_t>& b, size_t from, size_t end, const std::string& type) {
  for (size_t pos = from; pos + 8 <= end;) {
    const uint32_t size = Be32(b, pos);
    if (size < 8) return 0;
    if (TypeAt(b, pos) == type) return pos;
    pos += size;
  }
  return 0;
}

}  // namespace clap_box

// Inserts a 'clap' box into the first sample description of the video track of a QuickTime file whose
// movie box follows the media data (so no chunk offset moves), growing every enclosing box.
inline std::vector<uint8_t> WithCleanAperture(std::vector<uint8_t> b, const int32_t clap[8]) {
  using namespace clap_box;
  const size_t moov = Child(b, 0, b.size(), "moov");
  const size_t mdat = Child(b, 0, b.size(), "mdat");
  if (!moov || moov < mdat) return {};
  for (size_t trak = Child(b, moov + 8, moov + Be32(b, moov), "trak"); trak;) {
    const size_t trakEnd = trak + Be32(b, trak);
    const size_t mdia = Child(b, trak + 8, trakEnd, "mdia");
    const size_t hdlr = Child(b, mdia + 8, mdia + Be32(b, mdia), "hdlr");
    if (std::string(b.begin() + long(hdlr) + 16, b.begin() + long(hdlr) + 20) == "vide") {
      const size_t minf = Child(b, mdia + 8, mdia + Be32(b, mdia), "minf");
      const size_t stbl = Child(b, minf + 8, minf + Be32(b, minf), "stbl");
      const size_t stsd = Child(b, stbl + 8, stbl + Be32(b, stbl), "stsd");
      const size_t entry = stsd + 16;
      std::vector<uint8_t> box(40);
      PutBe32(box, 0, 40);
      box[4] = 'c', box[5] = 'l', box[6] = 'a', box[7] = 'p';
      for (int i = 0; i < 8; ++i) PutBe32(box, 8 + 4 * size_t(i), uint32_t(clap[i]));
      const size_t at = entry + Be32(b, entry);
      b.insert(b.begin() + long(at), box.begin(), box.end());
      for (size_t parent : {moov, trak, mdia, minf, stbl, stsd, entry}) PutBe32(b, parent, Be32(b, parent) + 40);
      return b;
    }
    trak = Child(b, trakEnd, moov + Be32(b, moov), "trak");
  }
  return {};
}

}  // namespace tavrel::test

// Makes a QuickTime file whose time-code track restarts its count: the ffmpeg command writes one
// time-code sample per movie, so the test splits that sample in two by rewriting the track's sample
// table (the second sample's frame number goes into a new 'mdat' at the end of the file).
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace MoxTest {

namespace tmcd {

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}
inline void Append32(std::vector<uint8_t>& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}
inline uint32_t Tag(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

struct Span {
  size_t begin = 0, end = 0;
  uint32_t type = 0;
};

// The children of [from, to) (32-bit sizes only, as the muxer writes small files).
inline std::vector<Span> Children(const std::vector<uint8_t>& b, size_t from, size_t to) {
  std::vector<Span> out;
  for (size_t p = from; p + 8 <= to;) {
    const uint32_t size = Be32(b, p);
    if (size < 8 || p + size > to) break;
    out.push_back({p, p + size, Be32(b, p + 4)});
    p += size;
  }
  return out;
}

inline bool Find(const std::vector<uint8_t>& b, const Span& parent, const char* type, Span& out) {
  for (const Span& s : Children(b, parent.begin + 8, parent.end))
    if (s.type == Tag(type)) {
      out = s;
      return true;
    }
  return false;
}

inline std::vector<uint8_t> Box(const char* type, const std::vector<uint8_t>& content) {
  std::vector<uint8_t> out;
  Append32(out, uint32_t(content.size() + 8));
  Append32(out, Tag(type));
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

}  // namespace tmcd

// Splits the single time-code sample of source at its middle; the second half restarts at frame
// secondFrame. False when the file is not laid out as the ffmpeg command writes it.
inline bool WriteTimeCodeBreak(const std::string& source, const std::string& target, uint32_t secondFrame) {
  using namespace tmcd;
  std::ifstream in(source, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Span file{0, b.size(), 0};
  Span moov;
  bool found = false;
  for (const Span& s : Children(b, 0, b.size()))
    if (s.type == Tag("moov")) {
      moov = s;
      found = true;
    }
  if (!found || moov.end != b.size()) return false;  // the movie box must come last
  for (const Span& trak : Children(b, moov.begin + 8, moov.end)) {
    if (trak.type != Tag("trak")) continue;
    Span mdia, hdlr, minf, stbl, stts, stco, stsd;
    if (!Find(b, trak, "mdia", mdia) || !Find(b, mdia, "hdlr", hdlr) || Be32(b, hdlr.begin + 16) != Tag("tmcd"))
      continue;
    if (!Find(b, mdia, "minf", minf) || !Find(b, minf, "stbl", stbl) || !Find(b, stbl, "stts", stts) ||
        !Find(b, stbl, "stco", stco) || !Find(b, stbl, "stsd", stsd))
      return false;
    if (Be32(b, stts.begin + 12) != 1 || Be32(b, stts.begin + 16) != 1 || Be32(b, stco.begin + 12) != 1) return false;
    const uint32_t duration = Be32(b, stts.begin + 20);
    const uint32_t firstOffset = Be32(b, stco.begin + 16);

    std::vector<uint8_t> table;
    std::vector<uint8_t> c;
    Append32(c, 0), Append32(c, 2), Append32(c, 1), Append32(c, duration / 2), Append32(c, 1),
        Append32(c, duration - duration / 2);
    std::vector<uint8_t> newStts = Box("stts", c);
    c.clear();
    Append32(c, 0), Append32(c, 1), Append32(c, 1), Append32(c, 1), Append32(c, 1);
    std::vector<uint8_t> newStsc = Box("stsc", c);
    c.clear();
    Append32(c, 0), Append32(c, 4), Append32(c, 2);
    std::vector<uint8_t> newStsz = Box("stsz", c);
    c.clear();
    Append32(c, 0), Append32(c, 2), Append32(c, firstOffset), Append32(c, 0);  // second offset below
    std::vector<uint8_t> newStco = Box("stco", c);
    table.insert(table.end(), b.begin() + long(stsd.begin), b.begin() + long(stsd.end));
    for (auto* t : {&newStts, &newStsc, &newStsz, &newStco}) table.insert(table.end(), t->begin(), t->end());
    const std::vector<uint8_t> newStbl = Box("stbl", table);
    const int64_t delta = int64_t(newStbl.size()) - int64_t(stbl.end - stbl.begin);

    std::vector<uint8_t> out(b.begin(), b.begin() + long(stbl.begin));
    out.insert(out.end(), newStbl.begin(), newStbl.end());
    out.insert(out.end(), b.begin() + long(stbl.end), b.end());
    for (const Span* s : std::initializer_list<const Span*>{&moov, &trak, &mdia, &minf})
      Put32(out, s->begin, uint32_t(int64_t(Be32(b, s->begin)) + delta));
    // The new sample lives in an 'mdat' after the movie box.
    const size_t secondOffset = out.size() + 8;
    const size_t stcoAt = stbl.begin + newStbl.size() - newStco.size();
    Put32(out, stcoAt + 20, uint32_t(secondOffset));
    Append32(out, 12), Append32(out, Tag("mdat")), Append32(out, secondFrame);
    std::ofstream o(target, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    (void)file;
    return bool(o);
  }
  return false;
}

}  // namespace MoxTest

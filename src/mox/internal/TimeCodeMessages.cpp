/*
 * Finds the time code a coded video packet carries in its own bitstream, without decoding a
 * picture. MPEG-1/2 packets are scanned for a GOP header, while H.264 and HEVC packets are split
 * into units whose SEI messages are unescaped and read bit by bit. H.264 picture timing can be
 * parsed only with values from a sequence parameter set, so those in the extradata are read first
 * and those in the packet as they come. A separate check of the H.264 extradata tells
 * StreamDecoder whether droppable packets may be left unsent.
 */
#include "mox/internal/TimeCodeMessages.h"

#include "mox/internal/BitReader.h"
#include "mox/internal/NalUnits.h"
#include "mox/internal/ParameterSets.h"

#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/timecode.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

std::vector<uint8_t> Unescape(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  UnescapeRbsp(p, n, out);
  return out;
}

std::string Text(uint32_t hh, uint32_t mm, uint32_t ss, uint32_t ff, bool drop) {
  char text[AV_TIMECODE_STR_SIZE];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", hh, mm, ss, drop ? ';' : ':', ff);
  return text;
}

// One clock timestamp of an H.264 picture timing or HEVC time code message; frameBits: 8 or 9.
bool ReadClockTimestamp(BitReader& b, int frameBits, std::string& out) {
  b.U(frameBits == 8 ? 2 : 0);  // H.264: ct_type
  b.U(1);                       // field based units
  b.U(5);                       // counting type
  // With the full flag all three values follow; otherwise each is announced by its own flag,
  // seconds first, and those left out stay 0. Seconds 12 and frame 5 alone give 00:00:12:05.
  const bool full = b.Flag();
  b.U(1);  // discontinuity
  const bool dropped = b.Flag();
  const uint32_t frames = b.U(frameBits);
  uint32_t ss = 0, mm = 0, hh = 0;
  if (full) {
    ss = b.U(6);
    mm = b.U(6);
    hh = b.U(5);
  } else if (b.Flag()) {
    ss = b.U(6);
    if (b.Flag()) {
      mm = b.U(6);
      if (b.Flag()) hh = b.U(5);
    }
  }
  // A message that ends too early leaves out untouched.
  if (!b.Ok()) return false;
  out = Text(hh, mm, ss, frames, dropped);
  return true;
}

// Calls message(type, payload, size) for each message of an SEI unit (rbsp after the unit header).
template <typename Message>
void ForEachMessage(const std::vector<uint8_t>& rbsp, Message&& message) {
  size_t i = 0;
  while (i < rbsp.size() && rbsp[i] != 0x80) {
    // Type and size are each a run of 0xFF bytes plus one last byte: FF 05 means 260.
    uint32_t type = 0, size = 0;
    while (i < rbsp.size() && rbsp[i] == 0xFF) type += rbsp[i++];
    if (i >= rbsp.size()) return;
    type += rbsp[i++];
    while (i < rbsp.size() && rbsp[i] == 0xFF) size += rbsp[i++];
    if (i >= rbsp.size()) return;
    size += rbsp[i++];
    // Compared with the bytes left, as i never exceeds the size here and the subtraction cannot
    // wrap.
    if (size > rbsp.size() - i) return;
    if (message(type, rbsp.data() + i, size_t(size))) return;
    i += size;
  }
}

bool H264PictureTiming(const uint8_t* p, size_t n, const H264Sequence& t, std::string& out) {
  if (!t.picStruct) return false;  // no clock timestamps without the picture structure
  BitReader b(p, n);
  if (t.delays) {
    b.U(t.cpbDelayBits);
    b.U(t.dpbDelayBits);
  }
  // Indexed by the picture structure: 3, two fields, has two timestamps, and 5, three fields, has
  // three.
  static constexpr int kClockTimestamps[9] = {1, 1, 1, 2, 2, 3, 3, 2, 3};
  const uint32_t structure = b.U(4);
  if (structure > 8) return false;
  for (int i = 0; i < kClockTimestamps[structure] && b.Ok(); ++i) {
    // A timestamp whose flag is clear takes no more bits; the first one present decides the
    // result.
    if (!b.Flag()) continue;
    if (ReadClockTimestamp(b, 8, out)) return true;
    return false;
  }
  return false;
}

bool HevcTimeCode(const uint8_t* p, size_t n, std::string& out) {
  BitReader b(p, n);
  const uint32_t count = b.U(2);
  for (uint32_t i = 0; i < count && b.Ok(); ++i) {
    if (!b.Flag()) continue;
    return ReadClockTimestamp(b, 9, out);
  }
  return false;
}

std::string MpegGopTimeCode(const uint8_t* p, size_t n) {
  // Eight bytes: the start code and the four that hold the 25-bit time code.
  for (size_t i = 0; i + 8 <= n; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
    if (p[i + 3] == 0x00) return {};  // a picture before any GOP header
    if (p[i + 3] != 0xB8) continue;
    BitReader b(p + i + 4, 4);
    const uint32_t tc = b.U(25);
    char text[AV_TIMECODE_STR_SIZE];
    return av_timecode_make_mpeg_tc_string(text, tc);
  }
  return {};
}

}  // namespace

// False without any parameter set; one that cannot be read counts as allowing fields.
bool H264FramesOnly(const uint8_t* extra, size_t size) {
  bool any = false;
  bool fields = false;
  ForEachConfigSps(AV_CODEC_ID_H264, extra, size, [&](const std::vector<uint8_t>& rbsp) {
    H264Sequence t;
    any = true;
    if (!ReadH264Sps(rbsp, t) || !t.framesOnly) fields = true;
  });
  return any && !fields;
}

std::string TimeCodeInPacket(AVCodecID codec, const uint8_t* extra, size_t extraSize, const uint8_t* data,
                             size_t size) {
  if (!data || size == 0) return {};
  if (codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO) return MpegGopTimeCode(data, size);
  if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) return {};
  const bool h264 = codec == AV_CODEC_ID_H264;
  H264Sequence timing;
  if (h264)
    ForEachConfigSps(codec, extra, extraSize,
                     [&timing](const std::vector<uint8_t>& rbsp) { ReadH264Sps(rbsp, timing); });
  std::string out;
  bool found = false;
  ForEachUnit(data, size, LengthSize(codec, extra, extraSize), [&](const uint8_t* u, size_t n) {
    // The walk over units has no early exit, so later ones are passed over once a time code is
    // found.
    if (found || n < 2) return;
    if (h264) {
      const int type = u[0] & 0x1F;
      if (type == 7) ReadH264Sps(Unescape(u + 1, n - 1), timing);
      if (type != 6 || !timing.known) return;
      ForEachMessage(Unescape(u + 1, n - 1), [&](uint32_t t, const uint8_t* p, size_t s) {
        return t == 1 && (found = H264PictureTiming(p, s, timing, out));
      });
      return;
    }
    // The type sits in six bits below the top one, so a first byte of 0x4E gives 39.
    const int type = (u[0] >> 1) & 0x3F;
    if (type != 39 || n < 3) return;  // prefix SEI
    ForEachMessage(Unescape(u + 2, n - 2), [&](uint32_t t, const uint8_t* p, size_t s) {
      return t == 136 && (found = HevcTimeCode(p, s, out));
    });
  });
  return found ? out : std::string();
}

}  // namespace Quillmarsh::Mox::Av

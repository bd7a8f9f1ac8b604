#include "mox/internal/TimeCodeMessages.h"

#include "mox/internal/NalUnits.h"

#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/timecode.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

// Reads bits most significant first; past the end it gives zeros and remembers the overrun.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}
  uint32_t U(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      v <<= 1;
      if (pos_ < bits_) v |= (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u;
      ++pos_;
    }
    return v;
  }
  bool Flag() { return U(1) != 0; }
  // Exp-Golomb codes; at most 32 leading zeros.
  uint32_t Ue() {
    int zeros = 0;
    while (!U(1) && zeros < 32 && Ok()) ++zeros;
    if (zeros >= 32) {
      pos_ = bits_ + 1;
      return 0;
    }
    return (uint32_t(1) << zeros) - 1 + U(zeros);
  }
  int32_t Se() {
    const uint32_t k = Ue();
    return k & 1 ? int32_t((k + 1) / 2) : -int32_t(k / 2);
  }
  void Skip(size_t n) { pos_ += n; }
  bool Ok() const { return pos_ <= bits_; }

 private:
  const uint8_t* data_;
  size_t bits_;
  size_t pos_ = 0;
};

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
  if (!b.Ok()) return false;
  out = Text(hh, mm, ss, frames, dropped);
  return true;
}

// The timing fields of an H.264 sequence parameter set that the picture timing message depends on.
struct H264Timing {
  bool known = false;
  bool delays = false;  // HRD parameters present: the message starts with two delays
  int cpbDelayBits = 24, dpbDelayBits = 24, offsetBits = 24;
  bool picStruct = false;
  bool framesOnly = false;  // no field pictures (frame_mbs_only_flag)
};

void SkipScalingList(BitReader& b, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && b.Ok(); ++j) {
    if (next != 0) next = (last + b.Se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

void ReadHrd(BitReader& b, H264Timing& t) {
  const uint32_t count = b.Ue() + 1;
  b.U(4);
  b.U(4);
  for (uint32_t i = 0; i < count && i < 32 && b.Ok(); ++i) {
    b.Ue();
    b.Ue();
    b.U(1);
  }
  b.U(5);
  t.cpbDelayBits = int(b.U(5)) + 1;
  t.dpbDelayBits = int(b.U(5)) + 1;
  t.offsetBits = int(b.U(5));
}

// rbsp: the unit without its one-byte header.
bool ReadH264Sps(const std::vector<uint8_t>& rbsp, H264Timing& out) {
  BitReader b(rbsp.data(), rbsp.size());
  const uint32_t profile = b.U(8);
  b.U(16);  // constraints, level
  b.Ue();   // id
  if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
      profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134 ||
      profile == 135) {
    const uint32_t chroma = b.Ue();
    if (chroma == 3) b.U(1);
    b.Ue();
    b.Ue();
    b.U(1);
    if (b.Flag())
      for (int i = 0; i < (chroma == 3 ? 12 : 8) && b.Ok(); ++i)
        if (b.Flag()) SkipScalingList(b, i < 6 ? 16 : 64);
  }
  b.Ue();  // log2 max frame number
  const uint32_t pocType = b.Ue();
  if (pocType == 0) {
    b.Ue();
  } else if (pocType == 1) {
    b.U(1);
    b.Se();
    b.Se();
    const uint32_t cycle = b.Ue();
    for (uint32_t i = 0; i < cycle && i < 256 && b.Ok(); ++i) b.Se();
  }
  b.Ue();
  b.U(1);
  b.Ue();
  b.Ue();
  const bool framesOnly = b.Flag();
  if (!framesOnly) b.U(1);  // mb_adaptive
  b.U(1);
  if (b.Flag())
    for (int i = 0; i < 4; ++i) b.Ue();
  H264Timing t;
  t.known = true;
  t.framesOnly = framesOnly;
  if (b.Flag()) {  // VUI
    if (b.Flag() && b.U(8) == 255) b.U(32);
    if (b.Flag()) b.U(1);
    if (b.Flag()) {
      b.U(4);
      if (b.Flag()) b.U(24);
    }
    if (b.Flag()) {
      b.Ue();
      b.Ue();
    }
    if (b.Flag()) {
      b.U(32);
      b.U(32);
      b.U(1);
    }
    const bool nal = b.Flag();
    if (nal) ReadHrd(b, t);
    const bool vcl = b.Flag();
    if (vcl) ReadHrd(b, t);
    t.delays = nal || vcl;
    if (t.delays) b.U(1);
    t.picStruct = b.Flag();
  }
  if (!b.Ok()) return false;
  out = t;
  return true;
}

// Calls message(type, payload, size) for each message of an SEI unit (rbsp after the unit header).
template <typename Message>
void ForEachMessage(const std::vector<uint8_t>& rbsp, Message&& message) {
  size_t i = 0;
  while (i < rbsp.size() && rbsp[i] != 0x80) {
    uint32_t type = 0, size = 0;
    while (i < rbsp.size() && rbsp[i] == 0xFF) type += rbsp[i++];
    if (i >= rbsp.size()) return;
    type += rbsp[i++];
    while (i < rbsp.size() && rbsp[i] == 0xFF) size += rbsp[i++];
    if (i >= rbsp.size()) return;
    size += rbsp[i++];
    if (size > rbsp.size() - i) return;
    if (message(type, rbsp.data() + i, size_t(size))) return;
    i += size;
  }
}

bool H264PictureTiming(const uint8_t* p, size_t n, const H264Timing& t, std::string& out) {
  if (!t.picStruct) return false;  // no clock timestamps without the picture structure
  BitReader b(p, n);
  if (t.delays) {
    b.U(t.cpbDelayBits);
    b.U(t.dpbDelayBits);
  }
  static constexpr int kClockTimestamps[9] = {1, 1, 1, 2, 2, 3, 3, 2, 3};
  const uint32_t structure = b.U(4);
  if (structure > 8) return false;
  for (int i = 0; i < kClockTimestamps[structure] && b.Ok(); ++i) {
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

// Calls sps(rbsp) for each sequence parameter set of an avcC configuration, or of start-code extradata.
template <typename Sps>
void ForEachConfigSps(const uint8_t* extra, size_t size, Sps&& found) {
  const auto sps = [&found](const uint8_t* u, size_t n) {
    if (n > 1 && (u[0] & 0x1F) == 7) found(Unescape(u + 1, n - 1));
  };
  if (!extra || size == 0) return;
  if (extra[0] != 1) {
    ForEachUnit(extra, size, 0, sps);
    return;
  }
  if (size < 6) return;
  size_t i = 6;
  for (int k = 0; k < (extra[5] & 0x1F) && i + 2 <= size; ++k) {
    const size_t n = size_t(extra[i]) << 8 | extra[i + 1];
    i += 2;
    if (n > size - i) return;
    sps(extra + i, n);
    i += n;
  }
}

void H264ConfigTiming(const uint8_t* extra, size_t size, H264Timing& t) {
  ForEachConfigSps(extra, size, [&t](const std::vector<uint8_t>& rbsp) { ReadH264Sps(rbsp, t); });
}

std::string MpegGopTimeCode(const uint8_t* p, size_t n) {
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

bool H264FramesOnly(const uint8_t* extra, size_t size) {
  bool any = false;
  bool fields = false;
  ForEachConfigSps(extra, size, [&](const std::vector<uint8_t>& rbsp) {
    H264Timing t;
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
  H264Timing timing;
  if (h264) H264ConfigTiming(extra, extraSize, timing);
  std::string out;
  bool found = false;
  ForEachUnit(data, size, LengthSize(codec, extra, extraSize), [&](const uint8_t* u, size_t n) {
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
    const int type = (u[0] >> 1) & 0x3F;
    if (type != 39 || n < 3) return;  // prefix SEI
    ForEachMessage(Unescape(u + 2, n - 2), [&](uint32_t t, const uint8_t* p, size_t s) {
      return t == 136 && (found = HevcTimeCode(p, s, out));
    });
  });
  return found ? out : std::string();
}

}  // namespace Quillmarsh::Mox::Av

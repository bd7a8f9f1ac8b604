/*
 * Finds the sequence parameter sets in a stream's configuration and reads the colour signalling
 * from them, and for H.264 also the field lengths that timing messages depend on. ForEachConfigSps
 * walks the record or start-code data and hands over each set unescaped and without its unit
 * header; ReadH264Sps and ReadHevcSps then parse it bit by bit. The fields have no index, so every
 * one before the wanted part must be consumed in exact order and width, even where its value is
 * dropped. ConfigVideoSignal joins the two steps.
 */
#include "mox/internal/ParameterSets.h"

#include "mox/internal/BitReader.h"
#include "mox/internal/NalUnits.h"

namespace Quillmarsh::Mox::Av {

namespace {

std::vector<uint8_t> Unescape(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  UnescapeRbsp(p, n, out);
  return out;
}

// video_signal_type: its format, range and colour description.
void ReadVideoSignal(BitReader& b, VideoSignal& s) {
  // Set even without a colour description; the three colour codes then keep their defaults and
  // described stays as it was.
  s.typed = true;
  b.U(3);  // video format
  s.fullRange = b.Flag();
  if (b.Flag()) {
    s.described = true;
    s.primaries = int(b.U(8));
    s.transfer = int(b.U(8));
    s.matrix = int(b.U(8));
  }
}

void SkipScalingList(BitReader& b, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && b.Ok(); ++j) {
    // Entries are coded as differences, and a next of 0 ends them: a first difference of -8 gives
    // (8 - 8 + 256) % 256 = 0, after which the loop reads no more bits.
    if (next != 0) next = (last + b.Se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

void ReadHrd(BitReader& b, H264Sequence& t) {
  const uint32_t count = b.Ue() + 1;
  b.U(4);
  b.U(4);
  // The coded count is one less than the number of entries; the bound of 32 and Ok() keep a
  // corrupt count from looping for long.
  for (uint32_t i = 0; i < count && i < 32 && b.Ok(); ++i) {
    b.Ue();
    b.Ue();
    b.U(1);
  }
  b.U(5);
  // The two delay lengths are stored less one, so a coded 23 means 24 bits; the offset length is
  // stored as it is and may be 0.
  t.cpbDelayBits = int(b.U(5)) + 1;
  t.dpbDelayBits = int(b.U(5)) + 1;
  t.offsetBits = int(b.U(5));
}

}  // namespace

// Fills out only when the whole set was read, so a caller's earlier value survives a failure.
bool ReadH264Sps(const std::vector<uint8_t>& rbsp, H264Sequence& out) {
  BitReader b(rbsp.data(), rbsp.size());
  const uint32_t profile = b.U(8);
  b.U(16);  // constraints, level
  b.Ue();   // id
  // Only these profiles carry the chroma format, bit depths and scaling lists; reading them for
  // another profile would shift every later field.
  if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
      profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134 ||
      profile == 135) {
    const uint32_t chroma = b.Ue();
    if (chroma == 3) b.U(1);
    b.Ue();
    b.Ue();
    b.U(1);
    // Each list has its own presence flag. The first six have 16 entries and the others 64; chroma
    // format 3 has 12 lists instead of 8.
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
  H264Sequence t;
  t.known = true;
  t.framesOnly = framesOnly;
  if (b.Flag()) {  // VUI
    // An aspect ratio code of 255 is followed by an explicit width and height of 16 bits each,
    // skipped together as 32.
    if (b.Flag() && b.U(8) == 255) b.U(32);
    if (b.Flag()) b.U(1);
    if (b.Flag()) ReadVideoSignal(b, t.signal);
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
    // When both kinds of HRD parameters are present, the lengths of this second one replace those
    // of the first.
    if (vcl) ReadHrd(b, t);
    t.delays = nal || vcl;
    // This low-delay flag exists only if at least one HRD block was present.
    if (t.delays) b.U(1);
    t.picStruct = b.Flag();
  }
  if (!b.Ok()) return false;
  out = t;
  return true;
}

namespace {

// subLayers is the coded number of sub-layers less one, so 0 means a single layer and no entries
// after the general level.
void SkipHevcProfileTierLevel(BitReader& b, uint32_t subLayers) {
  b.U(8);   // profile space, tier, profile
  b.U(32);  // compatibility flags
  b.U(32);  // source flags and reserved bits
  b.U(16);
  b.U(8);  // level
  // All presence flags come before the first sub-layer's data, so they must be kept until the
  // second loop.
  std::vector<bool> profiles(subLayers), levels(subLayers);
  for (uint32_t i = 0; i < subLayers; ++i) {
    profiles[i] = b.Flag();
    levels[i] = b.Flag();
  }
  // The flag pairs are padded to eight as soon as there is one: subLayers 2 leaves 6 pairs, 12
  // bits, to skip.
  if (subLayers > 0)
    for (uint32_t i = subLayers; i < 8; ++i) b.U(2);
  for (uint32_t i = 0; i < subLayers; ++i) {
    if (profiles[i]) {
      b.U(32);
      b.U(32);
      b.U(24);
    }
    if (levels[i]) b.U(8);
  }
}

void SkipHevcScalingLists(BitReader& b) {
  // The largest size has only matrices 0 and 3, hence its step of 3.
  for (int size = 0; size < 4; ++size)
    for (int matrix = 0; matrix < 6 && b.Ok(); matrix += size == 3 ? 3 : 1) {
      if (!b.Flag()) {
        b.Ue();  // predicted from another matrix
        continue;
      }
      // Sizes 0 to 3 give 16, 64, 256 and 1024, capped at 64 because larger matrices are coded as
      // an 8x8 grid, with a separate DC value read first.
      const int coefficients = std::min(64, 1 << (4 + (size << 1)));
      if (size > 1) b.Se();
      for (int i = 0; i < coefficients && b.Ok(); ++i) b.Se();
    }
}

}  // namespace

bool ReadHevcSps(const std::vector<uint8_t>& rbsp, VideoSignal& out) {
  BitReader b(rbsp.data(), rbsp.size());
  b.U(4);  // video parameter set
  const uint32_t subLayers = b.U(3);
  b.U(1);
  SkipHevcProfileTierLevel(b, subLayers);
  b.Ue();                   // id
  if (b.Ue() == 3) b.U(1);  // chroma format, separate planes
  b.Ue();                   // width
  b.Ue();                   // height
  if (b.Flag())
    for (int i = 0; i < 4; ++i) b.Ue();  // conformance window
  b.Ue();                                // bit depths
  b.Ue();
  // Kept because the long-term pictures further on use this many bits for each order count.
  const uint32_t pocBits = b.Ue() + 4;
  // A clear flag means that only the highest sub-layer's values are coded: with subLayers 2 the
  // loop runs once, for i = 2, instead of three times.
  for (uint32_t i = b.Flag() ? 0 : subLayers; i <= subLayers && b.Ok(); ++i) {
    b.Ue();
    b.Ue();
    b.Ue();
  }
  for (int i = 0; i < 6; ++i) b.Ue();  // block sizes, transform depths
  // The second flag, for explicit lists, is in the data only when the first enables scaling; the
  // short circuit keeps the reader in step.
  if (b.Flag() && b.Flag()) SkipHevcScalingLists(b);
  b.U(2);          // asymmetric motion partitions, sample adaptive offset
  if (b.Flag()) {  // PCM
    b.U(8);
    b.Ue();
    b.Ue();
    b.U(1);
  }
  // Short-term reference picture sets: each counts its pictures, or predicts them from the one
  // before, whose count it needs.
  const uint32_t sets = b.Ue();
  if (sets > 64) return false;
  std::vector<uint32_t> pictures(sets, 0);
  for (uint32_t i = 0; i < sets && b.Ok(); ++i) {
    if (i > 0 && b.Flag()) {
      b.U(1);  // sign
      b.Ue();  // delta
      uint32_t count = 0;
      // One entry more than the earlier set has pictures, since that set's own picture is a
      // candidate too: after a set of 3, four entries are read. The second flag of an entry is
      // present only when its first is 0.
      for (uint32_t j = 0; j <= pictures[i - 1] && b.Ok(); ++j)
        if (b.Flag() || b.Flag()) ++count;  // used by the picture, else whether the delta is
      pictures[i] = count;
    } else {
      const uint32_t negative = b.Ue(), positive = b.Ue();
      // Bounds the loop below and the counts that later predicted sets build on.
      if (negative > 16 || positive > 16) return false;
      for (uint32_t j = 0; j < negative + positive && b.Ok(); ++j) {
        b.Ue();
        b.U(1);
      }
      pictures[i] = negative + positive;
    }
  }
  if (b.Flag()) {  // long-term reference pictures
    const uint32_t count = b.Ue();
    if (count > 32) return false;
    for (uint32_t i = 0; i < count && b.Ok(); ++i) {
      b.U(int(pocBits));
      b.U(1);
    }
  }
  b.U(2);  // temporal motion vectors, strong intra smoothing
  VideoSignal s;
  // Parsing stops after the video signal, as nothing later in the set is wanted.
  if (b.Flag()) {  // usability information
    if (b.Flag() && b.U(8) == 255) b.U(32);
    if (b.Flag()) b.U(1);
    if (b.Flag()) ReadVideoSignal(b, s);
  }
  if (!b.Ok() || pocBits > 16) return false;
  out = s;
  return true;
}

void ForEachConfigSps(AVCodecID codec, const uint8_t* extra, size_t size,
                      const std::function<void(const std::vector<uint8_t>&)>& sps) {
  const bool hevc = codec == AV_CODEC_ID_HEVC;
  if (!extra || size == 0 || (!hevc && codec != AV_CODEC_ID_H264)) return;
  const size_t header = hevc ? 2 : 1;
  const auto unit = [&](const uint8_t* u, size_t n) {
    // A unit with no payload after its header is skipped, which also keeps the subtraction below
    // from wrapping.
    if (n <= header) return;
    const int type = hevc ? (u[0] >> 1) & 0x3F : u[0] & 0x1F;
    if (type == (hevc ? 33 : 7)) sps(Unescape(u + header, n - header));
  };
  // Configuration records start with version 1, whereas start-code data begins with a zero byte.
  if (extra[0] != 1) {
    ForEachUnit(extra, size, 0, unit);
    return;
  }
  if (!hevc) {  // avcC: the sets after six bytes, each after its two-byte length
    if (size < 6) return;
    size_t i = 6;
    // The low five bits of byte 5 count the sequence sets; the picture sets behind them are not
    // visited.
    for (int k = 0; k < (extra[5] & 0x1F) && i + 2 <= size; ++k) {
      const size_t n = size_t(extra[i]) << 8 | extra[i + 1];
      i += 2;
      // A length past the end stops the walk, but sets already handed over stand.
      if (n > size - i) return;
      unit(extra + i, n);
      i += n;
    }
    return;
  }
  // hvcC: arrays of units after 23 bytes, each with its type and count.
  if (size < 23) return;
  size_t i = 23;
  for (int a = 0; a < extra[22] && i + 3 <= size; ++a) {
    // The array's type byte at i is passed over, because unit() checks the type in each unit's own
    // header.
    const int count = extra[i + 1] << 8 | extra[i + 2];
    i += 3;
    for (int k = 0; k < count && i + 2 <= size; ++k) {
      const size_t n = size_t(extra[i]) << 8 | extra[i + 1];
      i += 2;
      if (n > size - i) return;
      unit(extra + i, n);
      i += n;
    }
  }
}

VideoSignal ConfigVideoSignal(AVCodecID codec, const uint8_t* extra, size_t size) {
  VideoSignal signal;
  bool found = false;
  ForEachConfigSps(codec, extra, size, [&](const std::vector<uint8_t>& rbsp) {
    // The first set that parses decides; a set that fails leaves signal at its defaults and lets
    // the next one try.
    if (found) return;
    if (codec == AV_CODEC_ID_H264) {
      H264Sequence s;
      if ((found = ReadH264Sps(rbsp, s))) signal = s.signal;
    } else {
      found = ReadHevcSps(rbsp, signal);
    }
  });
  return signal;
}

}  // namespace Quillmarsh::Mox::Av

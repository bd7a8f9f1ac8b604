/*
 * Cuts a packet into coded frames by reading sync headers. SplitAc3Frames steps by the size
 * Ac3SyncFrameBytes returns, and 0 ends the walk. An accepted size is at least 6 and fits the data
 * left, so the walk moves forward and its header reads stay in bounds.
 */
#include "mox/internal/Ac3Frames.h"

namespace Quillmarsh::Mox::Av {

namespace {

constexpr int32_t kAc3Frames = 1536;

// 16-bit words per frame at 48 kHz (2 × kbit/s) and 44.1 kHz (odd frame-size codes), per code pair.
constexpr uint16_t kRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                 192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr uint16_t kWords44[19] = {70,  88,  105, 122, 140, 175, 209,  244,  279, 349,
                                   418, 488, 558, 697, 836, 976, 1115, 1254, 1394};

bool IsEnhanced(const uint8_t* d) { return (d[5] >> 3) > 10; }

}  // namespace

size_t Ac3SyncFrameBytes(const uint8_t* d, size_t length) noexcept {
  if (!d || length < 6 || d[0] != 0x0B || d[1] != 0x77) return 0;
  size_t bytes = 0;
  if (IsEnhanced(d)) {
    if ((d[5] >> 3) > 16) return 0;
    // The 11-bit field holds words minus one: 0x2FF gives 768 words, 1536 bytes.
    bytes = ((size_t(d[2] & 0x07) << 8 | d[3]) + 1) * 2;
  } else {
    const int fscod = d[4] >> 6, code = d[4] & 0x3F;
    if (code / 2 >= 19 || fscod == 3) return 0;
    // Two codes share a table entry. At 44.1 kHz the even one is a word shorter: code 20 gives 417
    // words (834 bytes), code 21 gives 418.
    const size_t words = fscod == 0   ? 2u * kRates[code / 2]
                         : fscod == 2 ? 3u * kRates[code / 2]
                                      : size_t(kWords44[code / 2]) - ((code & 1) ? 0 : 1);
    bytes = words * 2;
  }
  return bytes >= 6 && bytes <= length ? bytes : 0;
}

std::vector<CodedFrame> SplitAc3Frames(const uint8_t* data, size_t length) {
  std::vector<CodedFrame> out;
  size_t at = 0;
  while (at < length) {
    const uint8_t* d = data + at;
    const size_t bytes = Ac3SyncFrameBytes(d, length - at);
    if (bytes == 0) {
      // Not a sync frame: the rest joins the frame before it (or stays whole).
      if (out.empty())
        out.push_back({at, length - at, kAc3Frames});
      else
        out.back().length = length - out.back().offset;
      break;
    }
    const bool dependent = IsEnhanced(d) && (d[2] >> 6) == 1;
    // A dependent frame adds bytes but no audio frames; with none before it, it starts its own
    // piece.
    if (dependent && !out.empty()) {
      out.back().length += bytes;
    } else {
      int32_t frames = kAc3Frames;
      // With rate code 3 the next two bits are no block count, so 1536 stands. Otherwise index 2
      // means 3 blocks, 768 frames.
      if (IsEnhanced(d) && (d[4] >> 6) != 3) {
        static constexpr int32_t kBlocks[4] = {1, 2, 3, 6};
        frames = kBlocks[(d[4] >> 4) & 3] * 256;
      }
      out.push_back({at, bytes, frames});
    }
    at += bytes;
  }
  return out;
}

}  // namespace Quillmarsh::Mox::Av

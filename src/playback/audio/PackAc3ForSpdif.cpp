#include "playback/audio/PackAc3ForSpdif.h"

#include <cstring>

namespace Tavrel {
namespace {

// ATSC A/52 frame sizes by frmsizecod / 2: the nominal bit rates in kbit/s (words at 48 kHz are twice,
// at 32 kHz three times the rate) and the words of an odd code at 44.1 kHz. The twentieth row of 0 is
// read by codes 38 and 39.
constexpr int32_t kBitRates[20] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                   192, 224, 256, 320, 384, 448, 512, 576, 640, 0};
constexpr int32_t kWords44k[20] = {70,  88,  105, 122, 140, 175, 209,  244,  279,  349,
                                   418, 488, 558, 697, 836, 976, 1115, 1254, 1394, 0};

constexpr size_t kHeaderBytes = 6;
constexpr size_t kPreambleBytes = 8;
constexpr uint8_t kDataTypeAc3 = 1;

void StoreWord(uint8_t* at, uint16_t word) {
  at[0] = static_cast<uint8_t>(word & 0xFF);
  at[1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

int32_t Ac3FrameWords(uint32_t fscod, uint32_t frmsizecod) {
  const uint32_t row = frmsizecod / 2;
  if (row >= 20) return 0;
  switch (fscod) {
    case 0: return 2 * kBitRates[row];
    case 1: return kWords44k[row] - ((frmsizecod & 1) == 0 ? 1 : 0);
    case 2: return 3 * kBitRates[row];
    default: return 0;
  }
}

bool PackAc3ForSpdif(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationSize) {
  // The header is read whole before anything is copied: a shorter source is refused untouched.
  if (source == nullptr || destination == nullptr || destinationSize < kAc3BurstBytes) return false;
  if (sourceLength < kHeaderBytes || source[0] != 0x0B || source[1] != 0x77) return false;

  std::memcpy(destination + kPreambleBytes, source, kHeaderBytes);
  const uint32_t fscod = source[4] >> 6;
  const uint32_t frmsizecod = source[4] & 0x3F;
  if ((frmsizecod & ~1u) > 38) return false;

  // A negative word count becomes a huge unsigned length and is refused by the length checks.
  const uint32_t n = static_cast<uint32_t>(2 * Ac3FrameWords(fscod, frmsizecod));
  if (n > sourceLength || size_t{n} + kPreambleBytes > destinationSize) return false;

  const uint8_t bsmod = source[5] & 0x07;
  StoreWord(destination + 0, 0xF872);
  StoreWord(destination + 2, 0x4E1F);
  destination[4] = kDataTypeAc3;
  destination[5] = bsmod;
  StoreWord(destination + 6, static_cast<uint16_t>(n * 8));

  // The frame's words are big-endian; the burst carries them little-endian.
  uint8_t* payload = destination + kPreambleBytes;
  for (size_t i = 0; i + 1 < kHeaderBytes; i += 2) {
    const uint8_t first = payload[i];
    payload[i] = payload[i + 1];
    payload[i + 1] = first;
  }
  for (size_t i = kHeaderBytes; i + 1 < n; i += 2) {
    payload[i] = source[i + 1];
    payload[i + 1] = source[i];
  }
  std::memset(payload + n, 0, destinationSize - kPreambleBytes - n);
  return true;
}

}  // namespace Tavrel

/*
 * Strips escape bytes from coded units, reads the size of the length prefix from a configuration
 * record and decides whether a packet can be dropped. Both picture tests walk the packet with
 * ForEachUnit and sort its units into slices and others. One unit of another kind, or a broken
 * length, makes the answer false.
 */
#include "mox/internal/NalUnits.h"

namespace Quillmarsh::Mox::Av {

void UnescapeRbsp(const uint8_t* p, size_t size, std::vector<uint8_t>& rbsp) {
  rbsp.clear();
  rbsp.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    // The count restarts after a dropped 03, so each needs two zeros of its own: 00 00 03 00 00 03
    // 01 becomes 00 00 00 00 01.
    if (zeros >= 2 && p[i] == 0x03) {
      zeros = 0;
      continue;
    }
    zeros = p[i] == 0 ? zeros + 1 : 0;
    rbsp.push_back(p[i]);
  }
}

int LengthSize(AVCodecID codec, const uint8_t* extra, size_t size) {
  if (!extra || size < 7 || extra[0] != 1) return 0;  // start codes
  // The low two bits hold the size less one: 0xFF gives 3 + 1 = 4.
  if (codec == AV_CODEC_ID_H264) return (extra[4] & 3) + 1;
  return size >= 23 ? (extra[21] & 3) + 1 : 0;
}

bool IsDisposableH264Picture(const uint8_t* data, size_t size, int lengthSize) {
  if (!data || size == 0) return false;
  bool slice = false;
  bool other = false;
  // Bytes past a broken length are unknown.
  const bool whole = ForEachUnit(data, size, lengthSize, [&](const uint8_t* u, size_t n) {
    if (n == 0) return;
    const int refIdc = (u[0] >> 5) & 3;
    const int type = u[0] & 0x1F;
    if (type == 1 && refIdc == 0 && n > 1)
      slice = true;
    else if (type != 9 && type != 12)  // access unit delimiter, filler
      other = true;
  });
  return whole && slice && !other;
}

bool IsDisposableHevcPicture(const uint8_t* data, size_t size, int lengthSize) {
  if (!data || size == 0) return false;
  bool slice = false;
  bool other = false;
  const bool whole = ForEachUnit(data, size, lengthSize, [&](const uint8_t* u, size_t n) {
    if (n < 2) {
      other = true;
      return;
    }
    const int type = (u[0] >> 1) & 0x3F;
    const int temporalIdPlus1 = u[1] & 7;
    // A slice above the lowest temporal id, or with nothing after its two-byte header, counts as
    // other and keeps the packet.
    if (type <= 8 && type % 2 == 0 && temporalIdPlus1 == 1 && n > 2)
      slice = true;
    else if (type != 35 && type != 38)  // access unit delimiter, filler
      other = true;
  });
  return whole && slice && !other;
}

int HevcTemporalLayers(const uint8_t* extra, size_t size) {
  // configurationVersion 1; numTemporalLayers in bits 5..3 of byte 21.
  if (!extra || size < 23 || extra[0] != 1) return 0;
  return (extra[21] >> 3) & 7;
}

}  // namespace Quillmarsh::Mox::Av

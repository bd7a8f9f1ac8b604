// Internal to the media layer, not part of its interface.
#pragma once
// Helpers for the coded units of H.264 and HEVC streams.

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace Quillmarsh::Mox::Av {

// A unit's payload without its emulation prevention bytes (00 00 03 -> 00 00), into rbsp.
void UnescapeRbsp(const uint8_t* p, size_t size, std::vector<uint8_t>& rbsp);

// The length prefix of the packets of an H.264 or HEVC stream by its configuration (extradata); 0 for
// streams whose units follow start codes.
int LengthSize(AVCodecID codec, const uint8_t* extra, size_t size);

// Calls unit(bytes, size) for each unit of a packet: length-prefixed (lengthSize 1..4) or, with
// lengthSize 0, after start codes. False when length-prefixed units do not fill the packet exactly (a
// length runs past its end, or bytes are left over): the units given are then only the first ones.
template <typename Unit>
bool ForEachUnit(const uint8_t* p, size_t n, int lengthSize, Unit&& unit) {
  if (lengthSize > 0) {
    size_t i = 0;
    while (i + size_t(lengthSize) <= n) {
      size_t len = 0;
      for (int k = 0; k < lengthSize; ++k) len = len << 8 | p[i + size_t(k)];
      i += size_t(lengthSize);
      if (len > n - i) return false;
      unit(p + i, len);
      i += len;
    }
    return i == n;
  }
  size_t start = SIZE_MAX;
  for (size_t i = 0; i + 3 <= n; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
    if (start != SIZE_MAX) {
      size_t end = i;
      while (end > start && p[end - 1] == 0) --end;  // the zero of a four-byte start code
      unit(p + start, end - start);
    }
    start = i + 3;
    i += 2;
  }
  if (start != SIZE_MAX && start < n) unit(p + start, n - start);
  return true;
}

// True when an H.264 packet is a picture no other picture refers to, and carries nothing else that
// a decoder keeps: only slices of nal_ref_idc 0 (at least one), access unit delimiters and filler.
// For a stream of frame pictures only, dropping such a packet unsent leaves the decoder as skipping its
// picture does (a message or a parameter set in it would carry on to later pictures, so those packets
// are never such; the second field of a pair would be decoded even when skipping).
bool IsDisposableH264Picture(const uint8_t* data, size_t size, int lengthSize);

// The same for an HEVC packet of a stream of one temporal sub-layer: only slices of the sub-layer
// non-reference kinds (TRAIL_N, TSA_N, STSA_N, RADL_N, RASL_N; at least one), access unit delimiters and
// filler. With one sub-layer no picture refers to such a picture, and it leaves the order count of the
// pictures after it alone.
bool IsDisposableHevcPicture(const uint8_t* data, size_t size, int lengthSize);

// The temporal sub-layers an HEVC configuration record (hvcC) declares; 0 when unknown (no record,
// start-code streams, or a record that leaves it open).
int HevcTemporalLayers(const uint8_t* extra, size_t size);

}  // namespace Quillmarsh::Mox::Av

#pragma once
// IEC 61937 packing of AC-3 frames for S/PDIF pass-through: each frame becomes one data burst of
// 6144 bytes (the 1536 frames of 2 x 16 bits it replaces), built in place in the output buffer.
// Pure functions on byte buffers; any thread.

#include <cstddef>
#include <cstdint>

namespace Tavrel {

// The size of one AC-3 burst in bytes.
inline constexpr size_t kAc3BurstBytes = 6144;

// The length in 16-bit words of an AC-3 frame with the sample-rate code fscod (0 48 kHz, 1 44.1 kHz,
// 2 32 kHz) and the frame-size code frmsizecod (0 to 39); 0 for fscod 3, codes 38 and 39 at 48 and
// 32 kHz, and any code out of range; -1 for code 38 at 44.1 kHz.
int32_t Ac3FrameWords(uint32_t fscod, uint32_t frmsizecod);

// Writes the burst of the frame at `source` into `destination` (preamble Pa Pb Pc Pd, the frame in
// little-endian 16-bit words, zero stuffing up to `destinationSize`). False when the destination is
// smaller than a burst, the source does not start with a whole AC-3 header (sync word 0B 77 and six
// bytes), its frame-size code is out of range, or the frame is longer than the source or the
// destination; a refused destination keeps at most the frame header copied to bytes 8 to 13.
bool PackAc3ForSpdif(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationSize);

}  // namespace Tavrel

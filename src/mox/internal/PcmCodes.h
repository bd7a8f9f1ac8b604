// Internal to the media layer, not part of its interface.
// The PCM codes of decoded audio buffers and their in-memory layout (always native byte order,
// interleaved; 8-bit samples as offset binary, as FFmpeg keeps them); the code's byte order and the
// sign of 8-bit samples matter only when a writer stores them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace Quillmarsh::Mox::Av {

// AV_SAMPLE_FMT_NONE for a code that is not linear PCM.
AVSampleFormat SampleFormatFromCode(uint32_t code);
// Bits a sample carries for the code (8, 16, 24, 32), 0 for others.
int BitsOfCode(uint32_t code);
// True for the little-endian member of a pair ('sowt', '42ni', '23ni', '23lf').
bool IsLittleEndianCode(uint32_t code);
// Bytes of one sample in memory (24-bit samples travel as 32-bit).
int BytesInMemory(uint32_t code);
// Interleaved conversion to and from float; s32 holds 24-bit samples in its high bytes.
void ToFloat(const uint8_t* src, uint32_t code, size_t count, float* dst);
void FromFloat(const float* src, size_t count, uint32_t code, uint8_t* dst);

}  // namespace Quillmarsh::Mox::Av

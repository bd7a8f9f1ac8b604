// Internal to the media layer, not part of its interface.
// Four-character pixel codes of decoded pictures and their FFmpeg formats, and the one-buffer plane
// layout the callers expect.
#pragma once

#include "mox/internal/AvHandles.h"
#include "mox/sample/CPixelDataReference.h"

namespace Quillmarsh::Mox::Av {

// AV_PIX_FMT_NONE for a code we do not produce.
AVPixelFormat PixelFormatFromCode(uint32_t code);
// The code of a decoded format that the callers accept, or 0.
uint32_t CodeFromPixelFormat(AVPixelFormat format);
// Planes one after another with 64-byte aligned rows; chroma planes of 'I420'/'YV12'/'YV16' have half
// the luma stride, 'NV12' keeps one stride for both. Empty layout (length 0) for a bad size or code.
CPixelDataReference::Layout ContiguousLayout(uint32_t code, int width, int height);
// Plane pointers and strides in FFmpeg's order for the layout ('YV12' swaps U and V back).
void PlanePointers(const CPixelDataReference& ref, uint8_t* data[4], int linesize[4]);
// Subsampling code of a pixel format: high nibble horizontal factor, low nibble vertical.
int32_t SubsamplingOf(AVPixelFormat format);

}  // namespace Quillmarsh::Mox::Av

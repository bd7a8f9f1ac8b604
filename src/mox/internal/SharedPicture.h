// Internal to the media layer, not part of its interface.
// A decoded picture handed on without a copy: a pixel reference over the decoder's own buffer that
// holds a reference to it, so the decoder's pool takes the buffer back when the last reader lets go.
// The decoder never writes a picture it has given out, so the reference stays immutable. Any thread.
#pragma once

#include "mox/internal/AvHandles.h"
#include "mox/sample/CPixelDataReference.h"

namespace Quillmarsh::Mox::Av {

// A new reference (+1) over the frame's pixels when the frame already is the code's layout, at its own
// size, with every plane inside its first buffer, one after another; kErrUnsupported otherwise (the
// caller converts instead).
Status ShareDecodedPicture(const AVFrame* frame, uint32_t code, CPixelDataReference*& out);

}  // namespace Quillmarsh::Mox::Av

#pragma once

#include <cstddef>
#include <cstdint>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox {

// Picture helpers the program uses beside the readers.
struct DesktopVideoUtil {
  // Copies rows of bytesPerRow bytes from a plane with srcStride bytes between rows into one with
  // dstPitch bytes between rows. kErrInvalidArg for a null plane, negative figures or a row longer than
  // either stride (the copy would run into the next row); nothing is copied then. Any thread.
  static Status FastCopyWithStride(const uint8_t* src, size_t bytesPerRow, size_t rows, ptrdiff_t srcStride,
                                   uint8_t* dst, ptrdiff_t dstPitch) noexcept;
};

}  // namespace Quillmarsh::Mox

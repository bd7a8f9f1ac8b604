/*
 * Copies picture rows between buffers whose strides may differ, checking the arguments before
 * libavutil does the copying.
 */
#include "mox/video/DesktopVideoUtil.h"

#include <climits>
#include <cstdlib>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace Quillmarsh::Mox {

Status DesktopVideoUtil::FastCopyWithStride(const uint8_t* src, size_t bytesPerRow, size_t rows, ptrdiff_t srcStride,
                                            uint8_t* dst, ptrdiff_t dstPitch) noexcept {
  if (rows == 0 || bytesPerRow == 0) return kOK;
  if (!src || !dst || srcStride <= 0 || dstPitch <= 0) return kErrInvalidArg;
  // A row must fit both strides: 1920 BGRA pixels take 7680 bytes, so a stride of 7600 is refused.
  // This also keeps bytesPerRow within int once the strides are.
  if (bytesPerRow > size_t(srcStride) || bytesPerRow > size_t(dstPitch)) return kErrInvalidArg;
  // av_image_copy_plane takes int figures.
  if (srcStride > INT_MAX || dstPitch > INT_MAX || rows > size_t(INT_MAX)) return kErrInvalidArg;
  av_image_copy_plane(dst, int(dstPitch), src, int(srcStride), int(bytesPerRow), int(rows));
  return kOK;
}

}  // namespace Quillmarsh::Mox

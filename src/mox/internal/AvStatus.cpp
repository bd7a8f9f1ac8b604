#include "mox/internal/AvStatus.h"

#include <cerrno>

#include "mox/base/MoxLog.h"

extern "C" {
#include <libavutil/error.h>
}

namespace Quillmarsh::Mox::Av {

Status StatusFromAv(int e) noexcept {
  if (e >= 0) return kOK;
  switch (e) {
    case AVERROR_EOF: return kEndOfData;
    case AVERROR(EINVAL): return kErrInvalidArg;
    case AVERROR(ENOMEM): return kErrOutOfMemory;
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_FILTER_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
    case AVERROR(EPERM):
    case AVERROR(ENOSYS): return kErrUnsupported;
    case AVERROR(EIO):
    case AVERROR(ENOENT):
    case AVERROR(EACCES):
    case AVERROR(EISDIR): return kErrIO;
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT): return kErrNoSpace;
    case AVERROR_INVALIDDATA: return kErrDecoder;
    case AVERROR_EXIT: return kErrCancelled;
    default: return kErrFailed;
  }
}

std::string ErrorText(int e) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(e, text, sizeof text);
  return text;
}

void LogError(const char* operation, int e) noexcept {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(e, text, sizeof text);
  MoxLog("%s failed: %s", operation, text);
}

}  // namespace Quillmarsh::Mox::Av

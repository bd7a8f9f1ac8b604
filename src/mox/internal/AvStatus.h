// Internal to the media layer, not part of its interface.
#pragma once
// Maps FFmpeg error codes to the layer's statuses.

#include <string>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox::Av {

Status StatusFromAv(int averror) noexcept;
std::string ErrorText(int averror);
// Logs a failed FFmpeg call once, where it fails: the operation and FFmpeg's reason.
void LogError(const char* operation, int averror) noexcept;

}  // namespace Quillmarsh::Mox::Av

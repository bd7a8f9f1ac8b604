// Internal to the media layer, not part of its interface.
#pragma once
// Maps FFmpeg error codes to the layer's statuses.

#include <string>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox::Av {

Status StatusFromAv(int averror) noexcept;
std::string ErrorText(int averror);

}  // namespace Quillmarsh::Mox::Av

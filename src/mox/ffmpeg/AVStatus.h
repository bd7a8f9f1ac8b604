#pragma once
// Maps FFmpeg error codes to the layer's statuses (internal).

#include <string>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox::av {

Status ToStatus(int averror) noexcept;
std::string ErrorText(int averror);

}  // namespace Quillmarsh::Mox::av

#pragma once
// UTF-8 repair for texts that come from files: every text leaves the layer as valid UTF-8.

#include <string>
#include <string_view>

namespace Quillmarsh::Mox {

// Replaces each invalid, overlong or surrogate sequence (and NUL bytes) with U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes) noexcept;

}  // namespace Quillmarsh::Mox

#pragma once
// UTF-8 repair for texts that come from files: every text leaves the layer as valid UTF-8.

#include <string>
#include <string_view>

namespace Quillmarsh::Mox {

// Replaces each invalid, overlong or surrogate sequence (and NUL bytes) with U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes) noexcept;
// The valid UTF-8 text without the characters an XML 1.0 document cannot hold: controls other than
// tab, line feed and carriage return, U+FFFE and U+FFFF, and the other noncharacters (U+FDD0 to
// U+FDEF, and the last two of every plane), which are no characters to interchange. Invalid
// sequences are left out too.
std::string XmlCharacters(std::string_view utf8);

}  // namespace Quillmarsh::Mox

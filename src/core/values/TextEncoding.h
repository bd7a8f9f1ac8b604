#pragma once
// UTF-8 (every std::string of the system) to and from UTF-16 (std::u16string, no byte-order mark).
//
// The plain converters are for text the program made itself: malformed input throws
// std::range_error("bad conversion") and yields nothing. Text that arrives from outside (file names,
// file contents, the toolkit) goes through the Replacing forms, which never throw and put U+FFFD in
// place of each malformed sequence.
//
// Malformed UTF-8: a stray continuation byte, a truncated sequence, an overlong form, an encoded
// surrogate, a value above U+10FFFF. Malformed UTF-16: an unpaired high or low surrogate.

#include <string>

namespace Zell::types {

std::u16string convertToUTF16(const std::string& utf8);
std::string convertToUTF8(const std::u16string& utf16);
// The text up to its terminator; a null pointer gives the empty text.
std::string convertToUTF8(const char16_t* utf16);

std::u16string convertToUTF16Replacing(const std::string& utf8);
std::string convertToUTF8Replacing(const std::u16string& utf16);
// The same UTF-8 text with every malformed sequence replaced by U+FFFD (for byte strings such as
// file names that may not be UTF-8 at all).
std::string toValidUTF8(const std::string& bytes);

}  // namespace Zell::types

#pragma once
// Four-character codes: a 32-bit value whose most significant byte is the first character,
// so 'doh!' is 0x646F6821.

#include <string>

namespace Zell {

// The code's four bytes, most significant first, copied unchanged (zero bytes included);
// the code 0 gives the empty text.
std::string FourCCToString(unsigned int code);

// The first four bytes packed most significant first; a text shorter than four bytes gives 0.
unsigned int StringToFourCC(std::string text);

}  // namespace Zell

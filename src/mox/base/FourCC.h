#pragma once
// Four-character codes: unsigned 32-bit values with the first character in the most significant
// byte ('mov ' = 0x6D6F7620).

#include <cstdint>
#include <string>

namespace Quillmarsh::Mox {

constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// The four characters of a code, for logs and tests ("mov ").
inline std::string FourCCToString(uint32_t code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = char((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

}  // namespace Quillmarsh::Mox

/*
 * Shifts four characters into a 32-bit number and back again.
 */
#include "core/values/FourCC.h"

namespace Zell {

std::string FourCCToString(unsigned int code) {
  if (code == 0) return std::string();
  std::string text(4, '\0');
  text[0] = static_cast<char>((code >> 24) & 0xFF);
  text[1] = static_cast<char>((code >> 16) & 0xFF);
  text[2] = static_cast<char>((code >> 8) & 0xFF);
  text[3] = static_cast<char>(code & 0xFF);
  return text;
}

unsigned int StringToFourCC(std::string text) {
  if (text.size() < 4) return 0;
  // Going through unsigned char keeps a byte such as 0xE9 from being sign-extended and overwriting
  // the bytes above it.
  auto byte = [&text](size_t i) { return static_cast<unsigned int>(static_cast<unsigned char>(text[i])); };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

}  // namespace Zell

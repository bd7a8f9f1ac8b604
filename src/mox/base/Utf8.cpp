/*
 * Checks, repairs and filters UTF-8 one sequence at a time. ValidSequence alone decides what is
 * valid, and the three public functions differ only in what they do when it returns 0: drop the
 * byte, fail, or write a replacement. Each loop moves on by at least one byte, so it ends on any
 * input.
 */
#include "mox/base/Utf8.h"

#include <cstdint>

namespace Quillmarsh::Mox {

namespace {

// Length of the valid sequence at s[i], or 0.
size_t ValidSequence(std::string_view s, size_t i) noexcept {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i);
  if (b0 == 0) return 0;
  if (b0 < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte sequences need no later
  // range check.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
    cp = cp << 6 | (b & 0x3F);
  }
  // Rejects overlong forms and values past Unicode's end: F4 90 80 80 decodes to 0x110000.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

// Checks nothing itself: n must be the nonzero result of ValidSequence for the same i.
uint32_t CodePoint(std::string_view s, size_t i, size_t n) noexcept {
  const uint8_t b0 = static_cast<uint8_t>(s[i]);
  uint32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
  return cp;
}

bool IsXmlCharacter(uint32_t cp) noexcept {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return false;
  // The mask ignores the lowest bit and the plane, so 0x1FFFE and 0x1FFFF both match.
  return (cp & 0xFFFE) != 0xFFFE;
}

}  // namespace

std::string XmlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = ValidSequence(utf8, i);
    if (!n) {
      ++i;
      continue;
    }
    if (IsXmlCharacter(CodePoint(utf8, i, n))) out.append(utf8.substr(i, n));
    i += n;
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) noexcept {
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = ValidSequence(bytes, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = ValidSequence(bytes, i);
    if (n) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      // Skips a single byte, so a valid character right after a broken one survives: E2 82 41
      // becomes two replacements and "A".
      ++i;
    }
  }
  return out;
}

}  // namespace Quillmarsh::Mox

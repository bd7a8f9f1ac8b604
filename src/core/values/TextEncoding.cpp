/*
 * Turns text into code points and writes them out in the wanted form, one code point at a time.
 * UTF-8 input runs through FromUTF8, whose append argument selects UTF-16 or UTF-8 output; UTF-16
 * input runs through FromUTF16. DecodeUTF8 merely reports a malformed sequence, and the OnError
 * value held by its caller decides between the exception and U+FFFD. No state is kept between
 * calls.
 */
#include "core/values/TextEncoding.h"

#include <stdexcept>

namespace Zell::types {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

enum class OnError { Throw, Replace };

[[noreturn]] void BadConversion() { throw std::range_error("bad conversion"); }

// Decodes one code point starting at `i` and advances `i`. Returns false for a malformed sequence,
// leaving `i` after its longest valid prefix (at least one byte), so that one replacement stands for
// each maximal ill-formed subpart as Unicode recommends.
bool DecodeUTF8(const std::string& text, size_t& i, char32_t& out) {
  const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) {
    out = lead;
    return true;
  }
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return false;  // a continuation byte, an overlong two-byte lead, or a lead beyond U+10FFFF
  }
  // Strips the length marker from the lead: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
  // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
  char32_t value = lead & (0xFF >> (length + 1));
  for (int k = 1; k < length; ++k) {
    if (i >= text.size()) return false;
    const unsigned char next = byte(i);
    // The offending byte is not consumed, so the next call reads it as a lead: E2 41 gives one
    // failure and then "A".
    if (next < low || next > high) return false;
    // Just the second byte has a narrowed range; later ones may be anything from 0x80 to 0xBF.
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (next & 0x3F);
    ++i;
  }
  out = value;
  return true;
}

// Expects a code point that is no surrogate and not above U+10FFFF; the decoding loops ensure
// this, and nothing is checked here.
void AppendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUTF16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600, whose upper ten bits (0x3D) and lower ten (0x200) give D83D DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

template <typename Append, typename Out>
Out FromUTF8(const std::string& text, OnError onError, Append append) {
  Out out;
  // Enough for UTF-16, which never needs more units than the input has bytes. UTF-8 output can
  // still grow, as one bad byte becomes the three bytes of U+FFFD.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    if (!DecodeUTF8(text, i, cp)) {
      if (onError == OnError::Throw) BadConversion();
      cp = kReplacement;
    }
    append(out, cp);
  }
  return out;
}

std::string FromUTF16(const char16_t* units, size_t count, OnError onError) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        // The inverse of AppendUTF16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      } else {
        if (onError == OnError::Throw) BadConversion();
        // The unit after an unpaired high surrogate is left for the next turn, so an ordinary
        // character there survives.
        cp = kReplacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (onError == OnError::Throw) BadConversion();
      cp = kReplacement;
    }
    AppendUTF8(out, cp);
  }
  return out;
}

}  // namespace

std::u16string convertToUTF16(const std::string& utf8) {
  return FromUTF8<decltype(&AppendUTF16), std::u16string>(utf8, OnError::Throw, &AppendUTF16);
}

std::u16string convertToUTF16Replacing(const std::string& utf8) {
  return FromUTF8<decltype(&AppendUTF16), std::u16string>(utf8, OnError::Replace, &AppendUTF16);
}

std::string toValidUTF8(const std::string& bytes) {
  // Decoding and encoding again returns well-formed input byte for byte.
  return FromUTF8<decltype(&AppendUTF8), std::string>(bytes, OnError::Replace, &AppendUTF8);
}

std::string convertToUTF8(const std::u16string& utf16) { return FromUTF16(utf16.data(), utf16.size(), OnError::Throw); }

std::string convertToUTF8(const char16_t* utf16) {
  if (utf16 == nullptr) return std::string();
  return convertToUTF8(std::u16string(utf16));
}

std::string convertToUTF8Replacing(const std::u16string& utf16) {
  return FromUTF16(utf16.data(), utf16.size(), OnError::Replace);
}

}  // namespace Zell::types

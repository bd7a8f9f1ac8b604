/*
 * Keeps a font's numeric style bits in step with its style text: when the text property changes,
 * it is parsed again and the result stored in the flags property.
 */
#include "views/fonts/DFontXp.h"

#include <cctype>

#include "core/properties/DProperty.h"

namespace Zell {

DFontXp::DFontXp() = default;
DFontXp::~DFontXp() = default;

void DFontXp::DidChangeProperty(const DProperty& property) {
  DObject::DidChangeProperty(property);
  if (property.Key() == kStyle) styleFlags_ = StyleFlagsOf(style_());
}

int DFontXp::StyleFlagsOf(const std::string& style) {
  std::string lower;
  bool lettersOnly = !style.empty();
  for (char c : style) {
    // std::tolower is undefined for negative values, which a signed char holds for bytes above
    // 127; hence the cast.
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower += l;
    if (l != 'b' && l != 'i') lettersOnly = false;
  }
  int flags = 0;
  // "bI" gives 3, "Semibold" goes on to the word search and gives 1, and an empty text gives 0.
  if (lettersOnly) {
    if (lower.find('b') != std::string::npos) flags |= kBold;
    if (lower.find('i') != std::string::npos) flags |= kItalic;
    return flags;
  }
  if (lower.find("bold") != std::string::npos) flags |= kBold;
  if (lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos) flags |= kItalic;
  return flags;
}

}  // namespace Zell

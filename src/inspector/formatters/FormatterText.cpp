#include "inspector/formatters/FormatterText.h"

#include <charconv>

#include "core/util/DLocale.h"
#include "core/values/Convert.h"

namespace Zell {

std::string CodeText(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::string TwoDecimals(double value) {
  char buffer[400];  // room for the largest double in fixed notation
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FrameSizeText(const DSize& size) {
  return types::convert<std::string>(size.width) + " x " + types::convert<std::string>(size.height);
}

std::shared_ptr<DLocale> KnownLocale(const std::string& identifier) {
  // Locale creation never fails: an identifier no culture matches gives the undefined locale, which
  // would hide the identifier behind "Undefined".
  auto locale = DLocaleXp::CreateFromIdentifier(identifier);
  if (locale && (locale->HasCulture() || identifier.empty() || identifier == DLocaleXp::kUndefinedLanguageIdentifier))
    return locale;
  return nullptr;
}

}  // namespace Zell

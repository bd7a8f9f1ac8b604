/*
 * Fills numbered parameters into texts, formats printf-style texts and extracts the identifier
 * from locale descriptions. Parameter filling has two steps: FindTokens lists where each parameter
 * number first occurs, then Localize copies the stretches between those positions and puts the
 * values in. The positions refer to the unchanged text and values go only into the result, so a
 * value containing "%1" stays as it is.
 */
#include "core/util/Localize.h"

#include <cstdarg>
#include <cstdio>

#include "core/object/DAssert.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

struct Token {
  size_t position;
  size_t length;  // "%" and the digits
  size_t number;  // 1-based parameter number
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The tokens of text in text order, each parameter number at most once (its first occurrence).
std::vector<Token> FindTokens(const std::string& text, size_t parameterCount) {
  std::vector<Token> tokens;
  // Indexed by the 1-based parameter number, hence one slot more than there are parameters.
  std::vector<bool> used(parameterCount + 1, false);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    size_t digits = 0;
    while (i + 1 + digits < text.size() && IsDigit(text[i + 1 + digits])) ++digits;
    bool matched = false;
    // Longest prefix of the digit run that is the decimal text of an unused parameter number.
    for (size_t length = digits; length > 0 && !matched; --length) {
      if (text[i + 1] == '0') break;  // "%0..." never names a parameter
      size_t number = 0;
      bool tooLarge = false;
      for (size_t k = 0; k < length; ++k) {
        number = number * 10 + static_cast<size_t>(text[i + 1 + k] - '0');
        // Stopping at the first excess also keeps a long run of digits from overflowing number.
        if (number > parameterCount) {
          tooLarge = true;
          break;
        }
      }
      // Falls back to the next shorter prefix: with three parameters, "%12" fails as 12, then
      // matches as 1 and leaves the "2" as text.
      if (tooLarge || number == 0 || used[number]) continue;
      used[number] = true;
      tokens.push_back({i, length + 1, number});
      // The prefix loop reads the text relative to i, so it must end once i has moved; matched
      // sees to that.
      i += length + 1;
      matched = true;
    }
    if (!matched) ++i;
  }
  return tokens;
}

}  // namespace

std::string Localize(const std::string& text) { return text; }

std::string Localize(const std::string& text, const std::vector<std::string>& parameters) {
  const std::string localized = Localize(text);
  if (parameters.empty()) return localized;

  const std::vector<Token> tokens = FindTokens(localized, parameters.size());
  std::vector<bool> found(parameters.size() + 1, false);
  for (const Token& token : tokens) found[token.number] = true;
  size_t limit = parameters.size();  // parameters 1..limit are filled in
  for (size_t number = 1; number <= parameters.size(); ++number) {
    if (!found[number]) {
      Log("Localize cannot find parameter %d in %s", static_cast<int>(number), text.c_str());
      DBreak();
      // With three parameters and the text "%1 of %3", number 2 is missing, so limit becomes 1 and
      // "%3" stays in the result.
      limit = number - 1;
      break;
    }
  }

  std::string result;
  result.reserve(localized.size());
  size_t copied = 0;
  for (const Token& token : tokens) {
    // A skipped token does not advance copied, so its own characters go out with the next stretch
    // of text.
    if (token.number > limit) continue;
    result.append(localized, copied, token.position - copied);
    result += parameters[token.number - 1];
    copied = token.position + token.length;
  }
  result.append(localized, copied, std::string::npos);
  return result;
}

std::string LocalizeFormat(const char* format, ...) {
  if (format == nullptr) return {};
  const std::string localized = Localize(std::string(format));

  va_list args;
  va_start(args, format);
  // Formatting uses up an argument list, so the measuring pass works on a copy and args is still
  // at its start for the second pass.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, localized.c_str(), measure);
  va_end(measure);
  std::string result;
  if (length > 0) {
    result.resize(static_cast<size_t>(length));
    // The extra byte is for the terminating zero, which lands on the string's own terminator.
    std::vsnprintf(result.data(), result.size() + 1, localized.c_str(), args);
  }
  va_end(args);
  return result;
}

bool std_string_replace(std::string& text, const std::string& pattern, const std::string& replacement) {
  if (pattern.empty()) return false;
  const size_t position = text.find(pattern);
  if (position == std::string::npos) return false;
  text.replace(position, pattern.size(), replacement);
  return true;
}

std::string LanguageIdentifierFromDescription(const std::string& description) {
  static const std::string kUndefined = "und";
  if (description.find_first_not_of("()'") == std::string::npos) return kUndefined;

  size_t pieces = 0;
  size_t start = 0;
  // Counts the non-empty pieces between quotes: "Deutsch 'de'" has two, "Deutsch " and "de". A
  // text without quotes is one piece and goes to the parentheses form below.
  while (start <= description.size()) {
    size_t end = description.find('\'', start);
    if (end == std::string::npos) end = description.size();
    if (end > start) ++pieces;
    start = end + 1;
  }

  if (pieces < 2) {
    const size_t open = description.rfind('(');
    const size_t close = description.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
      return description.substr(open + 1, close - open - 1);
    return description;
  }
  // The identifier lies between the last two quotes: in "Deutsch 'de'" they are at 11 and 8, which
  // gives the two characters from 9.
  const size_t last = description.rfind('\'');
  if (last == std::string::npos || last == 0) return description;
  const size_t previous = description.rfind('\'', last - 1);
  if (previous == std::string::npos) return description;
  return description.substr(previous + 1, last - previous - 1);
}

}  // namespace Zell

#include "SAppPreferences.h"

#include <cctype>

#include "core/util/Log.h"

namespace {

// The number converters read a leading integer and give 0 for anything else; a text without one
// is not a number at all.
bool HasLeadingInteger(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

bool IsFlagText(const std::string& text) {
  return !text.empty() && (std::string("TtYyFfNn").find(text[0]) != std::string::npos || HasLeadingInteger(text));
}

bool IsReadable(const Zell::DProperty* property, const std::string& text) {
  if (dynamic_cast<const Zell::DPropertyT<bool>*>(property)) return IsFlagText(text);
  if (dynamic_cast<const Zell::DPropertyT<std::int32_t>*>(property) ||
      dynamic_cast<const Zell::DPropertyT<std::int64_t>*>(property))
    return HasLeadingInteger(text);
  // Texts, and four-character codes (stored as their characters), read from any text.
  return true;
}

}  // namespace

std::shared_ptr<SAppPreferences> SAppPreferences::Instance() {
  return std::dynamic_pointer_cast<SAppPreferences>(Zell::DPrefs());
}

bool SAppPreferences::SetStringForKeyPath(const std::string& path, const std::string& value) {
  if (!IsReadable(FindPropertyForKey(path), value)) {
    Zell::Log("preference %s cannot be \"%s\"; it keeps its value", path.c_str(), value.c_str());
    return false;
  }
  return Zell::DPreferences::SetStringForKeyPath(path, value);
}

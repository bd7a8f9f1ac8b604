#pragma once
// Text at the Qt boundary: framework strings are UTF-8 std::string, Qt's are UTF-16 QString.

#include <QString>

#include <string>

namespace Zell {

// Exactly `length` bytes decoded as UTF-8, embedded zero bytes included; a length of 0 means the
// text is zero-terminated. A null or empty text gives the empty string; malformed bytes become U+FFFD.
QString ToQString(const char* text, int length = 0);
QString ToQString(const std::string& text);
// The UTF-8 encoding of the text; an empty text gives an empty string.
std::string FromQString(const QString& text);

}  // namespace Zell

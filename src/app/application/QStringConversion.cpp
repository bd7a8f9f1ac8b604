/*
 * Converts between UTF-8 and Qt strings; input longer than an int can count gives an empty
 * QString, not a cut one.
 */
#include "app/application/QStringConversion.h"

#include <QByteArray>

#include <cstring>
#include <limits>

namespace Zell {

QString ToQString(const char* text, int length) {
  if (text == nullptr || length < 0) return QString();
  size_t size = static_cast<size_t>(length);
  // For the bytes "ab", zero, "c", length 4 keeps all four characters, while length 0 stops at the
  // zero and gives "ab".
  if (size == 0) size = std::strlen(text);
  if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) return QString();
  return QString::fromUtf8(text, static_cast<qsizetype>(size));
}

QString ToQString(const std::string& text) {
  if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return QString();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) {
  if (text.isEmpty()) return std::string();
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace Zell

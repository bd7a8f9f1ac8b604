/*
 * Puts a colon after the text at the key path; a null object gives just ":".
 */
#include "inspector/formatters/SFormatterLabel.h"

namespace Zell {

std::string SFormatterLabel::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  return (object ? object->AsStringForKeyPath(keyPath) : std::string()) + ":";
}

}  // namespace Zell

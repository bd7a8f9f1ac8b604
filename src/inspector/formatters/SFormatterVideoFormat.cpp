/*
 * Joins an optional name to the quoted code: the first part ends with the opening quote in either
 * case, and the closing one follows the code. A null object is shown as code 0.
 */
#include "inspector/formatters/SFormatterVideoFormat.h"

#include "inspector/formatters/FormatterText.h"
#include "mox/format/VideoFormat.h"

namespace Zell {

std::string SFormatterVideoFormat::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const auto code = static_cast<uint32_t>(object ? object->AsInt32ForKeyPath(keyPath) : 0);
  const char* name = Quillmarsh::Mox::VideoFormat::GetName(code);
  return (name ? std::string(name) + " - '" : std::string("'")) + CodeText(code) + "'";
}

}  // namespace Zell

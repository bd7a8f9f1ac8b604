/*
 * Reads the code as a signed number, casts it to unsigned with its bits unchanged and asks the
 * library for the name.
 */
#include "inspector/formatters/SFormatterSubtitleFormat.h"

#include "mox/format/SubtitleFormat.h"

namespace Zell {

std::string SFormatterSubtitleFormat::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const auto code = static_cast<uint32_t>(object ? object->AsInt32ForKeyPath(keyPath) : 0);
  const char* name = Quillmarsh::Mox::SubtitleFormat::GetName(code);
  return name ? name : "";
}

}  // namespace Zell

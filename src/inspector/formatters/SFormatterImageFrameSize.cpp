/*
 * Reads the size at the key path and hands it to FrameSizeText; a null object is shown as a
 * default DSize.
 */
#include "inspector/formatters/SFormatterImageFrameSize.h"

#include "inspector/formatters/FormatterText.h"

namespace Zell {

std::string SFormatterImageFrameSize::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  return FrameSizeText(object ? object->AsSizeForKeyPath(keyPath) : DSize());
}

}  // namespace Zell

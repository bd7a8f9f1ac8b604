#include "inspector/formatters/SFormatterSubsampling.h"

namespace Zell {

std::string SFormatterSubsampling::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  // The code's nibbles are the horizontal and vertical chroma divisors.
  switch (object ? object->AsInt32ForKeyPath(keyPath) : 0) {
    case 0x11: return "4:4:4";
    case 0x12: return "4:4:0";
    case 0x21: return "4:2:2";
    case 0x22: return "4:2:0";
    case 0x41: return "4:1:1";
    case 0x44: return "4:1:0";
    default: return "";
  }
}

}  // namespace Zell

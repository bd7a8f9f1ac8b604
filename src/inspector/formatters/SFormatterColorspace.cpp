/*
 * Maps a four-character code to a fixed display name. The names of standards are returned
 * untranslated; only the fallback is localized.
 */
#include "inspector/formatters/SFormatterColorspace.h"

#include "core/util/Localize.h"
#include "mox/base/FourCC.h"

namespace Zell {

std::string SFormatterColorspace::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  using Quillmarsh::Mox::FourCC;
  // A null object reads as code 0, which matches no case and so ends in the fallback.
  switch (object ? object->AsFourForKeyPath(keyPath) : 0u) {
    case FourCC("r601"): return "ITU-R BT.601";
    case FourCC("n601"): return "ITU-R BT.601 NTSC";
    case FourCC("p601"): return "ITU-R BT.601 PAL";
    case FourCC("r709"): return "ITU-R BT.709";
    case FourCC("r202"): return "ITU-R BT.2020";
    case FourCC("sRGB"): return "sRGB";
    case FourCC("dXYZ"): return "dXYZ";
    default: return Localize("Unknown");
  }
}

}  // namespace Zell

/*
 * Lets the insets decide whether the size is shown; one nonzero edge is enough.
 */
#include "inspector/formatters/SFormatterFrameSizeWithThickness.h"

#include "core/util/Localize.h"
#include "inspector/formatters/FormatterText.h"

namespace Zell {

std::string SFormatterFrameSizeWithThickness::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const DThickness insets = object ? object->AsThicknessForKeyPath("FormatThickness") : DThickness();
  // A null object has to leave here, through default insets that are all zero, because the next
  // line dereferences it.
  if (insets.left == 0.0 && insets.top == 0.0 && insets.right == 0.0 && insets.bottom == 0.0) return Localize("None");
  return FrameSizeText(object->AsSizeForKeyPath(keyPath));
}

}  // namespace Zell

/*
 * Describes a width and height pair as a pixel shape, testing for equal parts first, then for a
 * listed ratio, and last dividing the two.
 */
#include "inspector/formatters/SFormatterPixelAspectRatio.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/util/Localize.h"
#include "core/values/Convert.h"
#include "inspector/formatters/FormatterText.h"

namespace Zell {

namespace {

// The ratios of the standard definition and widescreen pixel shapes, named as such.
constexpr std::array<std::pair<double, double>, 9> kStandardRatios = {
    {{4, 3}, {8, 9}, {10, 11}, {12, 11}, {16, 11}, {16, 15}, {32, 27}, {40, 33}, {64, 45}}};

}  // namespace

std::string SFormatterPixelAspectRatio::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const DSize ratio = object ? object->AsSizeForKeyPath(keyPath) : DSize();
  const double h = ratio.width, v = ratio.height;
  // Two zeros also end here, which keeps 0 / 0 out of the division below.
  if (h == v) return Localize("Square Pixels");
  // The match is exact and nothing is reduced: 10 by 11 is found, but 20 by 22 is not and goes on
  // to be shown as "0.91:1".
  const bool standard = std::any_of(kStandardRatios.begin(), kStandardRatios.end(),
                                    [&](const auto& r) { return r.first == h && r.second == v; });
  if (standard) return types::convert<std::string>(h) + ":" + types::convert<std::string>(v) + " " + Localize("Pixels");
  return TwoDecimals(h / v) + ":1";
}

}  // namespace Zell

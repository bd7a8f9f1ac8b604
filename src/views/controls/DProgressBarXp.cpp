#include "views/controls/DProgressBarXp.h"

#include <algorithm>
#include <cmath>

namespace Zell {

double DProgressBarXp::ShownFraction() const {
  const double value = value_();
  return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

}  // namespace Zell

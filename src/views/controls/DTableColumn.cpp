#include "views/controls/DTableColumn.h"

#include <cmath>

namespace Zell {

double DTableColumn::MinimumWidth() const {
  if (width_.Populated()) return std::ceil(width_());
  if (minWidth_.Populated()) return std::ceil(minWidth_());
  return 0.0;
}

double DTableColumn::MaximumWidth() const {
  if (width_.Populated()) return std::ceil(width_());
  if (maxWidth_.Populated()) return std::ceil(maxWidth_());
  return kNoMaximum;
}

int DTableColumn::ShareWeight() const { return weight_.Populated() ? weight_() : 1; }

}  // namespace Zell

#pragma once
// One column of a table view, read from a "Column" element: its header text, its width limits and
// weight, and two keys the table sets (the cell template text and the column's position among the
// table's columns). Attributes the table does not read stay on the object as they were written.
// The element's child is the cell template, not a child of the column. UI thread only.

#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DTableColumn : public DObject {
 public:
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kWidth = "Width";
  static constexpr const char* kMinWidth = "MinWidth";
  static constexpr const char* kMaxWidth = "MaxWidth";
  static constexpr const char* kWeight = "Weight";
  static constexpr const char* kCellTemplate = "_cellTemplate";
  static constexpr const char* kIndex = "_index";
  // The largest single-precision float: no maximum.
  static constexpr double kNoMaximum = 3.4028234663852886e38;

  static const char* StaticType() { return "Column"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return false; }

  // Whole units: the ceiling of "Width" when set, else of "MinWidth" when set, else 0.
  double MinimumWidth() const;
  // The ceiling of "Width" when set, else of "MaxWidth" when set, else kNoMaximum.
  double MaximumWidth() const;
  // "Weight" when set, else 1.
  int ShareWeight() const;

  DPropertyT<std::string> title_{this, kTitle};
  // A fixed width: minimum and maximum at once.
  DPropertyT<double> width_{this, kWidth};
  DPropertyT<double> minWidth_{this, kMinWidth};
  DPropertyT<double> maxWidth_{this, kMaxWidth, kNoMaximum};
  // The share of the free width; below 1 the column keeps its minimum.
  DPropertyT<int> weight_{this, kWeight, 1};
  DPropertyT<std::string> cellTemplate_{this, kCellTemplate};
  DPropertyT<int> index_{this, kIndex, -1};
};

}  // namespace Zell

#pragma once
// A named vertical alignment line of one window: every view whose "GuideLine" names it is placed at
// the same distance from the window's left ("Left") or right ("Right") content edge. The layout
// engine raises its position and "Width" during a pass and marks it changed; the window then lays
// out again the parents of the views aligned to it. UI thread only.

#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DBaseViewXp;

class DGuideLine : public DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kAlignment = "Alignment";
  static constexpr const char* kWidth = "Width";

  DGuideLine();
  ~DGuideLine() override;

  // Position and "Width" -1 (not placed yet), not changed.
  void Init() override;
  // Raises the position and, independently, "Width"; either raise marks the line changed. Never
  // lowers them.
  void Update(const std::shared_ptr<DBaseViewXp>& view, double newPosition, double newWidth);

  DPropertyT<std::string> name_{this, kName};
  DPropertyT<std::string> alignment_{this, kAlignment};
  // The widest extent the aligned views need; only grows.
  DPropertyT<double> width_{this, kWidth};

  // Distance from the side named by "Alignment", in window content coordinates; -1 until placed.
  double position = -1.0;
  bool changed = false;
};

}  // namespace Zell

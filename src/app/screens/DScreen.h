#pragma once
// One display monitor: its rectangle in the virtual desktop and its work area (without panels and
// docks), both in device-independent units of 1/96 inch. Made once by the screen set; never
// changes afterwards. UI thread only.

#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DRect.h"

namespace Zell {

class DScreen : public DObject {
 public:
  static constexpr const char* kMain = "Main";
  static constexpr const char* kFrame = "Frame";
  static constexpr const char* kUsableFrame = "UsableFrame";

  // The rectangle moved into the usable frame, first back from its right and bottom edges, then
  // forward to its left and top ones. The size never changes: a rectangle larger than the usable
  // frame ends on its left and top edges and hangs over the others.
  DRect EnsureRectOnScreen(DRect rect);

  // True for the primary monitor, whose rectangle starts at the origin (0, 0).
  DPropertyT<bool> main_{this, kMain};
  DPropertyT<DRect> frame_{this, kFrame};
  DPropertyT<DRect> usableFrame_{this, kUsableFrame};
};

}  // namespace Zell

/*
 * Adds one square outline to the view's layer; repeating the first point at the end closes it.
 */
#include "inspector/drawings/DRoundedBackgroundDrawing.h"

#include "inspector/drawings/DrawingShapes.h"

namespace Zell {

void DRoundedBackgroundDrawing::AddDrawing(DPlatformView view) {
  if (!CreateGrid(view)) return;
  Layer()->AddShape(Tavrel::UnitPolyline({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, kOutlineColor));
}

}  // namespace Zell

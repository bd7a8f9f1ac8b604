/*
 * Adds a single bottom line to the view's layer once CreateGrid succeeds.
 */
#include "inspector/drawings/SDisclosureBackgroundDrawing.h"

#include "inspector/drawings/DrawingShapes.h"

void SDisclosureBackgroundDrawing::AddDrawing(Zell::DPlatformView view) {
  if (!CreateGrid(view)) return;
  Layer()->AddShape(Tavrel::BottomLine(kLineColor));
}

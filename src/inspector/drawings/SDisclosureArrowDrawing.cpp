/*
 * Adds two shapes to the view's layer, a bottom line and a filled triangle over it.
 */
#include "inspector/drawings/SDisclosureArrowDrawing.h"

#include "inspector/drawings/DrawingShapes.h"
#include "views/view/DBaseView.h"

void SDisclosureArrowDrawing::AddDrawing(Zell::DPlatformView view) {
  if (!CreateGrid(view)) return;
  // The line first: it lies behind the triangle.
  Layer()->AddShape(Tavrel::BottomLine(kFillColor));
  // The start is not repeated, so the path stays open and the base gets no edge stroke.
  Zell::DDrawingShape triangle = Tavrel::UnitPolyline({{0, 1}, {0.5, 0}, {1, 1}}, kEdgeColor);
  triangle.brush = QBrush(Zell::DBaseView::ConvertToQColor(kFillColor));
  Layer()->AddShape(std::move(triangle));
}

#pragma once
// "DisclosureArrowDrawing": a light triangle pointing up with a darker edge, standing on a light
// line along the bottom of the view, the arrow of an open disclosure header. Holds no state. UI
// thread only.

#include "views/drawings/DDrawing.h"

class SDisclosureArrowDrawing : public Zell::DDrawing {
 public:
  static constexpr Zell::DColor kFillColor{220 / 255.0, 220 / 255.0, 220 / 255.0, 1.0};
  static constexpr Zell::DColor kEdgeColor{200 / 255.0, 200 / 255.0, 200 / 255.0, 1.0};

  // Nothing for a view without a widget.
  void AddDrawing(Zell::DPlatformView view) override;
};

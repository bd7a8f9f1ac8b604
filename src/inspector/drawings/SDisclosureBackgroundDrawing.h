#pragma once
// "DisclosureBackgroundDrawing": the grey line along the bottom of a disclosure header of the
// inspector's tabs. Holds no state. UI thread only.

#include "views/drawings/DDrawing.h"

class SDisclosureBackgroundDrawing : public Zell::DDrawing {
 public:
  static constexpr Zell::DColor kLineColor{200 / 255.0, 200 / 255.0, 200 / 255.0, 1.0};

  // Nothing for a view without a widget.
  void AddDrawing(Zell::DPlatformView view) override;
};

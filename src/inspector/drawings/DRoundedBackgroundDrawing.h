#pragma once
// "RoundedBackground": a thin light-grey outline around the whole view, behind a panel of the
// inspector's and the preferences window's templates. Holds no state. UI thread only.

#include "views/drawings/DDrawing.h"

namespace Zell {

class DRoundedBackgroundDrawing : public DDrawing {
 public:
  static constexpr DColor kOutlineColor{0.9, 0.9, 0.9, 1.0};

  // Nothing for a view without a widget.
  void AddDrawing(DPlatformView view) override;
};

}  // namespace Zell

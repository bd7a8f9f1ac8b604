#pragma once
// The portable half of the plain view ("View" in a view template), the container of the toolkit:
// it takes child views from its template and declares what it paints behind them: a picture
// ("Image", or the up picture of the image set "ImageName"), a named background drawing and a
// rectangular border. DView adds the widget. UI thread only.

#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "views/images/DImageXp.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DViewXp : public DBaseView {
 public:
  static constexpr const char* kBackgroundDrawing = "BackgroundDrawing";
  static constexpr const char* kBackgroundBorderColor = "BackgroundBorderColor";
  static constexpr const char* kBackgroundBorderThickness = "BackgroundBorderThickness";
  static constexpr const char* kImage = "Image";

  DViewXp();
  ~DViewXp() override;

  static const char* StaticType() { return "View"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return true; }

  // The name of a registered background drawing.
  DPropertyT<std::string> backgroundDrawing_{this, kBackgroundDrawing};
  DPropertyT<DColor> backgroundBorderColor_{this, kBackgroundBorderColor};
  // In device-independent units; 0 draws no line.
  DPropertyT<int> backgroundBorderThickness_{this, kBackgroundBorderThickness};
  // A DImage; held by its portable half here.
  DPropertyObjectT<DImageXp> image_{this, kImage};
};

}  // namespace Zell

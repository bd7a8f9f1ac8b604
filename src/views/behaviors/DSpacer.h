#pragma once
// An invisible view that only takes room in a layout; it has no widget. UI thread only.

#include <string>

#include "views/view/DBaseView.h"

namespace Zell {

class DSpacer : public DBaseView {
 public:
  DSpacer();
  ~DSpacer() override;

  static const char* StaticType() { return "Spacer"; }
  std::string Type() const override { return StaticType(); }
  DPlatformView GetPlatformView() override { return DPlatformView::NullView(); }
};

}  // namespace Zell

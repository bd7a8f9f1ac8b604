#pragma once
// The disclosure ("Disclosure" in a view template): a small triangle toggle showing "Value", drawn
// at three quarters of its size for "ControlSize" "Small". UI thread only.

#include <memory>

#include "views/controls/DDisclosureXp.h"

namespace Zell {

class DOSDisclosure;

class DDisclosure : public DDisclosureXp {
 public:
  DDisclosure();
  ~DDisclosure() override;

  // The view's Init, then the widget with its link back to this view.
  void Init() override;
  // The view's reading, then the widget is rebuilt and measured.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void DidChangeProperty(const DProperty& property) override;
  // The widget's size hint (less 0.125 wide when small; as high as wide when it has no height),
  // clamped to the view's limits, for both the minimum and the maximum.
  bool DoMinMaxCalculation() override;

  DOSDisclosure* Widget() const { return box_; }

 private:
  void RebuildWidget();

  // Owned by the view's element slot.
  DOSDisclosure* box_ = nullptr;
};

}  // namespace Zell

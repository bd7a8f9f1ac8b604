#pragma once
// The label ("StaticText" in a view template): a Qt label showing the formatted "Text" (or the grey
// placeholder over disagreeing bound objects), exactly as high as its text and as wide unless it
// may truncate, with the whole text as tool tip while it does not fit. UI thread only.

#include <memory>

#include "views/controls/DStaticTextXp.h"

namespace Zell {

class DSysText;

class DStaticText : public DStaticTextXp {
 public:
  DStaticText();
  ~DStaticText() override;

  // The portable Init, the widget with its link back to this label, then the first sizes.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The measured text: wrapped within "MaxWidth" with "Wrap", on its lines otherwise; no minimum
  // width with a "TruncateStyle".
  bool DoMinMaxCalculation() override;

  DSysText* Widget() const { return label_; }

 private:
  void ShowText();
  void RebuildTooltip();

  // Owned by the view's element slot.
  DSysText* label_ = nullptr;
};

}  // namespace Zell

#pragma once
// The Qt half of the time code field: its entry widget, which shows "TimeCode" and turns a user's
// edit into a new "TimeCode", fixed at the size of the field's control size (90 x 22, 80 x 20 or
// 70 x 18 for "Normal", "Small" and "Mini") in that size's control font. UI thread only.

#include <string>

#include "inspector/timecode/TimeCodeFieldXp.h"

namespace Tavrel {

class DSysTimeCodeEntryField;

class TimeCodeField : public TimeCodeFieldXp {
 public:
  TimeCodeField();
  ~TimeCodeField() override;

  // The view's Init, then the widget (black text, light grey border) with its link back, then the
  // first sizes.
  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  // ("MinWidth", the widget's height) and the maximum with that height; false when neither changed.
  bool DoMinMaxCalculation() override;
  // The empty text while "TimeCode" is empty.
  std::string GetHumanReadableDescription() override;

  DSysTimeCodeEntryField* Widget() const { return entry_; }

 private:
  void ApplyControlSize();
  void ShowTimeCode();

  // Owned by the view's element slot.
  DSysTimeCodeEntryField* entry_ = nullptr;
};

}  // namespace Tavrel

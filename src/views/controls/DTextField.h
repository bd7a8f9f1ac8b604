#pragma once
// The one-line text field ("TextField" in a view template), a Qt line edit. The box shows the
// formatted "Text" (or the grey placeholder over disagreeing bound objects); an edit is committed
// on Return, on focus loss, or at every keystroke with "KeystrokeUpdate", and Escape throws it
// away. Nothing is written while the box still shows the text it started from. UI thread only.

#include <memory>

#include "views/controls/DTextFieldXp.h"

namespace Zell {

class DSysTextField;

class DTextField : public DTextFieldXp {
 public:
  DTextField();
  ~DTextField() override;

  // The portable Init, the widget with its link back to this field, then the first sizes.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // One line high, as wide as the current text in the field's frame.
  bool DoMinMaxCalculation() override;
  // The whole "Text" as tool tip while it is wider than the frame, else "Tooltip".
  virtual void RebuildTooltip();

  // Commits the box's text when it differs from the text the edit started from (and is not the
  // placeholder); a correction of the formatter replaces the box's text. Not re-entered.
  void CommitBoxText();
  // The box shows "Text" again; the edit is thrown away.
  void RevertBoxText();
  // A user's change of the box's text.
  void TextEdited();

  DSysTextField* Widget() const { return box_; }

 private:
  // The box shows "Text" (formatted) or the placeholder; the edit starts from there.
  void ShowText();

  // Owned by the view's element slot.
  DSysTextField* box_ = nullptr;
  bool committing_ = false;
};

}  // namespace Zell

#pragma once
// The combo box ("ComboBox" in a view template): an editable Qt combo box. It shows the formatted
// "Text" (the raw one while it is edited, "Multiple Values" in grey over disagreeing bound objects);
// typing is committed on Return and when the focus leaves, Escape shows the raw "Text" again, and
// choosing a suggestion from the open list writes it at once. New suggestions never change "Text".
// Its height is fixed by the font: twice the font size less 2. UI thread only.

#include <memory>
#include <string>

#include "views/controls/DComboBoxXp.h"

namespace Zell {

class DFont;
class DImageSet;
class DSysComboBox;

class DComboBox : public DComboBoxXp {
 public:
  DComboBox();
  ~DComboBox() override;

  // The portable Init, the "Hand" cursor, the widget and "NumberOfVisibleItems" from it.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  bool DoMinMaxCalculation() override;

  // From the widget.
  void EditingBegan();
  // Commits the box's text, unless it is the "Multiple Values" placeholder standing for disagreeing
  // objects, then shows "Text" as it is shown outside editing.
  void EditingEnded(const std::string& typed);
  // Return: commits the typed text as if the user were not editing.
  void CommitTyped(const std::string& typed);
  // The user changed the text by a keystroke: committed with "KeystrokeUpdate", else left to the end
  // of the editing. The box keeps the typed text; it shows the formatted value once editing ends.
  void TextTyped(const std::string& typed);
  // Escape: the box shows the raw "Text" again.
  void RevertToRawText();
  // A suggestion chosen in the open list is written even while editing; one stepped to with the
  // keys of the closed box waits for the commit.
  void SuggestionChosen(const std::string& title, bool fromOpenList);

  void SetControlFont(const std::shared_ptr<DFont>& font);
  double FontSize() const { return fontSize_; }
  DSysComboBox* Widget() const { return box_; }

 private:
  // The box's text: the placeholder over disagreeing objects, else the formatted "Text".
  void ShowText();
  // The list's current row: the suggestion whose title is "Text", or none.
  void ShowMatchingSuggestion();
  // Writes the text with "UserIsEditingText" false for the call.
  void CommitAsNotEditing(const std::string& text);
  void RebuildTooltip();

  // Owned by the view's element slot.
  DSysComboBox* box_ = nullptr;
  std::shared_ptr<DImageSet> imageSet_;
  double fontSize_ = 0.0;
  bool committingKeystroke_ = false;
};

}  // namespace Zell

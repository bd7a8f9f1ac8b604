#pragma once
// The portable half of the combo box: an editable text whose value is "Text", with suggestions
// ("Content", shown by their "Title"). A named formatter shows "Text" while the control is not being
// edited and parses what is committed. DComboBox adds the widget and the moments of committing.
// UI thread only.

#include <memory>
#include <string>

#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DFormatter;

class DComboBoxXp : public DBaseView {
 public:
  static constexpr const char* kText = "Text";
  static constexpr const char* kMultipleValuesText = "MultipleValuesText";
  static constexpr const char* kFormatter = "Formatter";
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kContent = "Content";
  static constexpr const char* kUserIsEditingText = "UserIsEditingText";
  static constexpr const char* kEnabled = "Enabled";
  static constexpr const char* kNumberOfVisibleItems = "NumberOfVisibleItems";
  static constexpr const char* kPlaceholder = "Placeholder";
  static constexpr const char* kKeystrokeUpdate = "KeystrokeUpdate";
  static constexpr const char* kItemTitle = "Title";

  DComboBoxXp();
  ~DComboBoxXp() override;

  static const char* StaticType() { return "ComboBox"; }
  std::string Type() const override { return StaticType(); }

  // The view's Init, then the localised "Multiple Values".
  void Init() override;
  // The view's reading, then the entries of a "Menu" child element become "Content".
  bool Deserialize(std::shared_ptr<DXml> element) override;
  // A new "Formatter" makes its formatter.
  void DidChangeProperty(const DProperty& property) override;

  // "Text" through the formatter when there is one and nobody is editing, else as it stands.
  std::string FormattedText();
  // Commits the text (parsed by the formatter when there is one); nothing while the user is editing.
  void SetUnformattedText(const std::string& text);

  DPropertyT<std::string> text_{this, kText};
  DPropertyT<std::string> multipleValuesText_{this, kMultipleValuesText};
  DPropertyT<std::string> formatter_{this, kFormatter};
  // For bindings; not read by the combo box.
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyVectorT<DObject> content_{this, kContent};
  // True while the control has the keyboard focus.
  DPropertyT<bool> userIsEditingText_{this, kUserIsEditingText};
  DPropertyT<bool> enabled_{this, kEnabled, true};
  DPropertyT<int> numberOfVisibleItems_{this, kNumberOfVisibleItems};
  // For templates; not read.
  DPropertyT<std::string> placeholder_{this, kPlaceholder};
  // Typed text is committed at every keystroke, so that what follows the value (a button's state)
  // follows the typing, not only the end of the editing.
  DPropertyT<bool> keystrokeUpdate_{this, kKeystrokeUpdate};

 private:
  std::shared_ptr<DFormatter> formatterObject_;
};

}  // namespace Zell

#pragma once
// The portable half of the pop-up menu button: its items ("Content", objects answering "Title",
// "Enabled" and "Command"; a "---" title is a separator and takes an index like any item) and the
// selection rules. In the pop-up look the chosen item is "SelectedObject" and its text under the
// value key ("ValueTag", else "Title") is "Value". In the pull-down look the control always shows
// "Title" and choosing an item performs its "Command"; it never selects. DPopup adds the widget.
// UI thread only.

#include <memory>
#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DPopupXp : public DBaseView {
 public:
  // Four-character codes: 'PopU' and 'Down'.
  enum class LookType : unsigned int { PopUp = 0x506F7055, PullDown = 0x446F776E };

  static constexpr const char* kTitle = "Title";
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kContent = "Content";
  static constexpr const char* kSelectedObject = "SelectedObject";
  static constexpr const char* kValue = "Value";
  static constexpr const char* kValueTag = "ValueTag";
  static constexpr const char* kBorder = "Border";
  static constexpr const char* kLook = "Look";
  static constexpr const char* kEnabled = "Enabled";
  // The keys read from the items.
  static constexpr const char* kItemTitle = "Title";
  static constexpr const char* kItemEnabled = "Enabled";
  static constexpr const char* kItemCommand = "Command";
  static constexpr const char* kSeparatorTitle = "---";

  DPopupXp();
  ~DPopupXp() override;

  static const char* StaticType() { return "Popup"; }
  std::string Type() const override { return StaticType(); }

  // The view's reading, then the entries of a "Menu" child element become "Content".
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void DidChangeProperty(const DProperty& property) override;

  // A choice at the index of "Content": out of range chooses nothing. In the pull-down look an item
  // with a "Command" performs it with this control as sender, and nothing else happens.
  virtual void SetSelectedIndex(int index);
  virtual void RebuildMenuFromContent() = 0;

  void SetContent(DObjectVector items);
  // One item per level of the path, the path itself first, up to (not including) the top: each has
  // "Filepath" (the level's full path) and "Title" (its last name).
  void SetContentFromPath(const std::string& path);
  // "SelectedObject" = the first item whose value-key text is the text; empty when none is.
  void SelectItemWithTitle(const std::string& text);

  // "ValueTag" when it is set, else "Title".
  std::string ValueKey() const;
  bool IsPullDown() const { return look_() == LookType::PullDown; }
  static bool IsSeparator(const std::shared_ptr<DObject>& item);
  // An item without the "Enabled" key is enabled.
  static bool IsEnabledItem(const std::shared_ptr<DObject>& item);

  DPropertyT<std::string> title_{this, kTitle};
  // For bindings; the pop-up itself does not read it.
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyVectorT<DObject> content_{this, kContent};
  DPropertyObjectT<DObject> selectedObject_{this, kSelectedObject};
  DPropertyT<std::string> value_{this, kValue};
  DPropertyT<std::string> valueTag_{this, kValueTag};
  DPropertyT<bool> border_{this, kBorder, true};
  DPropertyFourEnumT<LookType> look_{this, kLook, LookType::PopUp};
  // False: the pop-up shows its choice and does not open.
  DPropertyT<bool> enabled_{this, kEnabled, true};
};

}  // namespace Zell

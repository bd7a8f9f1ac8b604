#pragma once
// The portable half of the button: its properties, the choice of the state picture from an image
// set and the click rules ("Click", then the command, then the toggle). A push button, a toggle
// button whose "Value" flips at each click (stays on in a "RadioGroup"), or an action button. The
// "Look" names a ready-made image set. DButton adds the widget. UI thread only.

#include <memory>
#include <string>

#include "core/object/DAction.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "views/menu/DMenuItemXp.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DFont;
class DImage;
class DImageSet;

class DButtonXp : public DBaseView {
 public:
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kTitlePosition = "TitlePosition";
  static constexpr const char* kTitleFont = "TitleFont";
  static constexpr const char* kTitleColor = "TitleColor";
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kStyle = "Style";
  static constexpr const char* kLook = "Look";
  static constexpr const char* kValue = "Value";
  static constexpr const char* kRadioGroup = "RadioGroup";
  static constexpr const char* kDefaultButton = "DefaultButton";
  static constexpr const char* kEnabled = "Enabled";
  static constexpr const char* kDrawFocusRing = "DrawFocusRing";
  static constexpr const char* kClick = "Click";
  static constexpr const char* kActionMenu = "ActionMenu";
  static constexpr const char* kSizingTitles = "SizingTitles";
  // Values of "Style" and "TitlePosition".
  static constexpr const char* kPushStyle = "Push";
  static constexpr const char* kToggleStyle = "Toggle";
  static constexpr const char* kActionStyle = "Action";
  static constexpr const char* kUnder = "Under";

  static const char* StaticType() { return "Button"; }
  std::string Type() const override { return StaticType(); }

  // The image set a "Look" selects; empty for a look that leaves "ImageName" alone ("Push").
  static std::string ImageNameForLook(const std::string& look);

  // The base reading, then the first "ActionMenu" child element as the action menu, whose entries
  // the application validates and performs with this button as sender.
  bool Deserialize(std::shared_ptr<DXml> element) override;

  // A click accepted from the widget: nothing while disabled; else "Click", then the command with
  // this button as sender, then a toggle button's new "Value".
  void ButtonClicked();
  // The picture of the set for a mouse and toggle state: pushed (else down-over, else down) while
  // pressed, over while hovered, the down and up pictures swapped while a toggle button is on, and
  // disabled above all. Possibly none.
  std::shared_ptr<DImage> ImageForState(const std::shared_ptr<DImageSet>& set, bool pressed, bool over, bool enabled);
  // The font named by "TitleFont" once that was set, else the control font of "ControlSize".
  virtual std::shared_ptr<DFont> CreateFont();

  DPropertyT<std::string> title_{this, kTitle};
  DPropertyT<std::string> titlePosition_{this, kTitlePosition};
  DPropertyT<std::string> titleFont_{this, kTitleFont};
  DPropertyT<DColor> titleColor_{this, kTitleColor, DColor(0.0, 0.0, 0.0, 1.0)};
  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<std::string> style_{this, kStyle, std::string(kPushStyle)};
  DPropertyT<std::string> look_{this, kLook, std::string(kPushStyle)};
  DPropertyT<bool> value_{this, kValue};
  DPropertyT<std::string> radioGroup_{this, kRadioGroup};
  DPropertyT<bool> defaultButton_{this, kDefaultButton};
  DPropertyT<bool> enabled_{this, kEnabled, true};
  // For templates and bindings; the button draws no focus ring of its own.
  DPropertyT<bool> drawFocusRing_{this, kDrawFocusRing, true};
  // The drop-down menu of an "Action" button.
  DPropertyObjectT<DMenuItemXp> actionMenu_{this, kActionMenu};
  DAction click_{this, kClick};
  // Titles, one a line, that the button is measured for besides its own: a button whose title
  // changes (a read-out) is as wide as the widest of them and keeps its place whatever it shows.
  DPropertyT<std::string> sizingTitles_{this, kSizingTitles};
};

}  // namespace Zell

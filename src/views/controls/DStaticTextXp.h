#pragma once
// The portable half of the label: the text it shows (through a named value formatter when one is
// set), its font, colour, wrapping and truncation, and the placeholder shown while "Text" stands
// for bound objects that disagree. A label shows its binding's value and never writes it back.
// DStaticText adds the widget. UI thread only.

#include <memory>
#include <string>

#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DFont;
class DFormatter;

class DStaticTextXp : public DBaseView {
 public:
  static constexpr const char* kText = "Text";
  static constexpr const char* kFont = "Font";
  static constexpr const char* kMultipleValuesText = "MultipleValuesText";
  static constexpr const char* kFontColor = "FontColor";
  static constexpr const char* kSelectable = "Selectable";
  static constexpr const char* kFormatter = "Formatter";
  static constexpr const char* kTruncateStyle = "TruncateStyle";
  static constexpr const char* kWrap = "Wrap";
  static constexpr const char* kClick = "Click";
  static constexpr const char* kBackgroundHighlightedFontColor = "BackgroundHighlightedFontColor";
  // The "TruncateStyle" that cuts a long text in the middle.
  static constexpr const char* kMiddle = "Middle";

  DStaticTextXp();
  ~DStaticTextXp() override;

  static const char* StaticType() { return "StaticText"; }
  std::string Type() const override { return StaticType(); }

  // The view's Init, then the localised placeholder.
  void Init() override;
  // A new "Formatter" makes its formatter; it shows from the next change of "Text".
  void DidChangeProperty(const DProperty& property) override;
  // A label never writes its values back to their binding source; only "Self" goes, which hands
  // the label to its controller.
  void WritePropertyToSource(DProperty& property) override;

  // The formatter "Formatter" names; empty without one.
  std::shared_ptr<DFormatter> Formatter() const { return formatterObject_; }
  // "Text" through the formatter when there is one, else as it stands.
  std::string FormattedText();
  // The font named by "Font" once that was set (the control font when no such font was read),
  // else the control font of "ControlSize".
  std::shared_ptr<DFont> CreateFont();

  DPropertyT<std::string> text_{this, kText};
  DPropertyT<std::string> font_{this, kFont};
  DPropertyT<std::string> multipleValuesText_{this, kMultipleValuesText};
  DPropertyT<DColor> fontColor_{this, kFontColor};
  // For templates and bindings; the label is not selectable.
  DPropertyT<bool> selectable_{this, kSelectable};
  DPropertyT<std::string> formatter_{this, kFormatter};
  // "Middle" cuts a long text in the middle; any non-empty value lets the label shrink to nothing.
  DPropertyT<std::string> truncateStyle_{this, kTruncateStyle};
  DPropertyT<bool> wrap_{this, kWrap};
  // Fires at each mouse press on the label.
  DAction click_{this, kClick};
  // For templates and bindings.
  DPropertyT<DColor> backgroundHighlightedFontColor_{this, kBackgroundHighlightedFontColor, DColor::White};

 private:
  std::shared_ptr<DFormatter> formatterObject_;
};

}  // namespace Zell

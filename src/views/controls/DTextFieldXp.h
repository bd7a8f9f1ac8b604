#pragma once
// The portable half of the one-line text field: "Text" holds the committed value; an edit starts
// from the text the field shows and is committed (through the formatter when one is named) only
// when it changed that text. A formatter also vets what is typed and may correct a committed text.
// DTextField adds the widget and the moments of committing. UI thread only.

#include <memory>
#include <string>

#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DFont;
class DFormatter;

class DTextFieldXp : public DBaseView {
 public:
  static constexpr const char* kText = "Text";
  static constexpr const char* kFont = "Font";
  static constexpr const char* kMultipleValuesText = "MultipleValuesText";
  static constexpr const char* kFontColor = "FontColor";
  static constexpr const char* kFormatter = "Formatter";
  static constexpr const char* kKeystrokeUpdate = "KeystrokeUpdate";
  static constexpr const char* kBackgroundHighlightedFontColor = "BackgroundHighlightedFontColor";
  static constexpr const char* kPlaceholder = "Placeholder";
  static constexpr const char* kEnabled = "Enabled";

  DTextFieldXp();
  ~DTextFieldXp() override;

  static const char* StaticType() { return "TextField"; }
  std::string Type() const override { return StaticType(); }

  // The view's Init, then the localised placeholder.
  void Init() override;
  // A new "Formatter" makes its formatter; it shows from the next change of "Text".
  void DidChangeProperty(const DProperty& property) override;

  // The font named by "Font" once that was set (the control font when no such font was read),
  // else the control font of "ControlSize".
  std::shared_ptr<DFont> CreateFont();
  // "Text" through the formatter when there is one, else as it stands.
  std::string FormattedText();
  // The text an edit starts from: what the field showed when the edit began or was last committed.
  void EditingStarted(const std::string& text) { editStart_ = text; }
  const std::string& EditStartText() const { return editStart_; }
  // The formatter "Formatter" names; empty without one.
  std::shared_ptr<DFormatter> Formatter() const { return formatterObject_; }
  // Whether the text may stand in the field while it is typed; true without a formatter.
  bool IsPartialStringValid(const std::string& text);
  // Commits the text: a formatter that refuses the change supplies a correction, which is committed
  // instead (the result is then false). The formatter parses what it commits.
  bool UpdatedTextFromOS(const std::string& text, std::string& corrected);

  DPropertyT<std::string> text_{this, kText};
  DPropertyT<std::string> font_{this, kFont};
  DPropertyT<std::string> multipleValuesText_{this, kMultipleValuesText};
  DPropertyT<DColor> fontColor_{this, kFontColor};
  DPropertyT<std::string> formatter_{this, kFormatter};
  // Every edit is committed as it is typed.
  DPropertyT<bool> keystrokeUpdate_{this, kKeystrokeUpdate};
  // For templates and bindings.
  DPropertyT<DColor> backgroundHighlightedFontColor_{this, kBackgroundHighlightedFontColor, DColor::White};
  // The grey hint an empty field shows.
  DPropertyT<std::string> placeholder_{this, kPlaceholder};
  // False: the field shows its text and takes no edit.
  DPropertyT<bool> enabled_{this, kEnabled, true};

 private:
  // "Text" = the text, parsed by the formatter when there is one.
  void StoreText(const std::string& text);

  std::shared_ptr<DFormatter> formatterObject_;
  std::string editStart_;
};

}  // namespace Zell

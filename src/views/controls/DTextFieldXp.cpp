#include "views/controls/DTextFieldXp.h"

#include "core/util/DFormatter.h"
#include "core/util/Localize.h"
#include "views/fonts/DFontManager.h"

namespace Zell {

DTextFieldXp::DTextFieldXp() = default;

DTextFieldXp::~DTextFieldXp() = default;

void DTextFieldXp::Init() {
  DBaseView::Init();
  multipleValuesText_ = Localize("Multiple Values");
}

void DTextFieldXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &formatter_) {
    auto formatters = DFormatters();
    formatterObject_ = formatters ? formatters->CreateFormatter(formatter_()) : nullptr;
  }
}

std::shared_ptr<DFont> DTextFieldXp::CreateFont() {
  auto fonts = DFonts();
  return fonts ? fonts->ControlTextFont(font_.Populated(), font_(), controlSize_()) : nullptr;
}

std::string DTextFieldXp::FormattedText() {
  return formatterObject_ ? formatterObject_->FormatValue(As<DObject>(), kText) : text_();
}

bool DTextFieldXp::IsPartialStringValid(const std::string& text) {
  return !formatterObject_ || formatterObject_->IsValidString(text);
}

bool DTextFieldXp::UpdatedTextFromOS(const std::string& text, std::string& corrected) {
  if (formatterObject_ && !formatterObject_->IsValidStringChange(text, editStart_, corrected)) {
    StoreText(corrected);
    return false;
  }
  StoreText(text);
  return true;
}

void DTextFieldXp::StoreText(const std::string& text) {
  // The formatter may release the field (through its bindings); it stays to the end of the write.
  auto self = Sharable();
  if (formatterObject_) {
    formatterObject_->SetValueFromString(As<DObject>(), kText, text);
  } else {
    text_ = text;
  }
}

}  // namespace Zell

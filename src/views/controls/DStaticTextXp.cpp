#include "views/controls/DStaticTextXp.h"

#include "core/util/DFormatter.h"
#include "core/util/Localize.h"
#include "views/fonts/DFontManager.h"

namespace Zell {

DStaticTextXp::DStaticTextXp() = default;

DStaticTextXp::~DStaticTextXp() = default;

void DStaticTextXp::Init() {
  DBaseView::Init();
  multipleValuesText_ = Localize("Multiple Values");
}

void DStaticTextXp::WritePropertyToSource(DProperty& property) {
  if (&property == &self_) DBaseView::WritePropertyToSource(property);
}

void DStaticTextXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &formatter_) {
    auto formatters = DFormatters();
    formatterObject_ = formatters ? formatters->CreateFormatter(formatter_()) : nullptr;
  }
}

std::string DStaticTextXp::FormattedText() {
  return formatterObject_ ? formatterObject_->FormatValue(As<DObject>(), kText) : text_();
}

std::shared_ptr<DFont> DStaticTextXp::CreateFont() {
  auto fonts = DFonts();
  return fonts ? fonts->ControlTextFont(font_.Populated(), font_(), controlSize_()) : nullptr;
}

}  // namespace Zell

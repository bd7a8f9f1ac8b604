#include "views/controls/DComboBoxXp.h"

#include "core/util/DFormatter.h"
#include "core/util/Localize.h"
#include "views/controls/MenuContent.h"

namespace Zell {

DComboBoxXp::DComboBoxXp() = default;

DComboBoxXp::~DComboBoxXp() = default;

void DComboBoxXp::Init() {
  DBaseView::Init();
  multipleValuesText_ = Localize("Multiple Values");
}

bool DComboBoxXp::Deserialize(std::shared_ptr<DXml> element) {
  DBaseView::Deserialize(element);
  DObjectVector items;
  if (ReadMenuContent(element, items)) content_.SetVector(std::move(items));
  return true;
}

void DComboBoxXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &formatter_) {
    auto formatters = DFormatters();
    formatterObject_ = formatters ? formatters->CreateFormatter(formatter_()) : nullptr;
  }
}

std::string DComboBoxXp::FormattedText() {
  if (formatterObject_ && !userIsEditingText_()) return formatterObject_->FormatValue(As<DObject>(), kText);
  return text_();
}

void DComboBoxXp::SetUnformattedText(const std::string& text) {
  if (userIsEditingText_()) return;
  // The write may release the control through its bindings; it stays to the end of it.
  auto self = Sharable();
  if (formatterObject_) {
    formatterObject_->SetValueFromString(As<DObject>(), kText, text);
  } else {
    text_ = text;
  }
}

}  // namespace Zell

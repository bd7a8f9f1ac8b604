#include "views/controls/DCheckbox.h"

#include <QPalette>

#include "app/application/PlainText.h"
#include "app/application/QStringConversion.h"
#include "views/controls/ControlValues.h"
#include "views/controls/DSysCheckbox.h"

namespace Zell {

DCheckbox::DCheckbox() = default;

DCheckbox::~DCheckbox() = default;

void DCheckbox::Init() {
  DCheckboxXp::Init();
  defaultCursor_ = std::string("Hand");
  box_ = new DSysCheckbox;
  box_->SetOwner(As<DCheckbox>());
  SetElement(box_);
  CalculateMinMax();
}

void DCheckbox::ShowValue() {
  if (!box_) return;
  box_->setCheckState(value_.MultipleValues() ? Qt::PartiallyChecked : value_() != 0 ? Qt::Checked : Qt::Unchecked);
}

void DCheckbox::DidChangeProperty(const DProperty& property) {
  DCheckboxXp::DidChangeProperty(property);
  if (!box_) return;
  if (&property == &titleColor_) {
    QPalette palette = box_->palette();
    palette.setColor(QPalette::WindowText, ConvertToQColor(titleColor_()));
    palette.setColor(QPalette::ButtonText, ConvertToQColor(titleColor_()));
    box_->setPalette(palette);
  } else if (&property == &title_) {
    box_->setText(PlainButtonTitle(title_()));
    CalculateMinMax();
  } else if (&property == &value_) {
    ShowValue();
  } else if (&property == &focusable_) {
    box_->setFocusPolicy(focusable_() ? Qt::StrongFocus : Qt::NoFocus);
  } else if (&property == &enabled_) {
    box_->setEnabled(enabled_());
  }
}

bool DCheckbox::DoMinMaxCalculation() { return StoreTitledWidgetSizes(*this, box_, !title_().empty()); }

}  // namespace Zell

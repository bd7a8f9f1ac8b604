#include "views/controls/DRadioButton.h"

#include "app/application/PlainText.h"
#include "app/application/QStringConversion.h"
#include "views/controls/ControlValues.h"
#include "views/controls/DSysRadioButton.h"

namespace Zell {

DRadioButton::DRadioButton() = default;

DRadioButton::~DRadioButton() = default;

void DRadioButton::Init() {
  DRadioButtonXp::Init();
  defaultCursor_ = std::string("Hand");
  button_ = new DSysRadioButton;
  button_->SetOwner(As<DRadioButton>());
  SetElement(button_);
  CalculateMinMax();
}

void DRadioButton::ShowValue() {
  if (button_) button_->setChecked(value_() && !value_.MultipleValues());
}

void DRadioButton::DidChangeProperty(const DProperty& property) {
  DRadioButtonXp::DidChangeProperty(property);
  if (!button_) return;
  if (&property == &title_) {
    button_->setText(PlainButtonTitle(title_()));
    // A new title needs its room, as the check box's does.
    CalculateMinMax();
  } else if (&property == &value_) {
    ShowValue();
    CalculateMinMax();
  } else if (&property == &focusable_) {
    button_->setFocusPolicy(focusable_() ? Qt::StrongFocus : Qt::NoFocus);
  } else if (&property == &enabled_) {
    button_->setEnabled(enabled_());
  }
}

bool DRadioButton::DoMinMaxCalculation() { return StoreTitledWidgetSizes(*this, button_, !title_().empty()); }

}  // namespace Zell

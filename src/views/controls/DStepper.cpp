#include "views/controls/DStepper.h"

#include "core/values/Convert.h"
#include "views/controls/DStepperPanel.h"

namespace Zell {

DStepper::DStepper() = default;

DStepper::~DStepper() = default;

int DStepper::ArrowSizeFor(const std::string& controlSize) {
  switch (types::convert<DControlSize>(controlSize)) {
    case DControlSize::Small: return 7;
    case DControlSize::Mini: return 5;
    case DControlSize::Normal: break;
  }
  return 9;
}

void DStepper::Init() {
  DStepperXp::Init();
  defaultCursor_ = std::string("Hand");
  panel_ = new DStepperPanel;
  panel_->SetOwner(As<DStepper>());
  panel_->SetAutoRepeat(autoRepeat_());
  panel_->SetArrowSize(ArrowSizeFor(controlSize_()));
  SetElement(panel_);
  CalculateMinMax();
}

void DStepper::DidChangeProperty(const DProperty& property) {
  DStepperXp::DidChangeProperty(property);
  if (!panel_) return;
  if (&property == &autoRepeat_) {
    panel_->SetAutoRepeat(autoRepeat_());
  } else if (&property == &controlSize_) {
    panel_->SetArrowSize(ArrowSizeFor(controlSize_()));
    CalculateMinMax();
  } else if (&property == &focusable_) {
    panel_->setFocusPolicy(focusable_() ? Qt::StrongFocus : Qt::NoFocus);
  } else if (&property == &enabled_) {
    panel_->setEnabled(enabled_());
  }
}

bool DStepper::DoMinMaxCalculation() {
  if (!panel_) return false;
  panel_->ensurePolished();
  const QSize hint = panel_->sizeHint();
  return StoreMeasuredSizes(DSize(hint.width(), hint.height()), DSize(calculatedMaxSize_().width, hint.height()));
}

}  // namespace Zell

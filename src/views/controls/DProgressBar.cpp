#include "views/controls/DProgressBar.h"

#include <QProgressBar>

#include <cmath>

namespace Zell {

DProgressBar::DProgressBar() = default;

DProgressBar::~DProgressBar() = default;

void DProgressBar::Init() {
  DProgressBarXp::Init();
  defaultCursor_ = std::string("Hand");
  bar_ = new QProgressBar;
  bar_->setTextVisible(false);
  ShowProgress();
  SetElement(bar_);
  CalculateMinMax();
}

void DProgressBar::ShowProgress() {
  // Qt runs a bar whose range is empty.
  if (IsRunning()) {
    bar_->setRange(0, 0);
  } else {
    bar_->setRange(0, kSteps);
    bar_->setValue(static_cast<int>(std::lround(ShownFraction() * kSteps)));
  }
}

void DProgressBar::DidChangeProperty(const DProperty& property) {
  DProgressBarXp::DidChangeProperty(property);
  if (!bar_) return;
  if (&property == &value_ || &property == &indeterminate_ || &property == &animating_) ShowProgress();
}

bool DProgressBar::DoMinMaxCalculation() {
  if (!bar_) return false;
  bar_->ensurePolished();
  const double width = bar_->sizeHint().width();
  return StoreMeasuredSizes(DSize(width, kHeight), DSize(calculatedMaxSize_().width, kHeight));
}

}  // namespace Zell

#include "views/controls/DStepperPanel.h"

#include <QVBoxLayout>

#include "views/controls/DStepper.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DStepperPanel::DStepperPanel() : up_(new QToolButton(this)), down_(new QToolButton(this)) {
  // The panel is one control: its two arrows stack inside it like a stack panel's children.
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* arrow : {up_, down_}) {
    arrow->setFocusPolicy(Qt::NoFocus);
    stack->addWidget(arrow);
  }
  connect(up_, &QToolButton::clicked, this, [this] { OnUpClick(); });
  connect(down_, &QToolButton::clicked, this, [this] { OnDownClick(); });
}

DStepperPanel::~DStepperPanel() = default;

void DStepperPanel::SetAutoRepeat(bool repeat) {
  up_->setAutoRepeat(repeat);
  down_->setAutoRepeat(repeat);
}

void DStepperPanel::SetArrowSize(int size) {
  arrowSize_ = size;
  up_->setIconSize(QSize(size, size));
  down_->setIconSize(QSize(size, size));
}

void DStepperPanel::OnUpClick() {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->UpClicked();
}

void DStepperPanel::OnDownClick() {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->DownClicked();
}

}  // namespace Zell

#include "views/controls/DOSDisclosure.h"

#include <QSignalBlocker>

#include "views/controls/DDisclosure.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DOSDisclosure::DOSDisclosure() {
  setCheckable(true);
  setAutoRaise(true);
  setArrowType(Qt::RightArrow);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(this, &QToolButton::toggled, this, [this](bool expanded) { OnToggled(expanded); });
}

DOSDisclosure::~DOSDisclosure() = default;

void DOSDisclosure::SetExpanded(bool expanded) {
  const QSignalBlocker blocker(this);
  setChecked(expanded);
  setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

void DOSDisclosure::OnToggled(bool expanded) {
  setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->value_ = expanded;
}

}  // namespace Zell

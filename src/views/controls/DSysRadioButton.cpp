#include "views/controls/DSysRadioButton.h"

#include "views/controls/DRadioButton.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysRadioButton::DSysRadioButton() {
  // Sibling radio buttons of one parent widget are not one group: "RadioGroup" says which are.
  setAutoExclusive(false);
  connect(this, &QAbstractButton::clicked, this, [this] { OnClick(); });
}

DSysRadioButton::~DSysRadioButton() = default;

void DSysRadioButton::OnClick() {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) {
    owner->ButtonClicked();
    // Qt toggled the button by itself; it shows the view's value.
    owner->ShowValue();
  }
}

}  // namespace Zell

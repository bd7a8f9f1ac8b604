#include "views/controls/DSysCheckbox.h"

#include "views/controls/DCheckbox.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysCheckbox::DSysCheckbox() {
  setTristate(true);
  connect(this, &QAbstractButton::clicked, this, [this] { OnClick(); });
}

DSysCheckbox::~DSysCheckbox() = default;

void DSysCheckbox::OnClick() {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) {
    owner->ButtonClicked();
    // Qt stepped the box on by itself; it shows the view's value, never the undetermined state.
    owner->ShowValue();
  }
}

}  // namespace Zell

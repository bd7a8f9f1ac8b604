#include "views/controls/DSysPopup.h"

#include "views/controls/DPopup.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysPopup::DSysPopup() {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int index) { OnActivated(index); });
}

DSysPopup::~DSysPopup() = default;

void DSysPopup::OnActivated(int index) {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->SetSelectedIndex(index);
}

}  // namespace Zell

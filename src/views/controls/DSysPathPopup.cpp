#include "views/controls/DSysPathPopup.h"

#include <QPointer>

#include "views/controls/DPathControl.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysPathPopup::DSysPathPopup() {
  setEditable(false);
  // Qt reports a choice even of the row already shown, which counts too.
  connect(this, &QComboBox::activated, this, [this](int index) { OnActivated(index); });
}

DSysPathPopup::~DSysPathPopup() = default;

void DSysPathPopup::OnActivated(int index) {
  QPointer<DSysPathPopup> self(this);
  {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->SelectedByIndex(index);
  }
  if (self && count() > 0) setCurrentIndex(0);
}

}  // namespace Zell

#include "views/controls/DScrollViewQtEventProxy.h"

#include <QEvent>
#include <QScrollArea>

#include "views/controls/DScrollView.h"

namespace Zell {

DScrollViewQtEventProxy::DScrollViewQtEventProxy(std::shared_ptr<DScrollView> owner, QScrollArea* scroller)
    : QObject(scroller) {
  owner_.SetTo(std::move(owner));
  scroller->viewport()->installEventFilter(this);
}

DScrollViewQtEventProxy::~DScrollViewQtEventProxy() = default;

bool DScrollViewQtEventProxy::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) OnScrollChanged();
  return QObject::eventFilter(watched, event);
}

void DScrollViewQtEventProxy::OnScrollChanged() {
  if (auto owner = owner_.Lock()) owner->RecalculateSize();
}

}  // namespace Zell

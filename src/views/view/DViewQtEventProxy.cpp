#include "views/view/DViewQtEventProxy.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "views/view/DBaseView.h"

namespace Zell {

DViewQtEventProxy::DViewQtEventProxy(std::shared_ptr<DBaseView> owner, QWidget* element) : QObject(element) {
  owner_.SetTo(std::move(owner));
  if (element) element->installEventFilter(this);
}

DViewQtEventProxy::~DViewQtEventProxy() = default;

DViewQtEventProxy::EventScope::EventScope(QWidget* element) {
  if (!element) return;
  for (QObject* child : element->children()) {
    if (auto* proxy = dynamic_cast<DViewQtEventProxy*>(child)) {
      proxy_ = proxy;
      ++proxy->handling_;
      return;
    }
  }
}

DViewQtEventProxy::EventScope::~EventScope() {
  if (proxy_) --proxy_->handling_;
}

void DViewQtEventProxy::SetDropHandled(bool handled) {
  if (currentDrop_ && handled) currentDrop_->acceptProposedAction();
}

bool DViewQtEventProxy::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto owner = owner_.Lock();
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!owner || !owner->allowDrop_() || !drag->mimeData() || !drag->mimeData()->hasUrls()) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: return HandleDrop(static_cast<QDropEvent*>(event));
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

bool DViewQtEventProxy::HandleDrop(QDropEvent* event) {
  ++handling_;
  bool handled = false;
  {
    auto owner = owner_.Lock();
    if (owner) {
      dropFiles_.clear();
      if (const QMimeData* data = event->mimeData()) {
        for (const QUrl& url : data->urls()) {
          if (url.isLocalFile()) dropFiles_.push_back(url.toLocalFile().toStdString());
        }
      }
      currentDrop_ = event;
      owner->drop_.NotifyObservers();
      currentDrop_ = nullptr;
      // A drop's paths are only for the observers of that drop.
      dropFiles_.clear();
      handled = true;
    }
    // An observer may have released the view: its last reference goes here, while the proxy still
    // counts as handling, so the widget is deleted later instead of under this handler.
  }
  --handling_;
  return handled;
}

}  // namespace Zell

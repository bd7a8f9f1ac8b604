#pragma once
// Forwards the drag-and-drop events of a view's widget to the view: it filters the widget's events,
// keeps the paths of the drop in progress for the view to ask for, and fires the view's "Drop".
// It lives as a child of the widget and refers to the view only weakly, so events that reach the
// widget after the view is gone do nothing. UI thread only.

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "views/view/DManagedWPtr.h"

class QDropEvent;
class QWidget;

namespace Zell {

class DBaseView;

class DViewQtEventProxy : public QObject {
 public:
  DViewQtEventProxy(std::shared_ptr<DBaseView> owner, QWidget* element);
  ~DViewQtEventProxy() override;

  // Counts a handler of the widget itself (a control's click) as one of the proxy's for its
  // lifetime, so that a view released inside it deletes its widget later. Make it before locking
  // the owner: the lock's reference goes first. Harmless on a widget without a proxy.
  class EventScope {
   public:
    explicit EventScope(QWidget* element);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    QPointer<DViewQtEventProxy> proxy_;
  };

  // True while the proxy is inside one of its handlers: the widget must then not be deleted at once.
  bool IsHandlingEvent() const { return handling_ > 0; }
  // The local file paths (UTF-8) of the drop in progress; none outside a drop.
  const std::vector<std::string>& DropFiles() const { return dropFiles_; }
  // Accepts the drop in progress; nothing outside a drop.
  void SetDropHandled(bool handled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HandleDrop(QDropEvent* event);

  DManagedWPtr<DBaseView> owner_;
  std::vector<std::string> dropFiles_;
  QDropEvent* currentDrop_ = nullptr;
  int handling_ = 0;
};

}  // namespace Zell

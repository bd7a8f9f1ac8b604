#include "views/window/DQtWin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

#include "views/window/DWindow.h"

namespace Zell {

// Counts a handler for its lifetime; the owner it locks is released before the count drops.
class DQtWin::Handling {
 public:
  explicit Handling(DQtWin& window) : window_(window) { ++window_.handling_; }
  ~Handling() { --window_.handling_; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  DQtWin& window_;
};

DQtWin::DQtWin(std::shared_ptr<DWindow> owner) { owner_.SetTo(std::move(owner)); }

DQtWin::~DQtWin() = default;

void DQtWin::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt makes a new platform window when the window's flags change: each is watched.
  QWindow* handle = windowHandle();
  if (handle) handle->installEventFilter(this);
  // Hidden while it had the focus (as a change of flags or full screen hides it), the window lost
  // its activation, but the platform's focus window stayed and will not be reported again when the
  // window manager gives it the focus back: without this the window never counts as active again.
  if (handle && QGuiApplication::focusWindow() == handle && !isActiveWindow()) QApplication::setActiveWindow(this);
  if (loaded_) return;
  Handling handling(*this);
  if (auto owner = owner_.Lock()) {
    // The platform window exists from the first show on: attach, then take the initial size.
    owner->NativeWindowAttached();
    loaded_ = true;
    owner->NativeWindowLoaded();
  }
}

void DQtWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!loaded_) return;
  Handling handling(*this);
  if (auto owner = owner_.Lock()) owner->WindowSizeChanged();
}

void DQtWin::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!loaded_) return;
  Handling handling(*this);
  if (auto owner = owner_.Lock()) owner->NativeFrameMayHaveChanged();
}

bool DQtWin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && loaded_ && watched == windowHandle()) {
    Handling handling(*this);
    if (auto owner = owner_.Lock()) owner->NativeFrameMayHaveChanged();
  }
  return QWidget::eventFilter(watched, event);
}

void DQtWin::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  Handling handling(*this);
  if (auto owner = owner_.Lock()) owner->NativeActivationChanged(isActiveWindow());
}

void DQtWin::closeEvent(QCloseEvent* event) {
  Handling handling(*this);
  auto owner = owner_.Lock();
  event->setAccepted(!owner || owner->TryToClose());
  if (owner && event->isAccepted()) owner->NativeWindowClosed();
}

void DQtWin::keyPressEvent(QKeyEvent* event) {
  // Qt gives default buttons the Return key in dialogs only; a window's views hand it on unused
  // (lists and one-line fields ignore it), so it reaches the window here.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    for (QPushButton* button : findChildren<QPushButton*>()) {
      if (!button->isDefault() || !button->isVisible() || !button->isEnabled()) continue;
      Handling handling(*this);
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace Zell

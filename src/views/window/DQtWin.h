#pragma once
// The top-level widget of a window: it forwards the platform's events to its window (first show,
// size changes after the first show, activation, the close box) through a weak link, so events that
// arrive after the window is gone do nothing. Its content is the window's root panel: the menu strip
// above the content canvas, the only Qt layout of a window. Return or Enter that no widget of the
// window took presses its default button, as in a dialog. UI thread only.

#include <QWidget>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DWindow;

class DQtWin : public QWidget {
 public:
  explicit DQtWin(std::shared_ptr<DWindow> owner);
  ~DQtWin() override;

  void SetOwner(std::shared_ptr<DWindow> owner) { owner_.SetTo(std::move(owner)); }
  bool IsLoaded() const { return loaded_; }
  // True while one of the handlers runs: the widget must then not be deleted at once.
  bool IsHandlingEvent() const { return handling_ > 0; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The window manager's frame becomes known once it has framed and shown the window (the platform
  // window's first exposure), and may change as it moves the window.
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Handling;

  DManagedWPtr<DWindow> owner_;
  bool loaded_ = false;
  int handling_ = 0;
};

}  // namespace Zell

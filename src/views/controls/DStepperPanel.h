#pragma once
// The stepper's widget: an up and a down arrow button stacked, which step the DStepper through a
// weak link, once per click or repeatedly while held. The buttons are changed in place when the
// repeat or the size changes. UI thread only.

#include <QToolButton>
#include <QWidget>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DStepper;

class DStepperPanel : public QWidget {
 public:
  DStepperPanel();
  ~DStepperPanel() override;

  void SetOwner(std::shared_ptr<DStepper> owner) { owner_.SetTo(std::move(owner)); }
  void SetAutoRepeat(bool repeat);
  // The arrows' size in device-independent units.
  void SetArrowSize(int size);
  int ArrowSize() const { return arrowSize_; }

  QToolButton* UpArrow() const { return up_; }
  QToolButton* DownArrow() const { return down_; }

 private:
  void OnUpClick();
  void OnDownClick();

  DManagedWPtr<DStepper> owner_;
  QToolButton* up_;
  QToolButton* down_;
  int arrowSize_ = 0;
};

}  // namespace Zell

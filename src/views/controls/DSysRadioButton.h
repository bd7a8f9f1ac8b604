#pragma once
// The radio button's widget: a Qt radio button that leaves exclusivity to the radio behaviour and
// sends its clicks to the DRadioButton through a weak link. UI thread only.

#include <QRadioButton>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DRadioButton;

class DSysRadioButton : public QRadioButton {
 public:
  DSysRadioButton();
  ~DSysRadioButton() override;

  void SetOwner(std::shared_ptr<DRadioButton> owner) { owner_.SetTo(std::move(owner)); }

 private:
  void OnClick();

  DManagedWPtr<DRadioButton> owner_;
};

}  // namespace Zell

#pragma once
// The check box's widget: a three-state Qt check box whose clicks go to the DCheckbox through a
// weak link. UI thread only.

#include <QCheckBox>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DCheckbox;

class DSysCheckbox : public QCheckBox {
 public:
  DSysCheckbox();
  ~DSysCheckbox() override;

  void SetOwner(std::shared_ptr<DCheckbox> owner) { owner_.SetTo(std::move(owner)); }

 private:
  void OnClick();

  DManagedWPtr<DCheckbox> owner_;
};

}  // namespace Zell

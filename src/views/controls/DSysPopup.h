#pragma once
// The pop-up's widget: a non-editable Qt combo box whose user choices go to the DPopup through a
// weak link. Choices made by code send nothing. UI thread only.

#include <QComboBox>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DPopup;

class DSysPopup : public QComboBox {
 public:
  DSysPopup();
  ~DSysPopup() override;

  void SetOwner(std::shared_ptr<DPopup> owner) { owner_.SetTo(std::move(owner)); }

 private:
  void OnActivated(int index);

  DManagedWPtr<DPopup> owner_;
};

}  // namespace Zell

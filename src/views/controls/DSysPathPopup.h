#pragma once
// The path control's widget: a non-editable Qt combo box. Every choice in its list, the item shown
// included, goes to the DPathControl through a weak link, and the closed box goes back to showing
// the first level. UI thread only.

#include <QComboBox>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DPathControl;

class DSysPathPopup : public QComboBox {
 public:
  DSysPathPopup();
  ~DSysPathPopup() override;

  void SetOwner(std::shared_ptr<DPathControl> owner) { owner_.SetTo(std::move(owner)); }

 private:
  void OnActivated(int index);

  DManagedWPtr<DPathControl> owner_;
};

}  // namespace Zell

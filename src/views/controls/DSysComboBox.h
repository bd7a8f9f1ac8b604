#pragma once
// The combo box's widget: an editable Qt combo box that reports focus, Return, Escape and choices
// from its list to the DComboBox through a weak link. Opening its own list is no loss of focus.
// UI thread only.

#include <QComboBox>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DComboBox;

class DSysComboBox : public QComboBox {
 public:
  DSysComboBox();
  ~DSysComboBox() override;

  void SetOwner(std::shared_ptr<DComboBox> owner) { owner_.SetTo(std::move(owner)); }
  void hidePopup() override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnActivated(int index);

  DManagedWPtr<DComboBox> owner_;
  // Set while the list closes: a choice right after it was made in the open list.
  bool closingList_ = false;
};

}  // namespace Zell

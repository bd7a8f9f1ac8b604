#pragma once
// The disclosure's widget: a checkable Qt tool button drawn as a triangle that points right while
// closed and down while open. Its toggles go to the DDisclosure through a weak link. UI thread only.

#include <QToolButton>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DDisclosure;

class DOSDisclosure : public QToolButton {
 public:
  DOSDisclosure();
  ~DOSDisclosure() override;

  void SetOwner(std::shared_ptr<DDisclosure> owner) { owner_.SetTo(std::move(owner)); }
  // Open or closed without reporting it: the view's own value is shown.
  void SetExpanded(bool expanded);
  bool IsExpanded() const { return isChecked(); }

 private:
  void OnToggled(bool expanded);

  DManagedWPtr<DDisclosure> owner_;
};

}  // namespace Zell

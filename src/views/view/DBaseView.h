#pragma once
// The Qt half of every view: it holds the view's widget, which the concrete view creates (none until
// then), and hands it out through GetPlatformView. Concrete views derive from this class.
// UI thread only.

#include <QPointer>
#include <QWidget>

#include "views/view/DBaseViewXp.h"

namespace Zell {

class DBaseView : public DBaseViewXp {
 public:
  DBaseView();
  ~DBaseView() override;

  // Children that are not views are ignored.
  void AddChild(std::shared_ptr<DObject> child, int index) override;
  DPlatformView GetPlatformView() override { return DPlatformView(element_); }

 protected:
  QPointer<QWidget> element_;
};

}  // namespace Zell

#pragma once
// Watches a scroll view's scroll area: every resize of the visible area sizes the scroll view's
// document view again. It lives as a child of the scroll area and refers to the view weakly.
// UI thread only.

#include <QObject>

#include <memory>

#include "views/view/DManagedWPtr.h"

class QScrollArea;

namespace Zell {

class DScrollView;

class DScrollViewQtEventProxy : public QObject {
 public:
  DScrollViewQtEventProxy(std::shared_ptr<DScrollView> owner, QScrollArea* scroller);
  ~DScrollViewQtEventProxy() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnScrollChanged();

  DManagedWPtr<DScrollView> owner_;
};

}  // namespace Zell

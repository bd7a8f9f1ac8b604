#pragma once
// The split bar's widget: a panel that turns a mouse drag into the bar's position in its parent
// widget, shows the resize cursor of the split's direction and may paint the up picture of an
// image set. It refers to its view weakly. UI thread only.

#include <QWidget>

#include <memory>

#include "views/images/DImageBrush.h"
#include "views/view/DManagedWPtr.h"

namespace Zell {

class DSplitBarView;

class DSysSplitBarView : public QWidget {
 public:
  DSysSplitBarView();
  ~DSysSplitBarView() override;

  void SetOwner(std::shared_ptr<DSplitBarView> owner) { owner_.SetTo(std::move(owner)); }
  void SetBackground(const DImageBrush& brush);
  bool IsDragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  DManagedWPtr<DSplitBarView> owner_;
  DImageBrush background_;
  // Between a press on the bar and its release Qt sends every move to the bar.
  bool dragging_ = false;
};

}  // namespace Zell

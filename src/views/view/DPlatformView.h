#pragma once
// Carries a view's Qt widget between the two halves of a view. NullView carries none: views without a
// widget (spacers, behaviours) add nothing to the widget tree. The widget is held weakly, since Qt
// owns widgets through their parents. UI thread only.

#include <QPointer>
#include <QWidget>

namespace Zell {

class DPlatformView {
 public:
  DPlatformView() = default;
  explicit DPlatformView(QWidget* widget) : widget_(widget) {}

  static DPlatformView NullView() { return DPlatformView(); }

  QWidget* View() const { return widget_.data(); }
  bool IsNull() const { return widget_.isNull(); }

 private:
  QPointer<QWidget> widget_;
};

}  // namespace Zell

#pragma once
// Carries a view's Qt widget between the two halves of a view as an opaque handle: the portable half
// never names a widget type, and only the Qt half (DBaseView::WidgetOf) turns the handle back into a
// widget. NullView carries none: views without a widget (spacers, behaviours) add nothing to the
// widget tree. The widget is held weakly, since the view that made it deletes it. UI thread only.

#include <QObject>
#include <QPointer>

namespace Zell {

class DPlatformView {
 public:
  DPlatformView() = default;
  explicit DPlatformView(QObject* element) : element_(element) {}

  static DPlatformView NullView() { return DPlatformView(); }

  QObject* View() const { return element_.data(); }
  bool IsNull() const { return element_.isNull(); }

 private:
  QPointer<QObject> element_;
};

}  // namespace Zell

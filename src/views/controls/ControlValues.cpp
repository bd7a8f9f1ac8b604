#include "views/controls/ControlValues.h"

#include <QWidget>

#include "views/view/DBaseViewXp.h"

namespace Zell {

bool StoreTitledWidgetSizes(DBaseViewXp& view, QWidget* widget, bool titled) {
  if (!widget) return false;
  widget->ensurePolished();
  const QSize hint = widget->sizeHint();
  const double width = hint.width() + (titled ? 14.0 : 0.0);
  const double height = hint.height();
  return view.StoreMeasuredSizes(DSize(width, height), DSize(view.calculatedMaxSize_().width, height));
}

}  // namespace Zell

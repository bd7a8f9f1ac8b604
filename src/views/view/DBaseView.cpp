/*
 * Keeps a Qt widget in step with a view's properties and child list. Properties may be set before
 * there is a widget: SetElement applies their current values when one arrives, and from then on
 * DidChangeProperty passes on single changes. Frame and visibility changes are first offered to
 * the animation stack and reach the widget directly only when no group takes them. Adding and
 * removing children changes the widget parents as well as the view tree, and the static helpers
 * convert names, colours and frames to Qt values.
 */
#include "views/view/DBaseView.h"

#include <QColor>
#include <QCursor>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/application/PlainText.h"
#include "core/object/DAssert.h"
#include "views/view/DAnimationStack.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DBaseView::DBaseView() = default;

DBaseView::~DBaseView() {
  if (!Element()) return;
  // While the proxy is handling an event, Qt is still working with this widget, and deleting it at
  // once would pull it from under the running handler. It is hidden now and deleted later from the
  // event loop.
  if (proxy_ && proxy_->IsHandlingEvent()) {
    Element()->hide();
    Element()->deleteLater();
  } else {
    delete Element();
  }
}

QWidget* DBaseView::WidgetOf(const DPlatformView& view) { return qobject_cast<QWidget*>(view.View()); }

// SetElement only ever stores a widget.
QWidget* DBaseView::Element() const { return static_cast<QWidget*>(element_.View()); }

void DBaseView::SetElement(QWidget* element) {
  if (Element() == element) return;
  element_ = DPlatformView(element);
  proxy_ = nullptr;
  if (!element) return;
  proxy_ = new DViewQtEventProxy(As<DBaseView>(), element);
  // Changes made while there was no widget were skipped by DidChangeProperty, so everything is
  // caught up from here on.
  PlaceWidget(element, frame_());
  // A widget without a parent would become a top-level window if shown: only the window shows one.
  if (!visible_() || element->parentWidget()) element->setVisible(visible_());
  ApplyCursor();
  ApplyBackground();
  element->setAcceptDrops(allowDrop_());
  if (tooltip_.Populated()) element->setToolTip(PlainToolTip(tooltip_()));
}

// Compares the meta-object exactly instead of by inheritance, so a QLabel, for example, is not a
// panel.
bool DBaseView::ElementIsPanel() const { return Element() && Element()->metaObject() == &QWidget::staticMetaObject; }

void DBaseView::AddChild(std::shared_ptr<DObject> child, int index) {
  auto view = DCast<DBaseView>(child);
  if (!view) return;
  QWidget* widget = view->Element();
  if (Element() && widget) {
    // Always on top of its siblings, whatever the index: the widget order is not the child order.
    widget->setParent(Element());
    // Changing the parent moves a widget to (0, 0) and hides it, so the frame and the visibility
    // have to be applied again.
    PlaceWidget(widget, view->frame_());
    widget->setVisible(view->visible_());
  }
  DBaseViewXp::AddChild(std::move(child), index);
}

void DBaseView::RemoveChild(std::shared_ptr<DObject> child) {
  auto view = DCast<DBaseView>(child);
  if (!view) return;
  QWidget* widget = view->Element();
  // A widget that has meanwhile been placed under another parent is left there.
  if (widget && Element() && widget->parentWidget() == Element()) {
    widget->hide();
    widget->setParent(nullptr);
  }
  DBaseViewXp::RemoveChild(std::move(child));
}

void DBaseView::DidChangeProperty(const DProperty& property) {
  DBaseViewXp::DidChangeProperty(property);
  if (!Element()) return;
  if (&property == &frame_) {
    // True means that an open group recorded the frame and will move the widget when it closes;
    // placing it now as well would make it jump to the end first.
    if (!DAnimationStack::AddFrame(As<DBaseView>(), frame_())) PlaceWidget(Element(), frame_());
  } else if (&property == &visible_) {
    if (!DAnimationStack::AddVisibility(As<DBaseView>(), visible_())) {
      if (!visible_() || Element()->parentWidget()) Element()->setVisible(visible_());
    }
  } else if (&property == &cursor_) {
    ApplyCursor();
  } else if (&property == &backgroundColor_) {
    ApplyBackground();
  } else if (&property == &allowDrop_) {
    Element()->setAcceptDrops(allowDrop_());
  } else if (&property == &tooltip_) {
    Element()->setToolTip(PlainToolTip(tooltip_()));
  }
}

// Needs a widget. The view's own cursor wins over the default one; when neither gives a cursor,
// the widget goes back to inheriting its parent's.
void DBaseView::ApplyCursor() {
  const std::string name = cursor_().empty() ? defaultCursor_() : cursor_();
  if (auto cursor = CursorForName(name)) {
    Element()->setCursor(*cursor);
  } else {
    Element()->unsetCursor();
  }
}

void DBaseView::ApplyBackground() {
  // Not applied until set; controls keep their own look.
  if (!backgroundColor_.Populated() || !ElementIsPanel()) return;
  // Edits a copy of the current palette, so the other colour roles stay as they were.
  QPalette palette = Element()->palette();
  palette.setColor(QPalette::Window, ConvertToQColor(backgroundColor_()));
  Element()->setPalette(palette);
  // A plain child widget does not paint its palette's window colour by itself; without this the
  // new colour would not show.
  Element()->setAutoFillBackground(true);
}

bool DBaseView::GetDropFiles(std::vector<std::string>& files) {
  if (!proxy_ || proxy_->DropFiles().empty()) return false;
  // Appends, so entries the caller already has in the list stay in front.
  files.insert(files.end(), proxy_->DropFiles().begin(), proxy_->DropFiles().end());
  return true;
}

void DBaseView::SetDropHandled(bool handled) {
  if (proxy_) proxy_->SetDropHandled(handled);
}

// Rounds position and size separately, halves away from zero, and treats a negative size as 0. An
// x of 0.4 with a width of 10.4 gives 0 and 10, so the right edge lies at 10 although 10.8 would
// round to 11.
QRect DBaseView::GeometryForFrame(const DRect& frame) {
  return QRect(static_cast<int>(std::lround(frame.origin.x)), static_cast<int>(std::lround(frame.origin.y)),
               static_cast<int>(std::lround(std::max(frame.size.width, 0.0))),
               static_cast<int>(std::lround(std::max(frame.size.height, 0.0))));
}

void DBaseView::PlaceWidget(QWidget* widget, const DRect& frame) {
  if (widget) widget->setGeometry(GeometryForFrame(frame));
}

std::optional<QCursor> DBaseView::CursorForName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name == "Arrow") return QCursor(Qt::ArrowCursor);
  // Controls ask for "Hand", the name clickable controls share.
  if (name == "PointingHand" || name == "Hand") return QCursor(Qt::PointingHandCursor);
  if (name == "None") return QCursor(Qt::BlankCursor);
  // An unknown name ends up without a cursor, like an empty one, but passes through DBreak first.
  DBreak();
  return std::nullopt;
}

Qt::Alignment DBaseView::TextAlignmentForJustification(const std::string& justification) {
  // Only the first letter counts, in either case: "Right" and "r" both align right. Empty or
  // unrecognised text aligns left.
  switch (justification.empty() ? '\0' : justification[0]) {
    case 'R':
    case 'r': return Qt::AlignRight;
    case 'C':
    case 'c': return Qt::AlignHCenter;
    case 'J':
    case 'j': return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

QColor DBaseView::ConvertToQColor(const DColor& color) {
  // Scales to 0..255, truncates and keeps the low eight bits, so values out of range wrap instead
  // of saturating: 0.5 gives 127, 1.0 gives 255, and 2.0 gives 510, which wraps to 254. NaN and
  // infinity give 0.
  auto byte = [](double component) {
    const double scaled = component * 255.0;
    if (!std::isfinite(scaled)) return 0;
    // Through 64 bits, so that a component far outside 0..1 still truncates to a defined value.
    return static_cast<int>(static_cast<int64_t>(std::clamp(scaled, -9.0e18, 9.0e18)) & 0xFF);
  };
  return QColor(byte(color.red), byte(color.green), byte(color.blue), byte(color.alpha));
}

// Searches depth first: each child is tested, then its whole subtree, before the next sibling. The
// parent itself is not tested, and a null parent finds nothing.
QWidget* DBaseView::FindVisualChildByName(QWidget* parent, const std::string& name) {
  if (!parent) return nullptr;
  const QString wanted = QString::fromStdString(name);
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (widget->objectName() == wanted) return widget;
    if (QWidget* found = FindVisualChildByName(widget, name)) return found;
  }
  return nullptr;
}

QWidget* DBaseView::FindVisualChildOfClass(QWidget* parent, const QMetaObject& type) {
  if (!parent) return nullptr;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    // Accepts subclasses of the type too, in the same depth-first order as the search by name.
    if (widget->metaObject()->inherits(&type)) return widget;
    if (QWidget* found = FindVisualChildOfClass(widget, type)) return found;
  }
  return nullptr;
}

}  // namespace Zell

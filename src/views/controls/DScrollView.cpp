#include "views/controls/DScrollView.h"

#include <QScrollArea>

#include <algorithm>

#include "views/controls/DScrollViewQtEventProxy.h"
#include "views/view/DView.h"

namespace Zell {

DScrollView::DScrollView() = default;

DScrollView::~DScrollView() = default;

void DScrollView::Init() {
  DScrollViewXp::Init();
  scroller_ = new QScrollArea;
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setWidgetResizable(false);
  canvas_ = new QWidget;
  scroller_->setWidget(canvas_);
  if (QWidget* document = DocumentView()->Element()) {
    document->setParent(canvas_);
    document->move(0, 0);
    document->setVisible(DocumentView()->visible_());
  }
  new DScrollViewQtEventProxy(As<DScrollView>(), scroller_);
  std::weak_ptr<DScrollView> weak = As<DScrollView>();
  DocumentView()->calculatedMinSize_.AddObserver(Sharable(), [weak] {
    if (auto self = weak.lock()) self->RecalculateSize();
  });
  SetElement(scroller_);
  RecalculateSize();
}

void DScrollView::DidChangeProperty(const DProperty& property) {
  DScrollViewXp::DidChangeProperty(property);
  if (!scroller_) return;
  if (&property == &horizontalScrollbar_ || &property == &verticalScrollbar_ || &property == &autohideScrollbars_) {
    ApplyScrollbars();
  }
}

void DScrollView::ApplyScrollbars() {
  const Qt::ScrollBarPolicy shown = autohideScrollbars_() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  scroller_->setHorizontalScrollBarPolicy(horizontalScrollbar_() ? shown : Qt::ScrollBarAlwaysOff);
  scroller_->setVerticalScrollBarPolicy(verticalScrollbar_() ? shown : Qt::ScrollBarAlwaysOff);
}

void DScrollView::RecalculateSize() {
  if (!scroller_) return;
  const DSize minimum = DocumentView()->calculatedMinSize_();
  const QSize viewport = scroller_->viewport()->size();
  const double width = std::max(minimum.width, static_cast<double>(viewport.width()));
  const double height = std::max(minimum.height, static_cast<double>(viewport.height()));
  DocumentView()->frame_ = DRect(0, 0, width, height);
  DocumentView()->LayoutIfNeeded();
  canvas_->resize(GeometryForFrame(DocumentView()->frame_()).size());
}

}  // namespace Zell

#include "views/controls/DSysText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "app/application/PlainText.h"
#include "views/controls/DStaticText.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysText::DSysText() { ShowPlainText(this); }

DSysText::~DSysText() = default;

void DSysText::SetElideMiddle(bool elide) {
  if (elideMiddle_ == elide) return;
  elideMiddle_ = elide;
  update();
}

QString DSysText::ShownText() const {
  if (!elideMiddle_ || wordWrap()) return text();
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void DSysText::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                        isEnabled(), shown, foregroundRole());
}

void DSysText::mousePressEvent(QMouseEvent* event) {
  {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->click_.NotifyObservers();
  }
  // Not taken: the press goes on to the widgets below.
  QLabel::mousePressEvent(event);
}

}  // namespace Zell

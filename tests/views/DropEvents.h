#pragma once
// Drops for the views' tests: drags the URLs onto a shown widget and drops them, through the
// widget's window as the platform does (Qt delivers drops only to the widget a drag entered).

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace tavrel::test {

// Whether the drop was taken.
inline bool DropUrls(QWidget* widget, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QWindow* window = widget->window()->windowHandle();
  const QPoint point = widget->mapTo(widget->window(), QPoint(2, 2));
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

}  // namespace tavrel::test

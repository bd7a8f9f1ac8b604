#include "views/controls/DSysListView.h"

#include <QHeaderView>
#include <QWheelEvent>

#include "views/controls/DTableRowModel.h"
#include "views/controls/DTableView.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysListView::DSysListView() {
  rows_ = new DTableRowModel(this);
  setModel(rows_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // A click chooses one row, Control-click adds or takes away one, Shift-click a run, Control+A all.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setHighlightSections(false);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->SelectionChanged();
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this] {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->DoubleClicked();
  });
}

DSysListView::~DSysListView() = default;

void DSysListView::wheelEvent(QWheelEvent* event) {
  auto owner = owner_.Lock();
  if (owner && !owner->verticalScrollbar_()) {
    // Not taken: Qt hands it on to the parent widgets, so that an enclosing scroll view scrolls.
    event->ignore();
    return;
  }
  QTableView::wheelEvent(event);
}

void DSysListView::updateGeometries() {
  QTableView::updateGeometries();
  if (sharingWidths_) return;
  sharingWidths_ = true;
  if (auto owner = owner_.Lock()) owner->RecalculateColumnWidths();
  sharingWidths_ = false;
}

}  // namespace Zell

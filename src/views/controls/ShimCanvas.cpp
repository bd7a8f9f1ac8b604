#include "views/controls/ShimCanvas.h"

#include <QResizeEvent>

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/controls/DTableColumn.h"
#include "views/controls/DTableView.h"

namespace Zell {

ShimCanvas::ShimCanvas(std::shared_ptr<DTableView> table, int columnIndex) : columnIndex_(columnIndex) {
  table_.SetTo(std::move(table));
}

ShimCanvas::~ShimCanvas() {
  Release();
  // The view deletes its widget, a child of this one, before Qt would.
  cellView_.reset();
}

void ShimCanvas::LoadCellView(int row) {
  auto table = table_.Lock();
  if (!table || cellView_) return;
  row_ = row;
  auto column = table->ColumnByIndex(columnIndex_);
  if (!column || column->cellTemplate_().empty()) return;
  auto cellTemplate = DXml::Create(column->cellTemplate_());
  auto view = cellTemplate ? DCast<DBaseView>(DObjectFactory::CreateObject(cellTemplate)) : nullptr;
  if (!view) return;
  view->CalculateMinMax();
  // Rows share one height: a taller cell raises it for every row.
  const double height = view->calculatedMinSize_().height;
  if (height > table->rowHeight_()) table->rowHeight_ = height;
  cellView_ = view;
  if (QWidget* widget = view->Element()) {
    widget->setParent(this);
    view->frame_ = DRect(0, 0, width(), this->height());
    DBaseView::PlaceWidget(widget, view->frame_());
    widget->setVisible(view->visible_());
  }
  table->AddCellView(view);
  table->SetCellBindingsByRowIndex(view, row);
}

void ShimCanvas::Release() {
  if (released_) return;
  released_ = true;
  if (!cellView_) return;
  if (auto table = table_.Lock()) {
    table->ReleaseCellView(cellView_);
  } else {
    DTableViewXp::UnbindCellView(cellView_);
  }
}

void ShimCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (cellView_) cellView_->frame_ = DRect(0, 0, event->size().width(), event->size().height());
}

}  // namespace Zell

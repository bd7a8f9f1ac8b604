#include "views/controls/DTableView.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "views/controls/DSysListView.h"
#include "views/controls/DTableColumn.h"
#include "views/controls/DTableRowModel.h"
#include "views/controls/ShimCanvas.h"

namespace Zell {

DTableView::DTableView() = default;

DTableView::~DTableView() {
  // The hosts go with the list; their views need no table by then.
  for (const auto& host : hosts_) {
    if (host) host->Release();
  }
}

void DTableView::Init() {
  list_ = new DSysListView;
  list_->SetOwner(As<DTableView>());
  rowHeight_ = kDefaultRowHeight;
  initialFrameShape_ = list_->frameShape();
  initialLineWidth_ = list_->lineWidth();
  list_->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(rowHeight_() + kRowPadding)));
  list_->horizontalHeader()->hide();
  DTableViewXp::Init();
  SetElement(list_);
  CalculateMinMax();
}

void DTableView::DidChangeProperty(const DProperty& property) {
  DTableViewXp::DidChangeProperty(property);
  if (!list_) return;
  if (&property == &rowHeight_) {
    list_->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(rowHeight_() + kRowPadding)));
    CalculateMinMax();
  } else if (&property == &verticalScrollbar_) {
    ApplyScrollbar(Qt::Vertical, verticalScrollbar_());
    CalculateMinMax();
  } else if (&property == &horizontalScrollbar_) {
    ApplyScrollbar(Qt::Horizontal, horizontalScrollbar_());
    CalculateMinMax();
  } else if (&property == &border_) {
    list_->setFrameShape(border_() ? initialFrameShape_ : QFrame::NoFrame);
    if (border_()) list_->setLineWidth(initialLineWidth_);
  } else if (&property == &hasHeaders_) {
    list_->horizontalHeader()->setVisible(hasHeaders_() && !Columns().empty());
  }
}

void DTableView::ApplyScrollbar(Qt::Orientation orientation, bool shown) {
  const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (orientation == Qt::Vertical) {
    list_->setVerticalScrollBarPolicy(policy);
  } else {
    list_->setHorizontalScrollBarPolicy(policy);
  }
}

bool DTableView::DoMinMaxCalculation() {
  if (!list_ || verticalScrollbar_()) return false;
  DSize minimum = calculatedMinSize_();
  minimum.height = (rowHeight_() + kRowPadding) * list_->Rows()->rowCount();
  if (hasHeaders_() && !Columns().empty()) minimum.height += kHeaderHeight;
  if (minimum == calculatedMinSize_()) return false;
  calculatedMinSize_ = minimum;
  return true;
}

void DTableView::ColumnAdded(std::shared_ptr<DTableColumn> column, DSize minimum, DSize) {
  const int index = list_->Rows()->columnCount();
  list_->Rows()->AddColumn(QString::fromStdString(column->title_()));
  QHeaderView* header = list_->horizontalHeader();
  if (hasHeaders_()) {
    header->setFixedHeight(static_cast<int>(kHeaderHeight));
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->show();
  } else {
    header->hide();
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  const double width = std::max({minimum.width, column->minWidth_(), kMinimumColumnWidth});
  column->index_ = index;
  header->resizeSection(index, static_cast<int>(std::ceil(width)));
}

void DTableView::SetColumnWidth(const std::shared_ptr<DTableColumn>& column, double width) {
  if (!column || column->index_() < 0 || column->index_() >= list_->Rows()->columnCount()) return;
  list_->horizontalHeader()->resizeSection(column->index_(), static_cast<int>(width));
}

double DTableView::WidthOfColumnArea() {
  double width = frame_().size.width;
  const QScrollBar* bar = list_ ? list_->verticalScrollBar() : nullptr;
  if (bar && bar->isVisibleTo(list_)) width -= bar->width();
  return width - kColumnAreaInset;
}

void DTableView::RowCountChanged() {
  if (!list_) return;
  DTableRowModel* rows = list_->Rows();
  auto content = Content();
  if (!content) {
    while (rows->rowCount() > 0) rows->RemoveLastRow();
    RefreshItems();
    list_->clearSelection();
    return;
  }
  // The counts of the controller follow after its observers have heard of the change.
  const int count = content->arrangedObjects.Count();
  if (count == rows->rowCount()) {
    RefreshItems();
    return;
  }
  while (rows->rowCount() < count) rows->AppendRow();
  while (rows->rowCount() > count) rows->RemoveLastRow();
  CalculateMinMax();
  RefreshItems();
  // Copied to the controller like any change of the list's selection.
  list_->clearSelection();
}

void DTableView::RefreshItems() {
  DTableRowModel* rows = list_->Rows();
  // Unregistered from the list before anything asks for a layout, which would show them again.
  for (int row = 0; row < rows->rowCount(); ++row) {
    for (int column = 0; column < rows->columnCount(); ++column)
      list_->setIndexWidget(rows->index(row, column), nullptr);
  }
  for (const auto& host : hosts_) {
    if (!host) continue;
    host->Release();
    host->hide();
    host->deleteLater();
  }
  hosts_.clear();
  auto self = As<DTableView>();
  for (int row = 0; row < rows->rowCount(); ++row) {
    for (int column = 0; column < rows->columnCount(); ++column) {
      auto* host = new ShimCanvas(self, column);
      list_->setIndexWidget(rows->index(row, column), host);
      host->LoadCellView(row);
      hosts_.push_back(host);
    }
  }
}

std::vector<ShimCanvas*> DTableView::CellHosts() const {
  std::vector<ShimCanvas*> hosts;
  for (const auto& host : hosts_) {
    if (host) hosts.push_back(host.data());
  }
  return hosts;
}

void DTableView::SelectonChanged() {
  auto content = Content();
  if (updatingSelection_ || !content || !list_) return;
  const auto arranged = content->arrangedObjects();
  const auto selected = content->SelectedObjectByIndex(0);
  const int index =
      selected ? static_cast<int>(std::find(arranged.begin(), arranged.end(), selected) - arranged.begin()) : -1;
  updatingSelection_ = true;
  if (index < 0 || index >= list_->Rows()->rowCount()) {
    // An empty controller selection, or one the rows do not show, leaves no row selected.
    list_->clearSelection();
  } else {
    list_->selectionModel()->select(list_->Rows()->index(index, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->selectionModel()->setCurrentIndex(list_->Rows()->index(index, 0), QItemSelectionModel::NoUpdate);
  }
  updatingSelection_ = false;
}

void DTableView::SelectionChanged() {
  auto content = Content();
  if (updatingSelection_ || !content || !list_) return;
  std::vector<std::shared_ptr<DObject>> chosen;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    if (auto object = content->ArrangedObjectByIndex(index.row())) chosen.push_back(std::move(object));
  }
  const auto current = content->selection();
  const bool differs =
      current.size() != chosen.size() || std::any_of(current.begin(), current.end(), [&chosen](const auto& object) {
        return std::find(chosen.begin(), chosen.end(), object) == chosen.end();
      });
  if (!differs) return;
  // The list shows the new selection already: the controller's echo must not move it.
  updatingSelection_ = true;
  content->ClearSelection();
  for (const auto& object : chosen) content->AddToSelection(object);
  updatingSelection_ = false;
}

}  // namespace Zell

#include "views/controls/DTableRowModel.h"

namespace Zell {

DTableRowModel::DTableRowModel(QObject* parent) : QAbstractTableModel(parent) {}

DTableRowModel::~DTableRowModel() = default;

int DTableRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DTableRowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant DTableRowModel::data(const QModelIndex&, int) const { return QVariant(); }

QVariant DTableRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size()) {
    return QVariant();
  }
  return titles_[section];
}

void DTableRowModel::AppendRow() {
  beginInsertRows(QModelIndex(), rows_, rows_);
  ++rows_;
  endInsertRows();
}

void DTableRowModel::RemoveLastRow() {
  if (rows_ == 0) return;
  beginRemoveRows(QModelIndex(), rows_ - 1, rows_ - 1);
  --rows_;
  endRemoveRows();
}

void DTableRowModel::AddColumn(const QString& title) {
  const int column = static_cast<int>(titles_.size());
  beginInsertColumns(QModelIndex(), column, column);
  titles_.push_back(title);
  endInsertColumns();
}

}  // namespace Zell

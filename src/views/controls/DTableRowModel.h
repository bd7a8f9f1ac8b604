#pragma once
// The rows and columns of a table view's list. A row holds no data: row r stands for the arranged
// object r of the table's controller, and its cells are the cell views the list hosts over it. The
// model only counts rows and columns and names the columns for the header. UI thread only.

#include <QAbstractTableModel>
#include <QStringList>

namespace Zell {

class DTableRowModel : public QAbstractTableModel {
 public:
  explicit DTableRowModel(QObject* parent);
  ~DTableRowModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void AppendRow();
  void RemoveLastRow();
  void AddColumn(const QString& title);

 private:
  int rows_ = 0;
  QStringList titles_;
};

}  // namespace Zell

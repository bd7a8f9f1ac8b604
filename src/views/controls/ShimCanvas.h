#pragma once
// The host of one cell of a table view: a transparent widget over the cell, holding the cell view
// made from its column's cell template. The host owns the view; releasing the host unbinds the view
// at once and the view goes with the widget, so cells of discarded rows neither linger nor listen.
// It refers to its table weakly. UI thread only.

#include <QWidget>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DBaseView;
class DTableView;

class ShimCanvas : public QWidget {
 public:
  ShimCanvas(std::shared_ptr<DTableView> table, int columnIndex);
  ~ShimCanvas() override;

  // Makes the cell view of the column for the row and binds it to the row's object; a column
  // without a template, or a template that makes no view, leaves the cell empty.
  void LoadCellView(int row);
  // Unbinds the cell view and takes it off the table's list; harmless twice.
  void Release();

  int ColumnIndex() const { return columnIndex_; }
  int Row() const { return row_; }
  const std::shared_ptr<DBaseView>& CellView() const { return cellView_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  DManagedWPtr<DTableView> table_;
  int columnIndex_ = -1;
  int row_ = -1;
  std::shared_ptr<DBaseView> cellView_;
  bool released_ = false;
};

}  // namespace Zell

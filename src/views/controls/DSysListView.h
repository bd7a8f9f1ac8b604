#pragma once
// The table view's widget: a Qt table of whole rows, chosen one or several at a time, without grid
// lines or row header, whose cells are hosted cell views. It reports selection changes and double
// clicks to its table, hands the wheel to the enclosing widget while the table has no vertical
// scroll bar, and has the columns shared out again whenever its geometry settles. It refers to its
// table weakly. UI thread only.

#include <QTableView>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DTableRowModel;
class DTableView;

class DSysListView : public QTableView {
 public:
  DSysListView();
  ~DSysListView() override;

  void SetOwner(std::shared_ptr<DTableView> owner) { owner_.SetTo(std::move(owner)); }
  DTableRowModel* Rows() const { return rows_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void updateGeometries() override;

 private:
  DManagedWPtr<DTableView> owner_;
  DTableRowModel* rows_ = nullptr;
  // Setting the widths settles the geometry again.
  bool sharingWidths_ = false;
};

}  // namespace Zell

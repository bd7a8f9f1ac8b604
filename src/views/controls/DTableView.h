#pragma once
// The table view ("TableView" in a view template): a Qt table with one row per arranged object of
// its controller and one column per "Column" element, each cell a hosted cell view bound to the
// row's object. Every row has the height "RowHeight" plus the list's row padding; without a
// vertical scroll bar the table asks its parent for room for all its rows. UI thread only.

#include <QFrame>
#include <QPointer>

#include <memory>
#include <vector>

#include "views/controls/DTableViewXp.h"

namespace Zell {

class DSysListView;
class ShimCanvas;

class DTableView : public DTableViewXp {
 public:
  // Added to "RowHeight" for every row: the room around a row's cells.
  static constexpr double kRowPadding = 5.0;
  // The height of the header row.
  static constexpr double kHeaderHeight = 20.0;

  DTableView();
  ~DTableView() override;

  // The list with its link back to this table, "RowHeight" 20, the list's own frame kept for
  // "Border", then the view's Init and the first sizes.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // With a vertical scroll bar nothing changes; without, the minimum height holds every row.
  bool DoMinMaxCalculation() override;

  void ColumnAdded(std::shared_ptr<DTableColumn> column, DSize minimum, DSize maximum) override;
  void RowCountChanged() override;
  void SelectonChanged() override;
  void SetColumnWidth(const std::shared_ptr<DTableColumn>& column, double width) override;
  // The frame's width less the room of a shown vertical scroll bar and the list's inset.
  double WidthOfColumnArea() override;

  // The list's selection to the controller's: called by the list at every change of it.
  void SelectionChanged();

  DSysListView* Widget() const { return list_; }
  // The hosts of the cells shown now, row by row.
  std::vector<ShimCanvas*> CellHosts() const;

 private:
  // Every cell made anew for the current objects; the old hosts are released and deleted later,
  // as Qt may still be inside one of their handlers.
  void RefreshItems();
  void ApplyScrollbar(Qt::Orientation orientation, bool shown);

  // Owned by the view's element slot.
  DSysListView* list_ = nullptr;
  QFrame::Shape initialFrameShape_ = QFrame::NoFrame;
  int initialLineWidth_ = 0;
  // Set while the table itself moves a selection, so that the echo comes back to nobody.
  bool updatingSelection_ = false;
  std::vector<QPointer<ShimCanvas>> hosts_;
};

}  // namespace Zell

#pragma once
// The portable half of the table view: the rows are the arranged objects of the data controller in
// "Content", and the table's selection follows the controller's "Selection" and back. It reads its
// "Column" elements, shares its width among the columns, and re-roots the "^" bindings of every
// cell view to the object of the cell's row. Cell views belong to the hosts that show them; the
// table only lists them (weakly) to attach them to its window. DTableView adds the widget and the
// rows. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/util/DDataController.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DTableColumn;

class DTableViewXp : public DBaseView {
 public:
  static constexpr const char* kContent = "Content";
  static constexpr const char* kHasHeaders = "HasHeaders";
  static constexpr const char* kRowHeight = "RowHeight";
  static constexpr const char* kDoubleClickCommand = "DoubleClickCommand";
  static constexpr const char* kBorder = "Border";
  static constexpr const char* kVerticalScrollbar = "VerticalScrollbar";
  static constexpr const char* kHorizontalScrollbar = "HorizontalScrollbar";
  static constexpr const char* kVerticalGridLines = "VerticalGridLines";
  static constexpr const char* kColumnTag = "Column";
  // Every row is at least this high, and is this high until a cell or "RowHeight" says otherwise.
  static constexpr double kDefaultRowHeight = 20.0;
  // The narrowest a column is made when it is added.
  static constexpr double kMinimumColumnWidth = 20.0;
  // What the list's own frame and row padding keep of the table's width.
  static constexpr double kColumnAreaInset = 12.0;

  DTableViewXp();
  ~DTableViewXp() override;

  static const char* StaticType() { return "TableView"; }
  std::string Type() const override { return StaticType(); }

  // "ArrangedObjects" of the controller changes the rows, its "Selection" the selected row.
  void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                          const std::string& key) override;
  // The view's reading, then one column per "Column" element whose first child element makes a view.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void WillChangeProperty(const DProperty& property) override;
  void DidChangeProperty(const DProperty& property) override;
  // The view's attachment, then every live cell view's, each laid out.
  void AttachToWindow(std::shared_ptr<DWindowXp> window) override;

  // A new column with its template's calculated sizes; the table gives it its "_index".
  virtual void ColumnAdded(std::shared_ptr<DTableColumn> column, DSize minimum, DSize maximum) = 0;
  // The rows follow the controller's arranged objects (all of them rebuilt).
  virtual void RowCountChanged() = 0;
  // The controller's selection to the table's selected row.
  virtual void SelectonChanged() = 0;
  virtual void SetColumnWidth(const std::shared_ptr<DTableColumn>& column, double width) = 0;
  // The width the columns share: the whole frame here.
  virtual double WidthOfColumnArea();

  std::shared_ptr<DDataController> Content() const { return content_(); }
  const std::vector<std::shared_ptr<DTableColumn>>& Columns() const { return columns_; }
  std::shared_ptr<DTableColumn> ColumnByIndex(int index) const;
  // The cell views shown now, in the order they were made.
  std::vector<std::shared_ptr<DBaseView>> CellViews() const;

  // Links the cell to the table (a back reference only: it is no child of the table), lists it,
  // attaches it to the table's window when there is one and arms its layout.
  void AddCellView(const std::shared_ptr<DBaseView>& cell);
  // Unbinds the cell's subtree and takes it off the list; its host releases the view itself.
  void ReleaseCellView(const std::shared_ptr<DBaseView>& cell);
  // Every bound property of the subtree stops listening to its source and forgets it.
  static void UnbindCellView(const std::shared_ptr<DBaseView>& cell);
  // The "^" bindings of the cell's subtree re-rooted to the row's arranged object (none out of range).
  void SetCellBindingsByRowIndex(const std::shared_ptr<DBaseView>& cell, int row);
  // Shares WidthOfColumnArea among the columns by their limits and weights. Nothing with headers:
  // the user sizes those columns.
  void RecalculateColumnWidths();
  // Performs "DoubleClickCommand", when there is one, with the table as sender.
  void DoubleClicked();

  // A data controller, held weakly.
  DPropertyObjectT_Weak<DDataController> content_{this, kContent};
  DPropertyT<bool> hasHeaders_{this, kHasHeaders};
  DPropertyT<double> rowHeight_{this, kRowHeight};
  DPropertyT<std::string> doubleClickCommand_{this, kDoubleClickCommand};
  DPropertyT<bool> border_{this, kBorder};
  DPropertyT<bool> verticalScrollbar_{this, kVerticalScrollbar, true};
  DPropertyT<bool> horizontalScrollbar_{this, kHorizontalScrollbar, true};
  // For templates; the table draws no grid lines.
  DPropertyT<bool> verticalGridLines_{this, kVerticalGridLines};

 private:
  std::vector<std::shared_ptr<DTableColumn>> columns_;
  std::vector<std::weak_ptr<DBaseView>> cellViews_;
  // The selected row carried over a change of "Content"; -1 for none.
  int carriedSelection_ = -1;
};

}  // namespace Zell

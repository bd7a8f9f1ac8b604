#include "views/controls/DTableViewXp.h"

#include <algorithm>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/properties/DProperty.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/controls/DTableColumn.h"
#include "views/layout/DLayout.h"

namespace Zell {
namespace {

// The first child element of the element, or null.
std::shared_ptr<DXml> FirstChildElement(const DXml& element) {
  for (auto* node = element.GetNode()->first_node(); node; node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) return element.Wrap(node);
  }
  return nullptr;
}

int PositionOf(const std::vector<std::shared_ptr<DObject>>& objects, const std::shared_ptr<DObject>& object) {
  const auto found = std::find(objects.begin(), objects.end(), object);
  return static_cast<int>(found - objects.begin());
}

}  // namespace

DTableViewXp::DTableViewXp() = default;

DTableViewXp::~DTableViewXp() = default;

void DTableViewXp::ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                                      const std::string& key) {
  DBaseView::ChangeNotification(sender, observed, key);
  auto content = Content();
  if (!content || observed != content) return;
  if (key == kArrangedObjectsKey) {
    RowCountChanged();
  } else if (key == kSelectionKey) {
    SelectonChanged();
  }
}

bool DTableViewXp::Deserialize(std::shared_ptr<DXml> element) {
  if (!DBaseView::Deserialize(element)) return false;
  for (auto* node = element->GetNode()->first_node(); node; node = node->next_sibling()) {
    if (node->type() != rapidxml::node_element) continue;
    auto columnElement = element->Wrap(node);
    if (columnElement->Tag() != kColumnTag) continue;
    auto column = DCreate<DTableColumn>();
    column->Deserialize(columnElement);
    auto cellElement = FirstChildElement(*columnElement);
    if (!cellElement) continue;
    // The cell template is the element wrapped in a plain view, so that every cell is one view.
    column->cellTemplate_ = "<View>" + cellElement->Print() + "</View>";
    auto cellTemplate = DXml::Create(column->cellTemplate_());
    auto view = cellTemplate ? DCast<DBaseView>(DObjectFactory::CreateObject(cellTemplate)) : nullptr;
    // The wrapper alone is no cell: the column's own element must make a view.
    if (!view || view->ChildViews().empty()) continue;
    view->CalculateMinMax();
    columns_.push_back(column);
    ColumnAdded(column, view->calculatedMinSize_(), view->calculatedMaxSize_());
  }
  return true;
}

void DTableViewXp::WillChangeProperty(const DProperty& property) {
  DBaseView::WillChangeProperty(property);
  if (&property != &content_) return;
  auto old = Content();
  if (!old) return;
  carriedSelection_ = -1;
  if (auto selected = old->SelectedObjectByIndex(0)) carriedSelection_ = PositionOf(old->arrangedObjects(), selected);
  old->RemoveObserver(Sharable(), kArrangedObjectsKey);
  old->RemoveObserver(Sharable(), kSelectionKey);
  RowCountChanged();
}

void DTableViewXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &content_) {
    auto content = Content();
    if (content) {
      content->AddChangeNotificationObserver(Sharable(), kArrangedObjectsKey);
      content->AddChangeNotificationObserver(Sharable(), kSelectionKey);
    }
    RowCountChanged();
    if (!content) return;
    if (carriedSelection_ < 0) {
      SelectonChanged();
    } else if (auto carried = content->ArrangedObjectByIndex(carriedSelection_)) {
      content->selection.Set({carried});
      SelectonChanged();
    }
  } else if (&property == &frame_) {
    // The columns share the new width.
    RecalculateColumnWidths();
  }
}

void DTableViewXp::AttachToWindow(std::shared_ptr<DWindowXp> window) {
  DBaseView::AttachToWindow(window);
  for (const auto& cell : CellViews()) {
    // Cells made while this table was being attached have their window already; attaching again
    // would bind them twice.
    if (cell->Window() != window) cell->AttachToWindow(window);
    cell->LayoutIfNeeded();
  }
}

double DTableViewXp::WidthOfColumnArea() { return frame_().size.width; }

std::shared_ptr<DTableColumn> DTableViewXp::ColumnByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(columns_.size())) return nullptr;
  return columns_[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<DBaseView>> DTableViewXp::CellViews() const {
  std::vector<std::shared_ptr<DBaseView>> cells;
  for (const auto& weak : cellViews_) {
    if (auto cell = weak.lock()) cells.push_back(std::move(cell));
  }
  return cells;
}

void DTableViewXp::AddCellView(const std::shared_ptr<DBaseView>& cell) {
  if (!cell) return;
  // Adding and removing leaves the parent link in place: the cell finds its table, but the
  // table's layout never sees the cell.
  DObject::AddChild(cell, -1);
  DObject::RemoveChild(cell);
  std::erase_if(cellViews_, [](const std::weak_ptr<DBaseView>& weak) { return weak.expired(); });
  cellViews_.push_back(cell);
  if (auto window = Window(); window && cell->Window() != window) cell->AttachToWindow(window);
  cell->SetNeedsLayout();
}

void DTableViewXp::ReleaseCellView(const std::shared_ptr<DBaseView>& cell) {
  if (!cell) return;
  UnbindCellView(cell);
  std::erase_if(cellViews_, [&cell](const std::weak_ptr<DBaseView>& weak) {
    auto listed = weak.lock();
    return !listed || listed == cell;
  });
}

void DTableViewXp::UnbindCellView(const std::shared_ptr<DBaseView>& cell) {
  if (!cell) return;
  for (const auto& [key, property] : cell->Properties()) {
    if (!property || !property->BindingSource()) continue;
    cell->UnbindProperty(*property);
    property->SetBindingSource(nullptr);
  }
  for (const auto& child : cell->ChildViews()) UnbindCellView(child);
}

void DTableViewXp::SetCellBindingsByRowIndex(const std::shared_ptr<DBaseView>& cell, int row) {
  auto content = Content();
  if (!cell || !content) return;
  cell->SetBindingRoot(content->ArrangedObjectByIndex(row));
}

void DTableViewXp::RecalculateColumnWidths() {
  if (hasHeaders_() || columns_.empty()) return;
  const double area = WidthOfColumnArea();
  DLayout::Items records;
  double remaining = area;
  for (const auto& column : columns_) {
    DLayout::Item record;
    record.object = column;
    record.min = column->MinimumWidth();
    record.max = column->MaximumWidth();
    record.weight = column->ShareWeight();
    record.size = record.min;
    if (record.min == record.max || record.weight < 1) {
      record.fixed = true;
      record.weight = 0;
      remaining -= record.size;
    }
    records.push_back(std::move(record));
  }
  DLayout::PinItemsAtLimits(records, remaining);
  double free = area;
  DLayout::DistributeByWeight(records, free);
  for (size_t i = 0; i < records.size(); ++i) SetColumnWidth(columns_[i], records[i].size);
}

void DTableViewXp::DoubleClicked() {
  if (doubleClickCommand_().empty()) return;
  if (auto application = DAppIfCreated()) application->PerformCommand(As<DObject>(), doubleClickCommand_());
}

}  // namespace Zell

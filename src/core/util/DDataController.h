#pragma once
// The model behind lists and tables: the objects shown ("ArrangedObjects"), the objects chosen
// ("Selection") and two read-only counts that follow them. Every change writes a complete new
// vector, so observers always see one whole value. User-interface thread only.

#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"

namespace Zell {

extern const std::string kArrangedObjectsKey;  // "ArrangedObjects"
extern const std::string kSelectionKey;        // "Selection"

class DDataController : public DObject {
 public:
  DDataController() = default;

  // A null object is refused.
  void Add(std::shared_ptr<DObject> object);
  // Appends unless the object is already selected; a null object is refused.
  void AddToSelection(std::shared_ptr<DObject> object);
  void ClearSelection();
  // Removes every occurrence from the arranged objects, then from the selection.
  void Remove(std::shared_ptr<DObject> object);
  void RemoveSelectedObjects();
  std::shared_ptr<DObject> ArrangedObjectByIndex(int index) const;
  std::shared_ptr<DObject> SelectedObjectByIndex(int index) const;

  void DidChangeProperty(const DProperty& property) override;

  DPropertyVectorT<DObject> selection{this, kSelectionKey};
  DPropertyVectorT<DObject> arrangedObjects{this, kArrangedObjectsKey};
  DPropertyT<int> arrangedObjectsCount{this, DProperty::kReadOnly, "ArrangedObjectsCount", 0};
  DPropertyT<int> selectionCount{this, DProperty::kReadOnly, "SelectionCount", 0};

 private:
  void UpdateCount(DPropertyT<int>& count, int value);
};

}  // namespace Zell

/*
 * Edits both lists by copying the vector, changing the copy and handing it to the property's
 * guarded Set. The resulting change notice arrives in DidChangeProperty, which brings the matching
 * count up to date, so the editing methods never touch the counts themselves.
 */
#include "core/util/DDataController.h"

#include <algorithm>

namespace Zell {

const std::string kArrangedObjectsKey = "ArrangedObjects";
const std::string kSelectionKey = "Selection";

namespace {

std::shared_ptr<DObject> ElementAt(const std::vector<std::shared_ptr<DObject>>& objects, int index) {
  // The lower bound is tested first, so the conversion to size_t never sees a negative index.
  if (index < 0 || index >= static_cast<int>(objects.size())) return nullptr;
  return objects[static_cast<size_t>(index)];
}

}  // namespace

void DDataController::Add(std::shared_ptr<DObject> object) {
  if (!object) return;
  auto objects = arrangedObjects();
  objects.push_back(std::move(object));
  arrangedObjects.Set(std::move(objects));
}

void DDataController::AddToSelection(std::shared_ptr<DObject> object) {
  if (!object) return;
  auto objects = selection();
  // Compares pointers, so a different object with equal content can still be added.
  if (std::find(objects.begin(), objects.end(), object) != objects.end()) return;
  objects.push_back(std::move(object));
  selection.Set(std::move(objects));
}

void DDataController::ClearSelection() { selection.Set(DPropertyVectorT<DObject>::Vector()); }

void DDataController::Remove(std::shared_ptr<DObject> object) {
  // An observer of the first write may drop the last other owner of this controller.
  const auto keepAlive = weak_from_this().lock();
  auto arranged = arrangedObjects();
  auto selected = selection();
  DRemoveObject(arranged, object);
  DRemoveObject(selected, object);
  arrangedObjects.Set(std::move(arranged));
  selection.Set(std::move(selected));
}

void DDataController::RemoveSelectedObjects() {
  const auto keepAlive = weak_from_this().lock();
  // selection() returns a copy that lives as long as the loop, so Remove can replace the stored
  // selection without disturbing the iteration.
  for (const auto& object : selection()) Remove(object);
  // Also drops whatever an observer selected during the loop.
  ClearSelection();
}

std::shared_ptr<DObject> DDataController::ArrangedObjectByIndex(int index) const {
  return ElementAt(arrangedObjects(), index);
}

std::shared_ptr<DObject> DDataController::SelectedObjectByIndex(int index) const {
  return ElementAt(selection(), index);
}

void DDataController::DidChangeProperty(const DProperty& property) {
  DObject::DidChangeProperty(property);
  // The property is recognised by its address, not by its key.
  if (&property == &selection) UpdateCount(selectionCount, selection.Count());
  if (&property == &arrangedObjects) UpdateCount(arrangedObjectsCount, arrangedObjects.Count());
}

void DDataController::UpdateCount(DPropertyT<int>& count, int value) {
  // The permit is withdrawn right after the write, also when an equal value left it unused.
  ScopedWritePermit permit(*this, &count);
  count.Set(value);
}

}  // namespace Zell

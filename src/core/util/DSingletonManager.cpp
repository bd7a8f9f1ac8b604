#include "core/util/DSingletonManager.h"

#include <vector>

#include "core/object/DSharable.h"

namespace Zell {
namespace {

std::vector<std::shared_ptr<DSharable>>& Singletons() {
  static std::vector<std::shared_ptr<DSharable>> list;
  return list;
}

}  // namespace

void DSingletonManager::Register(std::shared_ptr<DSharable> object) { Singletons().push_back(std::move(object)); }

void DSingletonManager::ReleaseAll() {
  auto& list = Singletons();
  // The size is read each turn and each reference is moved out before it is dropped: a destructor
  // may register another object, which can reallocate the list.
  for (size_t index = 0; index < list.size(); ++index) {
    std::shared_ptr<DSharable> object = std::move(list[index]);
    object.reset();
  }
  list.clear();
}

size_t DSingletonManager::Count() { return Singletons().size(); }

}  // namespace Zell

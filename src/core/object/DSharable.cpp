#include "core/object/DSharable.h"

#include "core/object/DAssert.h"

namespace Zell {

void DSharable::ChangeNotification(std::shared_ptr<DSharable>, std::shared_ptr<DSharable>, const std::string&) {}

int DSharable::CheckForCircularReferences(std::vector<DSharable*>&, std::vector<DSharable*>&) { return 0; }

std::shared_ptr<DSharable> DSharable::Sharable() {
  // weak_from_this never throws; an expired or never-set self reference gives an empty pointer.
  auto self = weak_from_this().lock();
  if (!self) DBreak();
  return self;
}

std::shared_ptr<const DSharable> DSharable::Sharable() const {
  auto self = weak_from_this().lock();
  if (!self) DBreak();
  return self;
}

}  // namespace Zell

#include "views/drawings/DDrawingFactory.h"

#include "core/util/DSingleton.h"

namespace Zell {

DDrawingFactory::DDrawingFactory() = default;
DDrawingFactory::~DDrawingFactory() = default;

void DDrawingFactory::Register(const std::string& name, Creator creator) { creators_[name] = std::move(creator); }

std::shared_ptr<DDrawing> DDrawingFactory::Create(const std::string& name) {
  // A lookup only: unknown names leave nothing behind.
  auto found = creators_.find(name);
  if (found == creators_.end() || !found->second) return nullptr;
  return found->second();
}

std::shared_ptr<DDrawingFactory> DDrawings() {
  static DSingleton<DDrawingFactory> holder;
  return holder.Instance();
}

}  // namespace Zell

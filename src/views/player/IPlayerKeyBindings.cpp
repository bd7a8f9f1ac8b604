#include "views/player/IPlayerKeyBindings.h"

namespace Tavrel {

namespace {

std::weak_ptr<IPlayerKeyBindings>& RegisteredBindings() {
  static std::weak_ptr<IPlayerKeyBindings> instance;
  return instance;
}

}  // namespace

std::shared_ptr<IPlayerKeyBindings> IPlayerKeyBindings::Instance() { return RegisteredBindings().lock(); }

void IPlayerKeyBindings::SetInstance(std::weak_ptr<IPlayerKeyBindings> instance) { RegisteredBindings() = std::move(instance); }

}  // namespace Tavrel

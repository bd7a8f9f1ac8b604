#include "views/player/IPlayerKeyBindings.h"

namespace Tavrel {

namespace {

std::weak_ptr<IPlayerKeyBindings>& Registered() {
  static std::weak_ptr<IPlayerKeyBindings> instance;
  return instance;
}

}  // namespace

std::shared_ptr<IPlayerKeyBindings> IPlayerKeyBindings::Instance() { return Registered().lock(); }

void IPlayerKeyBindings::SetInstance(std::weak_ptr<IPlayerKeyBindings> instance) { Registered() = std::move(instance); }

}  // namespace Tavrel

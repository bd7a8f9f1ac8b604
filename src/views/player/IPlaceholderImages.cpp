#include "views/player/IPlaceholderImages.h"

namespace Tavrel {

namespace {

std::weak_ptr<IPlaceholderImages>& Registered() {
  static std::weak_ptr<IPlaceholderImages> instance;
  return instance;
}

}  // namespace

std::shared_ptr<IPlaceholderImages> IPlaceholderImages::Instance() { return Registered().lock(); }

void IPlaceholderImages::SetInstance(std::weak_ptr<IPlaceholderImages> instance) { Registered() = std::move(instance); }

}  // namespace Tavrel

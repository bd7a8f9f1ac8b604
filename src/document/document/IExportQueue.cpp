#include "document/document/IExportQueue.h"

namespace Tavrel {

namespace {

std::weak_ptr<IExportQueue>& Registered() {
  static std::weak_ptr<IExportQueue> instance;
  return instance;
}

}  // namespace

std::shared_ptr<IExportQueue> IExportQueue::Instance() { return Registered().lock(); }

void IExportQueue::SetInstance(std::weak_ptr<IExportQueue> instance) { Registered() = std::move(instance); }

}  // namespace Tavrel

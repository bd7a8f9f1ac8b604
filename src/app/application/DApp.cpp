#include "app/application/DApp.h"

#include <atomic>
#include <mutex>

#include "app/application/DApplication.h"
#include "core/util/DSingletonManager.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

std::mutex gMutex;
std::shared_ptr<DApplication> gApplication;  // written once, before gCreated is set
std::atomic<bool> gCreated{false};

}  // namespace

std::shared_ptr<DApplication> DApp() {
  auto& mutex = gMutex;
  auto& application = gApplication;
  auto& created = gCreated;
  if (created.load(std::memory_order_acquire)) return application;

  std::shared_ptr<DApplication> created_now;
  {
    std::lock_guard lock(mutex);
    if (created.load(std::memory_order_relaxed)) return application;
    application = std::make_shared<DApplication>();
    DSingletonManager::Register(application);
    created.store(true, std::memory_order_release);
    created_now = application;
  }
  // Outside the lock: the hook and the controller call DApp() again from inside Init and get this
  // same object, and other threads are never held up by start-up.
  created_now->Init();
  return created_now;
}

std::shared_ptr<DApplication> DAppIfCreated() {
  return gCreated.load(std::memory_order_acquire) ? gApplication : nullptr;
}

std::shared_ptr<DAppResources> DAppRes() { return DApp()->Resources(); }

void DPerformOnMainThread(std::function<void()> function) {
  if (!function) return;
  const std::shared_ptr<DApplication> application = DAppIfCreated();
  if (!application) {
    Log("DPerformOnMainThread: no application, the function is dropped");
    return;
  }
  application->PerformOnMainThread(std::move(function));
}

}  // namespace Zell

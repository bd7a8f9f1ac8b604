#include "app/application/DApp.h"

#include <atomic>
#include <mutex>

#include "app/application/DApplication.h"
#include "core/util/DSingletonManager.h"

namespace Zell {

std::shared_ptr<DApplication> DApp() {
  static std::mutex mutex;
  static std::shared_ptr<DApplication> application;  // written once, before `created` is set
  static std::atomic<bool> created{false};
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

std::shared_ptr<DAppResources> DAppRes() { return DApp()->Resources(); }

}  // namespace Zell

/*
 * Makes the codec inventory on the first request and afterwards finds it through a weak reference,
 * which does not prolong its life.
 */
#include "media/asset/MoxInventoryHolder.h"

#include <mutex>

#include "core/util/DSingletonManager.h"

using namespace Quillmarsh::Mox;

MoxInventoryHolder::MoxInventoryHolder() {
  auto made = MoxPtr<CCodecInventory>::Create();
  AddTavrelComponentDependancies(made.get());
  inventory_.Acquire(made.get());
}

MoxInventoryHolder::~MoxInventoryHolder() = default;

std::shared_ptr<MoxInventoryHolder> MoxInventoryHolder::Instance() {
  // One lock makes the first making happen exactly once when two threads ask at the same time.
  static std::mutex mutex;
  static std::weak_ptr<MoxInventoryHolder> instance;
  static bool made = false;
  std::lock_guard lock(mutex);
  // The flag decides, not the weak pointer: after the release no second inventory is made. Init
  // runs under the lock, so it must not call Instance.
  if (!made) {
    made = true;
    auto holder = std::make_shared<MoxInventoryHolder>();
    instance = holder;
    Zell::DSingletonManager::Register(holder);
    holder->Init();
    return holder;
  }
  return instance.lock();
}

CCodecInventory* MoxInventoryHolder::CodecInventory() {
  auto holder = Instance();
  return holder ? holder->Inventory() : nullptr;
}

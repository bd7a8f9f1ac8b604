#include "animation/hub/SharedHandleRegistry.h"

#include <mutex>
#include <unordered_map>

namespace Quillmarsh::DXTools {

namespace {

struct Registry {
  std::mutex mutex;
  uint64_t lastHandle = 0;                                             // guarded by mutex
  std::unordered_map<uint64_t, std::weak_ptr<TextureMemory>> entries;  // guarded by mutex
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: textures may outlive static teardown
  return *registry;
}

}  // namespace

uint64_t SharedHandleRegistry::Register(const std::shared_ptr<TextureMemory>& memory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Dropping the dead entries here keeps the table as large as the live shared textures.
  std::erase_if(registry.entries, [](const auto& entry) { return entry.second.expired(); });
  const uint64_t handle = ++registry.lastHandle;
  registry.entries.emplace(handle, memory);
  return handle;
}

std::shared_ptr<TextureMemory> SharedHandleRegistry::Find(uint64_t handle) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.entries.find(handle);
  return found == registry.entries.end() ? nullptr : found->second.lock();
}

}  // namespace Quillmarsh::DXTools

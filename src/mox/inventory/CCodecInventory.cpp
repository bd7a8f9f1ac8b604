/*
 * Runs the component check once per process and copies its result into each inventory handed in.
 * The shared list is complete before any copy starts, and an inventory answers from its own copy
 * once checked_ is set.
 */
#include "mox/inventory/CCodecInventory.h"

#include <algorithm>
#include <mutex>

#include "mox/base/MoxLog.h"
#include "mox/inventory/ComponentCheck.h"

namespace Quillmarsh::Mox {

namespace {

std::once_flag gOnce;
std::vector<std::string> gMissing;  // written once inside gOnce
std::atomic<int> gChecks{0};

void Check() {
  InstallFFmpegLogHook();
  gMissing = Av::FindMissingComponents(Av::RequiredComponents());
  for (const std::string& m : gMissing) MoxLog("missing FFmpeg component %s", m.c_str());
  gChecks.fetch_add(1);
}

}  // namespace

std::vector<std::string> CCodecInventory::GetMissingComponents() const {
  // An empty list can also mean the check has not run; IsChecked tells the two apart.
  return IsChecked() ? missing_ : std::vector<std::string>();
}

bool CCodecInventory::IsMissing(const char* component) const noexcept {
  if (!component || !IsChecked()) return false;
  return std::find(missing_.begin(), missing_.end(), component) != missing_.end();
}

int CCodecInventory::GetCheckCount() noexcept { return gChecks.load(); }

Status AddTavrelComponentDependancies(CCodecInventory* inventory) noexcept {
  if (!inventory) return kErrInvalidArg;
  try {
    // If Check throws, the flag stays unset and the next call tries again.
    std::call_once(gOnce, Check);
    if (!inventory->checked_.load(std::memory_order_acquire)) {
      static std::mutex fill;
      std::lock_guard lock(fill);
      // Looks again under the lock, since another thread may have filled this inventory while this
      // one waited.
      if (!inventory->checked_.load(std::memory_order_relaxed)) {
        inventory->missing_ = gMissing;
        inventory->checked_.store(true, std::memory_order_release);
      }
    }
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

}  // namespace Quillmarsh::Mox

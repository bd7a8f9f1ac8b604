#include "mox/base/CObject.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace Quillmarsh::Mox {

// Owner and depth under a plain mutex, so that Wait can leave a recursively entered monitor
// completely and come back at the same depth.
struct CObject::Monitor {
  std::mutex mutex;
  std::condition_variable entry;      // signalled when the monitor becomes free
  std::condition_variable condition;  // Notify / NotifyAll
  std::thread::id owner;              // guarded by mutex
  int32_t depth = 0;                  // guarded by mutex
};

void* CObject::operator new(std::size_t size) noexcept {
  return ::operator new(size, std::align_val_t(kAlignment), std::nothrow);
}

void CObject::operator delete(void* p) noexcept { ::operator delete(p, std::align_val_t(kAlignment)); }

CObject::CObject(uint32_t type) noexcept : type_(type) {}

CObject::~CObject() { delete monitor_.load(std::memory_order_acquire); }

int32_t CObject::Acquire() const noexcept { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t CObject::Release() const noexcept {
  // Acquire and release on the count itself, not a release and a separate acquire fence: the
  // thread sanitizer does not model fences, and saw the last release on one thread racing with an
  // earlier one on another (a frame the thumbnail worker let go before the UI thread deleted it).
  const int32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

int32_t CObject::GetReferenceCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

bool CObject::IsType(uint32_t type) const noexcept { return type == type_ || type == kType; }

CObject::Monitor* CObject::GetMonitor() const noexcept {
  Monitor* m = monitor_.load(std::memory_order_acquire);
  if (m) return m;
  Monitor* made = new (std::nothrow) Monitor;
  if (!made) return nullptr;
  if (monitor_.compare_exchange_strong(m, made, std::memory_order_acq_rel, std::memory_order_acquire)) return made;
  delete made;  // another thread won; m holds its monitor
  return m;
}

Status CObject::Enter() const noexcept {
  Monitor* m = GetMonitor();
  if (!m) return kErrOutOfMemory;
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(m->mutex);
  if (m->depth > 0 && m->owner == self) {
    ++m->depth;
    return kOK;
  }
  m->entry.wait(lock, [m] { return m->depth == 0; });
  m->owner = self;
  m->depth = 1;
  return kOK;
}

Status CObject::Exit() const noexcept {
  Monitor* m = monitor_.load(std::memory_order_acquire);
  if (!m) return kErrWrongState;
  std::unique_lock lock(m->mutex);
  if (m->depth == 0 || m->owner != std::this_thread::get_id()) return kErrWrongState;
  if (--m->depth == 0) {
    m->owner = std::thread::id();
    lock.unlock();
    m->entry.notify_one();
  }
  return kOK;
}

Status CObject::Wait(int64_t timeoutMs) const noexcept {
  Monitor* m = monitor_.load(std::memory_order_acquire);
  if (!m) return kErrWrongState;
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(m->mutex);
  if (m->depth == 0 || m->owner != self) return kErrWrongState;
  const int32_t depth = m->depth;
  m->depth = 0;
  m->owner = std::thread::id();
  m->entry.notify_one();
  Status status = kOK;
  if (timeoutMs < 0) {
    m->condition.wait(lock);
  } else if (m->condition.wait_for(lock, std::chrono::milliseconds(timeoutMs)) == std::cv_status::timeout) {
    status = kErrTimedOut;
  }
  m->entry.wait(lock, [m] { return m->depth == 0; });
  m->owner = self;
  m->depth = depth;
  return status;
}

Status CObject::Notify() const noexcept {
  Monitor* m = monitor_.load(std::memory_order_acquire);
  if (!m) return kErrWrongState;
  std::lock_guard lock(m->mutex);
  if (m->depth == 0 || m->owner != std::this_thread::get_id()) return kErrWrongState;
  m->condition.notify_one();
  return kOK;
}

Status CObject::NotifyAll() const noexcept {
  Monitor* m = monitor_.load(std::memory_order_acquire);
  if (!m) return kErrWrongState;
  std::lock_guard lock(m->mutex);
  if (m->depth == 0 || m->owner != std::this_thread::get_id()) return kErrWrongState;
  m->condition.notify_all();
  return kOK;
}

}  // namespace Quillmarsh::Mox

/*
 * Keeps a ring of shared surfaces moving between one producer and one consumer through a circular
 * array of entries. A root queue makes the surfaces and starts with all of them queued and ready,
 * so the first dequeues need no enqueue; a clone uses the same records but starts empty. Producer
 * and consumer attach under the exclusive lock and hold references on the queue, while the queue
 * keeps plain pointers to them. Append fills the tail, SignalReady counts an entry as ready, and
 * WaitReady takes from that count before the consumer moves the head.
 */
#include "animation/queue/CSurfaceQueue.h"

#include <chrono>
#include <cstring>
#include <new>

#include "animation/queue/CSurfaceConsumer.h"
#include "animation/queue/CSurfaceProducer.h"

namespace {
constexpr uint32_t kInfinite = 0xFFFFFFFF;
}

HRESULT CreateSurfaceQueue(const SURFACE_QUEUE_DESC* desc, IUnknown* device, ISurfaceQueue** queue) {
  if (!queue) return E_INVALIDARG;
  *queue = nullptr;
  if (!desc || !device || desc->NumSurfaces == 0 || desc->Width == 0 || desc->Height == 0 ||
      (desc->Flags & ~uint32_t{SURFACE_QUEUE_FLAG_SINGLE_THREADED}) != 0) {
    return E_INVALIDARG;
  }
  ComPtr<CSurfaceQueue> made;
  const HRESULT result = CSurfaceQueue::Create(*desc, device, made);
  if (FAILED(result)) return result;
  // QueryInterface gives the caller a reference of its own; the one in made is dropped on return.
  return made->QueryInterface(ISurfaceQueue::kIid, reinterpret_cast<void**>(queue));
}

HRESULT CSurfaceQueue::Create(const SURFACE_QUEUE_DESC& desc, IUnknown* device, ComPtr<CSurfaceQueue>& queue) {
  queue = ComPtr<CSurfaceQueue>::Adopt(new (std::nothrow) CSurfaceQueue);
  if (!queue) return E_OUTOFMEMORY;
  const HRESULT result = queue->Init(desc, device, nullptr);
  if (FAILED(result)) queue.Unset();
  return result;
}

HRESULT CSurfaceQueue::Init(const SURFACE_QUEUE_DESC& desc, IUnknown* device, CSurfaceQueue* root) {
  desc_ = desc;
  multithreaded_ = (desc.Flags & SURFACE_QUEUE_FLAG_SINGLE_THREADED) == 0;
  // For a root queue root_ keeps its initial value, the queue itself. A clone takes its reference
  // before anything can fail, so the destructor's Release is matched even after a failed Init.
  if (root) {
    root_ = root;
    root_->AddRef();
  }
  // Standard containers report exhausted memory by throwing; the queue reports it as a result.
  try {
    const HRESULT result = InitEntries(device);
    if (FAILED(result)) return result;
    // InitEntries appends without signalling, so the ready count is set here to match: with 3
    // surfaces a root starts at 3 and a clone at 0.
    const uint32_t ready = root ? 0 : desc_.NumSurfaces;
    if (multithreaded_) {
      ready_ = std::make_unique<std::counting_semaphore<>>(static_cast<std::ptrdiff_t>(ready));
    } else {
      readyCount_ = ready;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CSurfaceQueue::InitEntries(IUnknown* device) {
  const uint32_t surfaces = desc_.NumSurfaces;
  entries_.resize(surfaces);
  consumerTextures_.resize(surfaces);
  if (root_ != this) {
    // Only the pointers are copied. The records stay the root's, and the clone's reference on the
    // root keeps them alive.
    records_ = root_->records_;
  } else {
    HRESULT result = CreateSurfaceQueueDevice(device, device_);
    if (FAILED(result)) return result;
    records_.reserve(surfaces);
    ownedRecords_.reserve(surfaces);
    for (uint32_t i = 0; i < surfaces; ++i) {
      auto record = std::make_unique<SharedSurfaceRecord>();
      record->width = desc_.Width;
      record->height = desc_.Height;
      record->format = desc_.Format;
      result =
          device_->CreateSharedTexture(desc_.Width, desc_.Height, desc_.Format, record->texture, &record->sharedHandle);
      if (FAILED(result)) return result;
      record->state = kSurfaceReady;
      records_.push_back(record.get());
      ownedRecords_.push_back(std::move(record));
      // Surface i lands in slot i. After the last one the tail has wrapped to slot 0, where
      // firstUnflushed_ also starts.
      Append(records_.back(), nullptr, 0, nullptr);
    }
  }
  // Every buffer gets its full size now, so Append can copy metadata without allocating.
  if (desc_.MetaDataSize != 0) {
    for (QueueEntry& entry : entries_) entry.metadata.resize(desc_.MetaDataSize);
  }
  return S_OK;
}

CSurfaceQueue::~CSurfaceQueue() {
  device_.reset();
  consumerTextures_.clear();
  entries_.clear();
  records_.clear();
  ownedRecords_.clear();  // the root releases every surface's texture
  // A clone's entries and records point into the root, so they are cleared before this reference
  // is given up, which may destroy the root.
  if (root_ != this) root_->Release();
}

std::shared_lock<std::shared_mutex> CSurfaceQueue::SharedLock() {
  return multithreaded_ ? std::shared_lock(lock_) : std::shared_lock<std::shared_mutex>();
}

std::unique_lock<std::shared_mutex> CSurfaceQueue::ExclusiveLock() {
  return multithreaded_ ? std::unique_lock(lock_) : std::unique_lock<std::shared_mutex>();
}

std::unique_lock<std::mutex> CSurfaceQueue::ArrayLock() {
  return multithreaded_ ? std::unique_lock(arrayMutex_) : std::unique_lock<std::mutex>();
}

HRESULT CSurfaceQueue::Clone(const SURFACE_QUEUE_CLONE_DESC* desc, ISurfaceQueue** queue) {
  // Every clone of a ring hangs from the root.
  if (root_ != this) return root_->Clone(desc, queue);
  if (!desc || !queue || (desc->Flags & ~uint32_t{SURFACE_QUEUE_FLAG_SINGLE_THREADED}) != 0) return E_INVALIDARG;
  *queue = nullptr;
  auto lock = ExclusiveLock();
  auto clone = ComPtr<CSurfaceQueue>::Adopt(new (std::nothrow) CSurfaceQueue);
  if (!clone) return E_OUTOFMEMORY;
  // The surfaces' size, format and number must match the shared records, so they come from the
  // root; only the metadata size and the threading flag are the clone's own.
  const SURFACE_QUEUE_DESC cloneDesc{desc_.Width,       desc_.Height,       desc_.Format,
                                     desc_.NumSurfaces, desc->MetaDataSize, desc->Flags};
  const HRESULT result = clone->Init(cloneDesc, nullptr, this);
  if (FAILED(result)) return result;
  return clone->QueryInterface(ISurfaceQueue::kIid, reinterpret_cast<void**>(queue));
}

HRESULT CSurfaceQueue::CreateProducer(IUnknown* device, ISurfaceProducer** producer) {
  if (!device || !producer) return E_INVALIDARG;
  *producer = nullptr;
  auto lock = ExclusiveLock();
  // One producer at a time; its destructor clears the pointer, after which another can be made.
  if (producer_) return E_INVALIDARG;
  ComPtr<CSurfaceProducer> made;
  const HRESULT result = CSurfaceProducer::Create(this, device, made);
  // A producer dropped here was never attached, so its destructor does not ask for the exclusive
  // lock that this thread already holds.
  if (FAILED(result)) return result;
  made->QueryInterface(ISurfaceProducer::kIid, reinterpret_cast<void**>(producer));
  // Not counted, since the producer holds a reference on the queue and a counted pointer back
  // would keep both alive for good.
  producer_ = made.Get();
  made->Attach(this);
  return S_OK;
}

HRESULT CSurfaceQueue::CreateConsumer(IUnknown* device, ISurfaceConsumer** consumer) {
  if (!device || !consumer) return E_INVALIDARG;
  *consumer = nullptr;
  auto lock = ExclusiveLock();
  if (consumer_) return E_INVALIDARG;
  ComPtr<CSurfaceConsumer> made;
  HRESULT result = CSurfaceConsumer::Create(multithreaded_, device, made);
  if (FAILED(result)) return result;
  for (size_t i = 0; i < records_.size(); ++i) {
    const SharedSurfaceRecord& record = *records_[i];
    // The texture is stored at its record's index, which is how ConsumerTexture finds it again.
    result = made->Device().OpenSharedTexture(record.sharedHandle, consumerTextures_[i], desc_.Width, desc_.Height,
                                              desc_.Format);
    if (FAILED(result)) {
      // The unattached consumer's destructor will not clear these, so the ones already opened are
      // released here, before its device goes.
      for (auto& texture : consumerTextures_) texture.Unset();
      return result;
    }
  }
  made->QueryInterface(ISurfaceConsumer::kIid, reinterpret_cast<void**>(consumer));
  consumer_ = made.Get();
  made->Attach(this);
  return S_OK;
}

uint32_t CSurfaceQueue::EntryCount() {
  auto lock = ArrayLock();
  return entryCount_;
}

SharedSurfaceRecord* CSurfaceQueue::FindRecord(uint64_t handle) const {
  for (SharedSurfaceRecord* record : records_) {
    if (record->sharedHandle == handle) return record;
  }
  // A handle from outside the ring ends here, and Enqueue refuses the surface.
  return nullptr;
}

IUnknown* CSurfaceQueue::ConsumerTexture(const SharedSurfaceRecord* record) const {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i] == record) return consumerTextures_[i].Get();
  }
  return nullptr;
}

void CSurfaceQueue::Append(SharedSurfaceRecord* record, const void* metadata, uint32_t length,
                           ComPtr<IUnknown> staging) {
  auto lock = ArrayLock();
  // With 3 surfaces, head 2 and 2 entries, the tail is (2 + 2) % 3 = 1. In a full ring this would
  // be the head's own slot, so the caller must have checked for room.
  QueueEntry& entry = entries_[(head_ + entryCount_) % desc_.NumSurfaces];
  ++entryCount_;
  entry.record = record;
  entry.metadataLength = length;
  entry.staging = std::move(staging);
  if (length > 0) std::memcpy(entry.metadata.data(), metadata, length);
}

void CSurfaceQueue::SignalReady() {
  // Called only after the entry is complete, since a waiting consumer may read it at once.
  if (multithreaded_) {
    ready_->release();
  } else {
    ++readyCount_;
  }
}

HRESULT CSurfaceQueue::WaitReady(uint32_t timeout) {
  if (!multithreaded_) {
    // A single-threaded queue never waits: nobody else could make a surface ready meanwhile.
    if (readyCount_ == 0) return E_WAIT_TIMEOUT;
    --readyCount_;
    return S_OK;
  }
  if (timeout == kInfinite) {
    ready_->acquire();
    return S_OK;
  }
  // Waits to the deadline itself, so an early wake-up of the timed wait cannot cut the time-out short.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  // With a time-out of 0 a surface that is already ready can still be taken, and otherwise the
  // call gives up as soon as the deadline check runs.
  while (!ready_->try_acquire_until(deadline)) {
    if (std::chrono::steady_clock::now() >= deadline) return E_WAIT_TIMEOUT;
  }
  return S_OK;
}

/*
 * Puts dequeued surfaces back into a queue and holds them from the consumer until the device has
 * finished with them. Enqueue copies a corner of the surface into a staging texture, and a
 * successful lock of that texture shows that the copy is done. Without the do-not-wait flag
 * Enqueue locks it at once, after flushing older entries; with the flag the entry is appended
 * unflushed and a later Flush, or a later waiting Enqueue, makes it ready. Entries become ready
 * strictly in queue order, which the consumer relies on when it takes the head.
 */
#include "animation/queue/CSurfaceProducer.h"

#include <algorithm>
#include <new>

HRESULT CSurfaceProducer::Create(CSurfaceQueue* queue, IUnknown* device, ComPtr<CSurfaceProducer>& producer) {
  producer = ComPtr<CSurfaceProducer>::Adopt(new (std::nothrow) CSurfaceProducer);
  if (!producer) return E_OUTOFMEMORY;
  CSurfaceProducer& made = *producer;
  made.multithreaded_ = queue->multithreaded_;
  HRESULT result = CreateSurfaceQueueDevice(device, made.device_);
  try {
    made.staging_.resize(queue->desc_.NumSurfaces);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  // The corner never reaches past the surface: a 1920 by 8 surface gets staging textures of 16 by
  // 8.
  made.stagingWidth_ = std::min(queue->desc_.Width, kStagingSide);
  made.stagingHeight_ = std::min(queue->desc_.Height, kStagingSide);
  // The loop is skipped when the device or the array could not be made, so device_ is used only
  // after it was created.
  for (size_t i = 0; SUCCEEDED(result) && i < made.staging_.size(); ++i) {
    result = made.device_->CreateStagingTexture(queue->desc_.Format, made.stagingWidth_, made.stagingHeight_,
                                                made.staging_[i]);
  }
  if (FAILED(result)) producer.Unset();  // releases what was made; it never became the queue's producer
  return result;
}

void CSurfaceProducer::Attach(CSurfaceQueue* queue) {
  queue_ = queue;
  queue_->AddRef();
}

CSurfaceProducer::~CSurfaceProducer() {
  if (queue_) {
    {
      // Release comes after this scope because it may destroy the queue, and the lock must be
      // given up before that.
      auto lock = queue_->ExclusiveLock();
      queue_->producer_ = nullptr;
    }
    queue_->Release();
  }
  staging_.clear();
  device_.reset();
}

HRESULT CSurfaceProducer::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (iid != IUnknown::kIid && iid != ISurfaceProducer::kIid) return E_NOINTERFACE;
  *object = static_cast<ISurfaceProducer*>(this);
  AddRef();
  return S_OK;
}

uint32_t CSurfaceProducer::Release() {
  const uint32_t count = count_.Drop();
  if (count == 0) delete this;
  return count;
}

HRESULT CSurfaceProducer::Enqueue(IUnknown* surface, const void* metadata, uint32_t metadataLength, uint32_t flags) {
  auto serial = multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::mutex>();
  if (!device_ || !queue_ || !surface || (flags & ~uint32_t{SURFACE_QUEUE_FLAG_DO_NOT_WAIT}) != 0) return E_INVALIDARG;
  // Metadata and its length come together or not at all, and the upper bound keeps Append's copy
  // inside the entry's buffer.
  if ((metadata == nullptr) != (metadataLength == 0) || metadataLength > queue_->desc_.MetaDataSize) {
    return E_INVALIDARG;
  }
  CSurfaceQueue& queue = *queue_;
  auto shared = queue.SharedLock();
  // The room found here lasts until Append: other enqueues wait on mutex_, and a dequeue can only
  // lower the count.
  if (!queue.HasBothSides() || queue.EntryCount() >= queue.desc_.NumSurfaces) return E_INVALIDARG;

  uint64_t handle = 0;
  HRESULT result = device_->ReadSharedHandle(surface, &handle);
  if (FAILED(result)) return result;
  SharedSurfaceRecord* record = queue.FindRecord(handle);
  // Only a surface that was handed out may come back, so enqueuing the same one twice is refused.
  if (!record || record->state != kSurfaceDequeued) return E_INVALIDARG;

  const ComPtr<IUnknown>& staging = staging_[currentStaging_];
  // Nothing in the queue has changed yet, so a failed copy leaves the surface dequeued and free to
  // be enqueued again.
  result = device_->CopyCorner(staging.Get(), surface, stagingWidth_, stagingHeight_);
  if (FAILED(result)) return result;
  record->state = kSurfaceEnqueuedNotFlushed;

  if (flags & SURFACE_QUEUE_FLAG_DO_NOT_WAIT) {
    // No SignalReady here: the entry takes its place in the order, but the consumer cannot reach
    // it until FlushEntries has locked its staging texture.
    queue.Append(record, metadata, metadataLength, staging);
    ++queue.unflushedCount_;
    currentStaging_ = (currentStaging_ + 1) % staging_.size();
    return DXGI_ERROR_WAS_STILL_DRAWING;  // queued; ready once flushed
  }

  // A failure from here on hands the surface back to the producer (dequeued), so that it can be
  // enqueued again instead of dropping out of the ring.
  if (queue.unflushedCount_ > 0) result = FlushEntries(0);
  if (SUCCEEDED(result)) result = device_->LockStaging(staging.Get(), 0);
  if (SUCCEEDED(result)) result = device_->UnlockStaging(staging.Get());
  if (FAILED(result)) {
    record->state = kSurfaceDequeued;
    return result;
  }
  // The state is set before the signal, because a woken consumer marks the surface dequeued and a
  // later write would undo that.
  record->state = kSurfaceReady;
  // Nothing is unflushed at this point, so firstUnflushed_ equals the tail and must step over the
  // entry about to be appended. With 3 surfaces, head 1 and 2 entries, the entry goes into slot 0
  // and firstUnflushed_ moves from 0 to 1.
  queue.firstUnflushed_ = (queue.firstUnflushed_ + 1) % queue.desc_.NumSurfaces;
  queue.Append(record, metadata, metadataLength, nullptr);
  queue.SignalReady();
  return result;
}

HRESULT CSurfaceProducer::FlushEntries(uint32_t flags) {
  CSurfaceQueue& queue = *queue_;
  const uint32_t pending = queue.unflushedCount_;
  HRESULT result = S_OK;
  for (uint32_t i = 0; i < pending; ++i) {
    QueueEntry& entry = queue.entries_[queue.firstUnflushed_];
    result = device_->LockStaging(entry.staging.Get(), flags);
    // Stopping at the first failure keeps the order: later entries stay unflushed even if their
    // copies are done.
    if (FAILED(result)) break;  // typically still drawing under SURFACE_QUEUE_FLAG_DO_NOT_WAIT
    // A failing unlock does not hold the surface back: its copy was read.
    result = device_->UnlockStaging(entry.staging.Get());
    entry.record->state = kSurfaceReady;
    // The entry is finished before the signal, after which the consumer may take it.
    entry.staging.Unset();
    queue.firstUnflushed_ = (queue.firstUnflushed_ + 1) % queue.desc_.NumSurfaces;
    --queue.unflushedCount_;
    queue.SignalReady();
  }
  return result;
}

HRESULT CSurfaceProducer::Flush(uint32_t flags, uint32_t* unflushed) {
  auto serial = multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::mutex>();
  if (!device_ || !queue_ || (flags & ~uint32_t{SURFACE_QUEUE_FLAG_DO_NOT_WAIT}) != 0) return E_INVALIDARG;
  auto shared = queue_->SharedLock();
  if (!queue_->HasBothSides()) return E_INVALIDARG;
  const HRESULT result = FlushEntries(flags);
  // Written after a failed flush too: with 3 pending and the second still drawing, the caller gets
  // 2.
  if (unflushed) *unflushed = queue_->unflushedCount_;
  return result;
}

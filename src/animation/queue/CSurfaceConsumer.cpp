/*
 * Takes the oldest ready surface off a queue and hands out the consumer device's texture over it.
 * A consumer is created unattached; Attach then ties it to the queue with a counted reference, and
 * the destructor undoes this. Dequeue first takes one from the queue's ready count and only then
 * reads and advances the head, so it does not meet an entry that is still unflushed.
 */
#include "animation/queue/CSurfaceConsumer.h"

#include <algorithm>
#include <cstring>
#include <new>

HRESULT CSurfaceConsumer::Create(bool multithreaded, IUnknown* device, ComPtr<CSurfaceConsumer>& consumer) {
  consumer = ComPtr<CSurfaceConsumer>::Adopt(new (std::nothrow) CSurfaceConsumer);
  if (!consumer) return E_OUTOFMEMORY;
  consumer->multithreaded_ = multithreaded;
  const HRESULT result = CreateSurfaceQueueDevice(device, consumer->device_);
  // The consumer is not attached yet, so its destructor leaves the queue alone.
  if (FAILED(result)) consumer.Unset();
  return result;
}

void CSurfaceConsumer::Attach(CSurfaceQueue* queue) {
  queue_ = queue;
  queue_->AddRef();
}

CSurfaceConsumer::~CSurfaceConsumer() {
  if (queue_) {
    {
      // The queue's pointer to its consumer is not counted, so it must be cleared here. The lock
      // ends before Release, which may destroy the queue together with its mutex.
      auto lock = queue_->ExclusiveLock();
      for (auto& texture : queue_->consumerTextures_) texture.Unset();
      queue_->consumer_ = nullptr;
    }
    queue_->Release();
  }
  device_.reset();
}

HRESULT CSurfaceConsumer::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (iid != IUnknown::kIid && iid != ISurfaceConsumer::kIid) return E_NOINTERFACE;
  *object = static_cast<ISurfaceConsumer*>(this);
  AddRef();
  return S_OK;
}

uint32_t CSurfaceConsumer::Release() {
  const uint32_t count = count_.Drop();
  if (count == 0) delete this;
  return count;
}

HRESULT CSurfaceConsumer::Dequeue(const IID& iid, void** surface, void* metadata, uint32_t* metadataLength,
                                  uint32_t timeout) {
  auto serial = multithreaded_ ? std::unique_lock(mutex_) : std::unique_lock<std::mutex>();
  if (!device_ || !queue_ || !surface || !device_->IsSurfaceInterface(iid)) return E_INVALIDARG;
  *surface = nullptr;
  CSurfaceQueue& queue = *queue_;
  if (metadata) {
    if (!metadataLength || *metadataLength == 0 || *metadataLength > queue.desc_.MetaDataSize) return E_INVALIDARG;
  } else if (metadataLength) {
    return E_INVALIDARG;
  }
  // Held through the wait as well, so neither side can be attached or detached until the dequeue
  // ends.
  auto shared = queue.SharedLock();
  if (!queue.HasBothSides()) return E_INVALIDARG;
  const HRESULT waited = queue.WaitReady(timeout);
  if (FAILED(waited)) return waited;

  auto array = queue.ArrayLock();
  QueueEntry& entry = queue.entries_[queue.head_];
  // Enqueue accepts only surfaces in this state, so this is what lets the surface go back into a
  // queue of the ring.
  entry.record->state = kSurfaceDequeued;
  // The identifier was accepted by the adapter, so the texture answers it; asking for it gives the
  // right interface pointer of a texture with several.
  if (IUnknown* texture = queue.ConsumerTexture(entry.record)) texture->QueryInterface(iid, surface);
  // With a 4-byte buffer and 10 bytes stored, 4 bytes are copied and the length comes back as 10.
  if (metadata) {
    // Never more than the caller's buffer holds; the length tells what was stored.
    const uint32_t copied = std::min(*metadataLength, entry.metadataLength);
    if (copied > 0) std::memcpy(metadata, entry.metadata.data(), copied);
    *metadataLength = entry.metadataLength;
  }
  queue.head_ = (queue.head_ + 1) % queue.desc_.NumSurfaces;
  --queue.entryCount_;
  return S_OK;
}

#pragma once
// The producer of a surface queue (see ISurfaceProducer). It keeps one small staging texture per
// surface for the corner copy that tells when the device has finished a surface, and moves to the next
// one after each deferred enqueue, so deferred surfaces never share one. Its calls are serialised by
// mutex_ on a multithreaded queue.

#include <mutex>
#include <vector>

#include "animation/hub/ComRefCount.h"
#include "animation/queue/CSurfaceQueue.h"
#include "animation/queue/ISurfaceProducer.h"

class CSurfaceProducer final : public ISurfaceProducer {
 public:
  // The corner copied to the staging texture is at most this many pixels on each side.
  static constexpr uint32_t kStagingSide = 16;

  // A producer for the queue on the device, not yet attached to it.
  static HRESULT Create(CSurfaceQueue* queue, IUnknown* device, ComPtr<CSurfaceProducer>& producer);

  HRESULT QueryInterface(const IID& iid, void** object) override;
  uint32_t AddRef() override { return count_.Add(); }
  uint32_t Release() override;

  HRESULT Enqueue(IUnknown* surface, const void* metadata, uint32_t metadataLength, uint32_t flags) override;
  HRESULT Flush(uint32_t flags, uint32_t* unflushed) override;

 private:
  friend class CSurfaceQueue;
  CSurfaceProducer() = default;
  ~CSurfaceProducer() override;
  // Becomes the queue's producer and takes a reference on it (under the queue's exclusive lock).
  void Attach(CSurfaceQueue* queue);
  // The flush loop over the entries that were unflushed when it began, under mutex_ and the queue's
  // shared lock.
  HRESULT FlushEntries(uint32_t flags);

  ComRefCount count_;
  bool multithreaded_ = true;
  CSurfaceQueue* queue_ = nullptr;  // a counted reference once attached
  std::unique_ptr<ISurfaceQueueDevice> device_;
  std::mutex mutex_;
  std::vector<ComPtr<IUnknown>> staging_;  // one per surface
  uint32_t stagingWidth_ = 0;
  uint32_t stagingHeight_ = 0;
  uint32_t currentStaging_ = 0;  // guarded by mutex_
};

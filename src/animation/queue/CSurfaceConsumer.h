#pragma once
// The consumer of a surface queue (see ISurfaceConsumer). The queue keeps the consumer device's
// textures over its surfaces; a dequeue hands one of them out. Its calls are serialised by mutex_ on
// a multithreaded queue.

#include <mutex>

#include "animation/hub/ComObject.h"
#include "animation/queue/CSurfaceQueue.h"
#include "animation/queue/ISurfaceConsumer.h"

class CSurfaceConsumer final : public ComObject<CSurfaceConsumer, ISurfaceConsumer> {
 public:
  // A consumer on the device, not yet attached to a queue.
  static HRESULT Create(bool multithreaded, IUnknown* device, ComPtr<CSurfaceConsumer>& consumer);

  HRESULT Dequeue(const IID& iid, void** surface, void* metadata, uint32_t* metadataLength, uint32_t timeout) override;

 private:
  friend class CSurfaceQueue;
  CSurfaceConsumer() = default;
  ~CSurfaceConsumer() override;
  ISurfaceQueueDevice& Device() { return *device_; }
  // Becomes the queue's consumer and takes a reference on it (under the queue's exclusive lock).
  void Attach(CSurfaceQueue* queue);

  bool multithreaded_ = true;
  CSurfaceQueue* queue_ = nullptr;  // a counted reference once attached
  std::unique_ptr<ISurfaceQueueDevice> device_;
  std::mutex mutex_;
};

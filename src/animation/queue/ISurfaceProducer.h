#pragma once
// The producing side of a surface queue: hands back surfaces that its device has drawn. Its calls are
// serialised, so one producer thread may work beside the consumer thread.

#include "animation/queue/ISurfaceQueue.h"

class ISurfaceProducer : public IUnknown {
 public:
  static constexpr IID kIid{0xB8B0B73B, 0x79C1, 0x4446, {0xBB, 0x8A, 0x19, 0x59, 0x50, 0x18, 0xB0, 0xB7}};

  // Queues a surface that was dequeued from a queue of the ring, with up to MetaDataSize bytes of
  // metadata. With SURFACE_QUEUE_FLAG_DO_NOT_WAIT it answers DXGI_ERROR_WAS_STILL_DRAWING: the
  // surface is queued but reaches the consumer only once flushed.
  virtual HRESULT Enqueue(IUnknown* surface, const void* metadata, uint32_t metadataLength, uint32_t flags) = 0;
  // Makes the deferred surfaces ready; `unflushed` (may be null) receives how many are still waiting.
  virtual HRESULT Flush(uint32_t flags, uint32_t* unflushed) = 0;
};

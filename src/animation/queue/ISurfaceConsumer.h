#pragma once
// The consuming side of a surface queue: takes ready surfaces as its own device's textures. Its calls
// are serialised, so one consumer thread may work beside the producer thread.

#include "animation/queue/ISurfaceQueue.h"

class ISurfaceConsumer : public IUnknown {
 public:
  static constexpr IID kIid{0x97E305E1, 0x1EC7, 0x41A6, {0x97, 0x2C, 0x99, 0x09, 0x2D, 0xE6, 0xA3, 0x1E}};

  // The next ready surface as the interface `iid` of the consumer device's texture (a reference for
  // the caller), waiting up to `timeout` ms (0xFFFFFFFF: no limit); E_WAIT_TIMEOUT when none came. With
  // a buffer, *metadataLength gives its size (1 to MetaDataSize) and receives the length stored by the
  // producer; at most the buffer's size is copied.
  virtual HRESULT Dequeue(const IID& iid, void** surface, void* metadata, uint32_t* metadataLength,
                          uint32_t timeout) = 0;
};

#pragma once
// A queue of shared surfaces between two devices, with flow control: a producer enqueues a surface
// its device has finished drawing, and a consumer on another device dequeues it, waiting up to a
// time-out when none is ready. A queue and its clones share one set of surfaces, so two queues running
// in opposite directions form a ring in which a fixed number of surfaces circulates.
// Multithreaded queues (the default) take one producer thread and one consumer thread at once; a
// single-threaded queue takes no lock, never waits, and all its calls come from one thread.

#include <cstdint>

#include "animation/hub/IUnknown.h"

struct SURFACE_QUEUE_DESC {
  uint32_t Width = 0;  // pixels
  uint32_t Height = 0;
  uint32_t Format = 0;  // a DXGI format value
  uint32_t NumSurfaces = 0;
  uint32_t MetaDataSize = 0;  // bytes an enqueue may attach to its surface
  uint32_t Flags = 0;         // 0 or SURFACE_QUEUE_FLAG_SINGLE_THREADED
};

struct SURFACE_QUEUE_CLONE_DESC {
  uint32_t MetaDataSize = 0;
  uint32_t Flags = 0;
};

enum SURFACE_QUEUE_FLAG : uint32_t {
  SURFACE_QUEUE_FLAG_DO_NOT_WAIT = 1,      // in the flags of an enqueue or a flush only
  SURFACE_QUEUE_FLAG_SINGLE_THREADED = 2,  // in the flags of a queue or a clone only
};

class ISurfaceProducer;
class ISurfaceConsumer;

class ISurfaceQueue : public IUnknown {
 public:
  static constexpr IID kIid{0x1C08437F, 0x48DF, 0x467E, {0x8D, 0x55, 0xCA, 0x92, 0x68, 0xC7, 0x37, 0x79}};

  // The queue's one producer (one consumer) on that device; E_INVALIDARG while one exists.
  virtual HRESULT CreateProducer(IUnknown* device, ISurfaceProducer** producer) = 0;
  virtual HRESULT CreateConsumer(IUnknown* device, ISurfaceConsumer** consumer) = 0;
  // A queue over the same surfaces, starting empty.
  virtual HRESULT Clone(const SURFACE_QUEUE_CLONE_DESC* desc, ISurfaceQueue** queue) = 0;
};

// A root queue whose surfaces are made on `device` and start ready to dequeue.
HRESULT CreateSurfaceQueue(const SURFACE_QUEUE_DESC* desc, IUnknown* device, ISurfaceQueue** queue);

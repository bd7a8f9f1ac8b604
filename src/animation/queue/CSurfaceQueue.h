#pragma once
// A surface queue: the circular array of entries that a producer fills and a consumer empties, the
// records of the surfaces it shares with the other queues of its ring, and the consumer's own textures
// over them. The root queue makes the surfaces and owns their records; a clone shares them and holds a
// reference on the root.
// Locks (multithreaded queues only): lock_ is taken exclusively to attach or detach a producer or a
// consumer and to clone, and shared by Enqueue, Flush and Dequeue; arrayMutex_ guards the head and
// the entry count. Order: the producer's or consumer's own mutex, then lock_, then arrayMutex_.

#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <shared_mutex>
#include <vector>

#include "animation/hub/ComRefCount.h"
#include "animation/queue/ISurfaceQueue.h"
#include "animation/queue/ISurfaceQueueDevice.h"

class CSurfaceProducer;
class CSurfaceConsumer;

// Where a surface is in its round: ready in a queue, held by a consumer side, or enqueued but not yet
// flushed.
enum SurfaceState : uint32_t { kSurfaceDequeued = 1, kSurfaceEnqueuedNotFlushed = 2, kSurfaceReady = 3 };

// One surface of a ring, owned by the root queue and shared by its clones.
struct SharedSurfaceRecord {
  uint64_t sharedHandle = 0;
  // Changed by whichever side holds the surface; atomic since the sides are on different threads.
  std::atomic<uint32_t> state{kSurfaceReady};
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  ComPtr<IUnknown> texture;  // the creating device's
};

// One element of a queue's circular array.
struct QueueEntry {
  SharedSurfaceRecord* record = nullptr;
  std::vector<uint8_t> metadata;  // MetaDataSize bytes, allocated with the queue
  uint32_t metadataLength = 0;
  ComPtr<IUnknown> staging;  // still to be flushed; empty once flushed
};

class CSurfaceQueue final : public ISurfaceQueue {
 public:
  // Makes a root queue (E_OUTOFMEMORY when memory runs out, else the failure of its making).
  static HRESULT Create(const SURFACE_QUEUE_DESC& desc, IUnknown* device, ComPtr<CSurfaceQueue>& queue);

  HRESULT QueryInterface(const IID& iid, void** object) override;
  uint32_t AddRef() override { return count_.Add(); }
  uint32_t Release() override;

  HRESULT CreateProducer(IUnknown* device, ISurfaceProducer** producer) override;
  HRESULT CreateConsumer(IUnknown* device, ISurfaceConsumer** consumer) override;
  HRESULT Clone(const SURFACE_QUEUE_CLONE_DESC* desc, ISurfaceQueue** queue) override;

 private:
  friend class CSurfaceProducer;
  friend class CSurfaceConsumer;

  CSurfaceQueue() = default;
  ~CSurfaceQueue() override;
  HRESULT Init(const SURFACE_QUEUE_DESC& desc, IUnknown* device, CSurfaceQueue* root);
  HRESULT InitEntries(IUnknown* device);

  // The locks; empty (nothing locked) on a single-threaded queue.
  std::shared_lock<std::shared_mutex> SharedLock();
  std::unique_lock<std::shared_mutex> ExclusiveLock();
  std::unique_lock<std::mutex> ArrayLock();

  // Under SharedLock: both sides exist.
  bool HasBothSides() const { return producer_ && consumer_; }
  uint32_t EntryCount();
  // The record of the shared handle, or null.
  SharedSurfaceRecord* FindRecord(uint64_t handle) const;
  // Adds an entry at the tail (the caller checked there is room).
  void Append(SharedSurfaceRecord* record, const void* metadata, uint32_t length, ComPtr<IUnknown> staging);
  // One more ready surface for the consumer.
  void SignalReady();
  // Takes one ready surface: S_OK, or E_WAIT_TIMEOUT when none came within `timeout` ms.
  HRESULT WaitReady(uint32_t timeout);
  // The consumer device's texture over the record's surface.
  IUnknown* ConsumerTexture(const SharedSurfaceRecord* record) const;

  ComRefCount count_;
  bool multithreaded_ = true;
  std::unique_ptr<std::counting_semaphore<>> ready_;  // multithreaded: counts ready surfaces
  uint32_t readyCount_ = 0;                           // single-threaded: counts ready surfaces
  CSurfaceQueue* root_ = this;                        // a clone holds a reference on it
  CSurfaceConsumer* consumer_ = nullptr;              // not owned; guarded by lock_
  CSurfaceProducer* producer_ = nullptr;              // not owned; guarded by lock_
  std::unique_ptr<ISurfaceQueueDevice> device_;       // the root's creating device
  std::vector<QueueEntry> entries_;
  uint32_t head_ = 0;        // guarded by arrayMutex_
  uint32_t entryCount_ = 0;  // guarded by arrayMutex_
  // The consumer device's textures, one per record in records_ order; filled by CreateConsumer.
  std::vector<ComPtr<IUnknown>> consumerTextures_;
  std::vector<std::unique_ptr<SharedSurfaceRecord>> ownedRecords_;  // root only
  std::vector<SharedSurfaceRecord*> records_;
  // Producer side only (under the producer's mutex).
  uint32_t firstUnflushed_ = 0;
  uint32_t unflushedCount_ = 0;
  SURFACE_QUEUE_DESC desc_;
  std::shared_mutex lock_;
  std::mutex arrayMutex_;
};

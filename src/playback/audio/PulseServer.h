#pragma once
// One connection to the PulseAudio server on a threaded main loop of its own: the server's default
// sink, a sink's format, and the server events the session follows. The loop thread runs every
// libpulse callback with the loop lock held; other threads take the lock (ScopedLock) around every
// call on the context or its streams. Connect, Disconnect, the queries and Subscribe are for one
// thread at a time, without the lock held.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Tavrel {

class PulseServer {
 public:
  struct SinkInfo {
    std::string name;
    pa_sample_spec samples{};
    pa_channel_map map{};
    bool listsAc3 = false;  // the sink takes IEC 61937 AC-3 bursts
  };
  // Run on the loop thread: the server's default sink changed, to this name.
  using DefaultSinkHandler = std::function<void(const std::string& name)>;
  // Run on the loop thread: a sink came (true) or went (false), by its server index.
  using SinkHandler = std::function<void(bool added, uint32_t index)>;

  PulseServer() = default;
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Starts the loop and connects once (again after the server went away); true when ready.
  bool Connect();
  // Stops the loop and drops the context; callbacks never run afterwards.
  void Disconnect();
  bool DefaultSinkName(std::string& name);
  bool QuerySink(const std::string& name, SinkInfo& info);
  // Follows sink and server events; the handlers replace earlier ones.
  bool Subscribe(DefaultSinkHandler defaultSink, SinkHandler sink);

  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }
  // Waits, with the lock held, until the operation has ended; false for a null operation or one
  // that was cancelled (the context or the stream went away). Releases the operation.
  bool Wait(pa_operation* operation);
  // The loop callback that only wakes a waiter; userdata is the loop.
  static void SignalStream(pa_stream* stream, int success, void* userdata);

  class ScopedLock {
   public:
    explicit ScopedLock(const PulseServer& server) : loop_(server.loop_) {
      if (loop_) pa_threaded_mainloop_lock(loop_);
    }
    ~ScopedLock() {
      if (loop_) pa_threaded_mainloop_unlock(loop_);
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

 private:
  bool SubscribeLocked();
  static void OnContextState(pa_context* context, void* userdata);
  static void OnContextEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* userdata);
  static void OnServerEvent(pa_context* context, const pa_server_info* info, void* userdata);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;  // guarded by the loop lock
  // The rest is guarded by the loop lock.
  bool subscribed_ = false;
  std::string defaultSink_;
  DefaultSinkHandler defaultSinkHandler_;
  SinkHandler sinkHandler_;
};

}  // namespace Tavrel

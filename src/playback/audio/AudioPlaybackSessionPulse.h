#pragma once
// Internal to the playback library, not part of its interface.
// The audio session's side on the server: its stream, the buffer request event, the playback thread
// and the clock's positions, shared by the stream set-up (AudioPlaybackSession.cpp), the playback
// thread (AudioPlaybackSessionThread.cpp) and the clock (AudioPlaybackSessionClock.cpp).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/util/Log.h"
#include "mox/base/FourCC.h"
#include "playback/audio/AudioPlaybackSession.h"
#include "playback/audio/PulseServer.h"

namespace Tavrel {

constexpr uint32_t kAc3 = Quillmarsh::Mox::FourCC("ac-3");
// The server names no device period; 10 ms is the usual one of a sound card, in 100 ns.
constexpr int64_t kDefaultPeriod = 100000;
// Stream times are in microseconds.
constexpr uint64_t kStreamClockFrequency = 1000000;
constexpr auto kThreadWait = std::chrono::milliseconds(1000);

inline int64_t StreamTicks(int64_t microseconds) {
  return microseconds * AudioPlaybackSessionXp::kTicksPerSecond / static_cast<int64_t>(kStreamClockFrequency);
}

struct AudioPlaybackSession::Pulse {
  PulseServer server;
  PulseServer::SinkInfo sink;  // the default sink as Open found it
  bool registered = false;
  int32_t passThroughRate = 0;  // the AC-3 rate IsPassThroughFormat accepted, else 0
  // Created and dropped on the UI thread while no playback thread runs; used under the loop lock.
  pa_stream* stream = nullptr;
  size_t streamFrameBytes = 0;
  // Guarded by the loop lock.
  bool closingStream = false;

  // The buffer request event, auto-reset: write requests, a lost stream and Stop set it.
  std::mutex eventMutex;
  std::condition_variable eventCondition;
  bool eventSignalled = false;  // guarded by eventMutex

  std::thread thread;
  std::mutex exitMutex;
  std::condition_variable exitCondition;
  bool threadDone = true;  // guarded by exitMutex

  // Used by the playback thread while it runs and by the UI thread only once it has been joined.
  Quillmarsh::Mox::RObject<CAudioSample> pending;
  std::vector<uint8_t> scratch;  // one sample's output; sized by Configure
  std::atomic<bool> sourceRanDry{false};

  std::atomic<uint32_t> releaseFlags{0};
  uint64_t clockFrequency = 0;
  int64_t counterFrequency = 0;
  // The clock, UI thread only, stream times in microseconds.
  bool deviceStarted = false;
  // The stream time at StartAt, which positions while running are counted from, and the one Stop
  // counts the played time from: both the exact time of the data the server had taken.
  uint64_t deviceBasePosition = 0;
  uint64_t exactBasePosition = 0;
  int64_t lastReturned = 0;
  int64_t lastReturnedAt = 0;  // steady time of lastReturned, in 100 ns
  // The playback thread's last request for timing data, steady time in 100 ns.
  int64_t lastTimingRequest = 0;

  void SignalEvent() {
    {
      std::lock_guard lock(eventMutex);
      eventSignalled = true;
    }
    eventCondition.notify_one();
  }
  // True when the event was set within the time-out; consumes it.
  bool WaitEvent(std::chrono::nanoseconds timeout = kThreadWait) {
    std::unique_lock lock(eventMutex);
    if (!eventCondition.wait_for(lock, timeout, [this] { return eventSignalled; })) return false;
    eventSignalled = false;
    return true;
  }
  void ResetEvent() {
    std::lock_guard lock(eventMutex);
    eventSignalled = false;
  }
  // The playback time never runs backwards within one run.
  int64_t Monotonic(int64_t position) {
    position = std::max(position, lastReturned);
    lastReturned = position;
    return position;
  }

  static void OnStreamState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<Pulse*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !self->closingStream) {
      Zell::Log("audio stream killed");
      self->SignalEvent();
    }
    pa_threaded_mainloop_signal(self->server.Loop(), 0);
  }
  static void OnWriteRequest(pa_stream*, size_t, void* userdata) { static_cast<Pulse*>(userdata)->SignalEvent(); }
  // The sink ran out of data: the clock must learn at once that playing has stopped, and the thread
  // refills the stream without waiting for the next request.
  static void OnUnderflow(pa_stream* stream, void* userdata) {
    Zell::Log("audio stream underrun");
    if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr)) pa_operation_unref(operation);
    static_cast<Pulse*>(userdata)->SignalEvent();
  }
  static void OnMoved(pa_stream* stream, void*) {
    const char* name = pa_stream_get_device_name(stream);
    Zell::Log("audio stream moved to device: %s", name != nullptr ? name : "");
  }
};

}  // namespace Tavrel

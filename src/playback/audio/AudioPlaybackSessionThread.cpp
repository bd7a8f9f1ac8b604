// The audio session's playback thread: it fills the stream one source sample at a time as the server
// asks, and once the source ran dry follows what is left to play until the sink has played it; Start
// prefills and uncorks the stream, Stop ends the thread and corks it.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/util/Log.h"
#include "mox/sample/CLockedDataReference.h"
#include "playback/audio/AudioPlaybackSession.h"
#include "playback/audio/AudioPlaybackSessionPulse.h"
#include "playback/audio/AudioThreadPriority.h"
#include "playback/audio/PackAc3ForSpdif.h"
#include "playback/audio/PulseServer.h"

namespace Tavrel {
namespace {

using Quillmarsh::Mox::CLockedDataReference;
using Quillmarsh::Mox::CMediaSampleDataReference;
using Quillmarsh::Mox::RObject;

// How often the playback thread asks the server for fresh timing data, in 100 ns.
constexpr int64_t kTimingUpdateInterval = 200000;  // 20 ms
constexpr uint32_t kSilentBuffer = 2;

}  // namespace

bool AudioPlaybackSession::FillBuffer(uint32_t* framesWritten) {
  if (framesWritten != nullptr) *framesWritten = 0;
  Pulse& pulse = *pulse_;
  if (pulse.stream == nullptr || !source_ || !output_) {
    Zell::Log("not ready for audio output");
    return false;
  }
  RObject<CAudioSample> sample = std::move(pulse.pending);
  if (!sample) {
    CAudioSample* next = nullptr;
    if (!bufferRequest_ || !bufferRequest_(next)) {
      Zell::Log("failed request for source sample");
      return false;
    }
    sample.Adopt(next);
    if (!sample) {
      pulse.sourceRanDry.store(true);
      // The rest of the queue plays even when it no longer fills the start-up buffer.
      PulseServer::ScopedLock lock(pulse.server);
      if (pa_operation* operation = pa_stream_trigger(pulse.stream, nullptr, nullptr)) pa_operation_unref(operation);
      return false;
    }
  }

  size_t length = 0;
  {
    RObject<CMediaSampleDataReference> reference(sample->GetDataReference());
    CLockedDataReference locked(reference.get());
    length = locked.GetLength();
  }
  const bool passThrough = output_->GetFormat() == kAc3;
  const size_t outputFrameBytes = static_cast<size_t>(std::max(output_->GetBytesPerFrame(), 0));
  // A pass-through frame is always one burst, whatever frame count the sample claims.
  const int64_t frames = passThrough && outputFrameBytes != 0 ? int64_t(kAc3BurstBytes / outputFrameBytes)
                                                              : int64_t{sample->GetFrameCount()};
  if (length == 0) {
    Zell::Log("audio sample has no length");
    return false;
  }
  if (frames <= 0) {
    Zell::Log("received empty source sample");
    return false;
  }
  const size_t bytes = size_t(frames) * outputFrameBytes;
  if (frames > int64_t{bufferFrames_} || bytes > pulse.scratch.size() || bytes == 0) {
    Zell::Log("received oversized sample");
    return false;
  }

  size_t writable = 0;
  {
    PulseServer::ScopedLock lock(pulse.server);
    writable = pa_stream_writable_size(pulse.stream);
  }
  if (writable == static_cast<size_t>(-1)) {
    Zell::Log("failed to get current padding");
    return false;
  }
  if (writable / pulse.streamFrameBytes < size_t(frames)) {
    pulse.pending = std::move(sample);
    return true;
  }

  // Exactly the frames of the sample reach the server; what the source does not fill is silence.
  uint8_t* target = pulse.scratch.data();
  size_t filled = 0;
  if (pulse.releaseFlags.load() == kSilentBuffer) {
    filled = 0;
  } else if (passThrough && !needsConversion_) {
    filled = PackPassThrough(*sample, target, bytes) ? bytes : 0;
  } else {
    RObject<CMediaSampleDataReference> reference(sample->GetDataReference());
    CLockedDataReference locked(reference.get());
    filled = needsConversion_ ? ConvertSample(locked.GetData(), locked.GetLength(), target, bytes)
                              : CopySample(locked.GetData(), locked.GetLength(), target, bytes);
  }
  if (filled < bytes) std::memset(target + filled, 0, bytes - filled);

  {
    PulseServer::ScopedLock lock(pulse.server);
    if (pa_stream_write(pulse.stream, target, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      Zell::Log("failed to release target buffer");
      return false;
    }
  }
  if (framesWritten != nullptr) *framesWritten = static_cast<uint32_t>(frames);
  // The server asks once per period; a sample shorter than that must not leave the rest unfilled.
  pulse.SignalEvent();
  return true;
}

bool AudioPlaybackSession::TimeLeftToPlay(int64_t& left, int64_t& handedUntil) {
  Pulse& pulse = *pulse_;
  PulseServer::ScopedLock lock(pulse.server);
  if (pa_stream_get_state(pulse.stream) != PA_STREAM_READY ||
      !pulse.server.Wait(pa_stream_update_timing_info(pulse.stream, PulseServer::SignalStream, pulse.server.Loop())))
    return false;
  const pa_timing_info* timing = pa_stream_get_timing_info(pulse.stream);
  if (timing == nullptr || timing->read_index_corrupt || timing->write_index_corrupt) return false;
  const int64_t held = timing->write_index - timing->read_index;
  if (held > 0) {
    left = StreamTicks(int64_t(pa_bytes_to_usec(uint64_t(held), pa_stream_get_sample_spec(pulse.stream))));
    return true;
  }
  // The sink has it all: it plays out within its latency.
  const int64_t now = CurrentTime();
  if (handedUntil == 0) handedUntil = now + StreamTicks(int64_t(timing->sink_usec));
  left = std::max<int64_t>(0, handedUntil - now);
  return true;
}

bool AudioPlaybackSession::PackPassThrough(CAudioSample& sample, uint8_t* destination, size_t size) {
  RObject<CMediaSampleDataReference> reference(sample.GetDataReference());
  CLockedDataReference locked(reference.get());
  return PackAc3ForSpdif(locked.GetData(), locked.GetLength(), destination, size);
}

bool AudioPlaybackSession::Prefill() {
  for (;;) {
    uint32_t frames = 0;
    if (!FillBuffer(&frames)) return false;
    if (frames == 0) return true;
  }
}

bool AudioPlaybackSession::Start() {
  Pulse& pulse = *pulse_;
  if (muted_ || !HasDevice() || speed_ != 1.0 || pulse.stream == nullptr) return true;
  if (pulse.thread.joinable()) {
    std::lock_guard lock(pulse.exitMutex);
    if (!pulse.threadDone) return false;
  }
  // A thread that ended by itself is collected here.
  if (pulse.thread.joinable()) pulse.thread.join();
  if (pulse.clockFrequency == 0 || bufferFrames_ == 0) return false;
  pulse.sourceRanDry.store(false);
  if (!bufferRequest_) {
    Zell::Log("buffer request callback is not set");
    return false;
  }
  if (!Prefill() && !pulse.sourceRanDry.load()) return false;
  pulse.lastReturned = 0;
  pulse.lastReturnedAt = 0;

  PulseServer::ScopedLock lock(pulse.server);
  // Corked, the stream time is the data the server has taken; what plays from now on counts from it.
  pa_usec_t now = 0;
  if (!ExactStreamTime(pulse.exactBasePosition))
    pulse.exactBasePosition = pa_stream_get_time(pulse.stream, &now) == 0 ? now : 0;
  pulse.deviceBasePosition = pulse.exactBasePosition;
  if (!pulse.server.Wait(pa_stream_cork(pulse.stream, 0, PulseServer::SignalStream, pulse.server.Loop()))) {
    Zell::Log("failed start audio client: 0x%x", static_cast<unsigned>(pa_context_errno(pulse.server.Context())));
    return false;
  }
  pulse.deviceStarted = true;
  return true;
}

void AudioPlaybackSession::StartPlaybackThread() {
  Pulse& pulse = *pulse_;
  if (muted_ || !HasDevice() || speed_ != 1.0 || pulse.stream == nullptr || !pulse.deviceStarted) return;
  {
    std::lock_guard lock(pulse.exitMutex);
    pulse.threadDone = false;
  }
  pulse.thread = std::thread([this] { PlaybackThread(); });
}

void AudioPlaybackSession::PlaybackThread() {
  Pulse& pulse = *pulse_;
  pthread_setname_np(pthread_self(), "tavrel-audio");
  RaiseThreadToAudioPriority();
  const int32_t rate = output_ ? output_->GetSampleRate() : 0;
  const int64_t period = rate > 0 ? int64_t(bufferFrames_ / 4) * kTicksPerSecond / rate : kDefaultPeriod;
  uint64_t lastTime = StreamTime();
  int64_t handedUntil = 0;
  for (;;) {
    if (pulse.sourceRanDry.load()) {
      // The server asks for nothing more: the thread follows what is left to play, a period at a
      // time at most, and ends once the sink has played the last sample.
      int64_t left = 0;
      if (!TimeLeftToPlay(left, handedUntil)) {
        Zell::Log("failed to get current padding");
        break;
      }
      if (left <= 0) break;
      pulse.WaitEvent(std::chrono::nanoseconds(std::min(left, period) * 100));
      if (running_.load() == 0) {
        pulse.sourceRanDry.store(false);
        break;
      }
      continue;
    }
    if (!pulse.WaitEvent()) {
      // A sink may render far ahead and ask for nothing for a while; only a stream whose playback
      // time stood still through the whole wait is taken for a dead device.
      const uint64_t time = StreamTime();
      if (time != 0 && time != lastTime) {
        lastTime = time;
        continue;
      }
      Zell::Log("exiting audio playback thread: timed out");
      break;
    }
    lastTime = StreamTime();
    if (running_.load() == 0) {
      pulse.sourceRanDry.store(false);
      break;
    }
    if (!FillBuffer(nullptr) && !pulse.sourceRanDry.load()) {
      Zell::Log("exiting audio playback thread: processing failure");
      break;
    }
    RequestTimingUpdate();
  }
  if (pulse.sourceRanDry.load() && playbackEnded_) playbackEnded_();
  {
    std::lock_guard lock(pulse.exitMutex);
    pulse.threadDone = true;
  }
  pulse.exitCondition.notify_all();
}

void AudioPlaybackSession::RequestTimingUpdate() {
  Pulse& pulse = *pulse_;
  const int64_t now = CurrentTime();
  if (now - pulse.lastTimingRequest < kTimingUpdateInterval) return;
  pulse.lastTimingRequest = now;
  PulseServer::ScopedLock lock(pulse.server);
  if (pa_operation* operation = pa_stream_update_timing_info(pulse.stream, nullptr, nullptr))
    pa_operation_unref(operation);
}

void AudioPlaybackSession::Stop() {
  Pulse& pulse = *pulse_;
  pulse.SignalEvent();
  if (pulse.thread.joinable()) {
    std::unique_lock lock(pulse.exitMutex);
    if (!pulse.exitCondition.wait_for(lock, kThreadWait, [&] { return pulse.threadDone; }))
      Zell::Log("audio playback thread failed to exit in a timely manner");
    lock.unlock();
    // Whatever the wait gave, nothing the thread uses is released before it has ended.
    pulse.thread.join();
  }
  const bool deviceStarted = std::exchange(pulse.deviceStarted, false);
  if (pulse.stream != nullptr) {
    PulseServer::ScopedLock lock(pulse.server);
    pulse.server.Wait(pa_stream_cork(pulse.stream, 1, PulseServer::SignalStream, pulse.server.Loop()));
  }
  pulse.lastReturned = 0;
  if (deviceStarted && pulse.clockFrequency != 0) {
    uint64_t position = 0;
    bool exact = false;
    {
      PulseServer::ScopedLock lock(pulse.server);
      exact = ExactStreamTime(position);
    }
    if (exact) {
      if (position > pulse.exactBasePosition)
        playedTime_ += StreamTicks(static_cast<int64_t>(position - pulse.exactBasePosition));
      pulse.exactBasePosition = position;
      return;
    }
    Zell::Log("failed to get audio device position after stop");
  }
  AudioPlaybackSessionXp::Stop();
}

bool AudioPlaybackSession::SetMuted(bool muted) {
  AudioPlaybackSessionXp::SetMuted(muted);
  pulse_->releaseFlags.exchange(muted ? kSilentBuffer : 0);
  return true;
}

bool AudioPlaybackSession::SourceRanDry() const { return pulse_->sourceRanDry.load(); }

}  // namespace Tavrel

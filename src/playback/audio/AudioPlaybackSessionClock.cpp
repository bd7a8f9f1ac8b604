// The audio session's clock: the position the sink plays, from the stream's timing reports (carried
// on between them while the stream plays, never backwards within a run), the exact time of the data
// the server has taken for Start and Stop, and fresh reports of the server to measure the clock by.
#include <algorithm>
#include <chrono>

#include "playback/audio/AudioPlaybackSession.h"
#include "playback/audio/AudioPlaybackSessionPulse.h"
#include "playback/audio/PulseServer.h"

namespace Tavrel {

bool AudioPlaybackSession::ExactStreamTime(uint64_t& time) {
  Pulse& pulse = *pulse_;
  if (pulse.stream == nullptr ||
      !pulse.server.Wait(pa_stream_update_timing_info(pulse.stream, PulseServer::SignalStream, pulse.server.Loop())))
    return false;
  const pa_timing_info* timing = pa_stream_get_timing_info(pulse.stream);
  if (timing == nullptr || timing->read_index_corrupt) return false;
  // Nothing plays from the device buffer now, so the read index is the time played.
  time = pa_bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(timing->read_index, 0)),
                          pa_stream_get_sample_spec(pulse.stream));
  return true;
}

bool AudioPlaybackSession::HeardStreamTime(uint64_t& time) {
  Pulse& pulse = *pulse_;
  const pa_timing_info* timing = pulse.stream != nullptr ? pa_stream_get_timing_info(pulse.stream) : nullptr;
  if (timing == nullptr || timing->read_index_corrupt) return false;
  const pa_sample_spec* samples = pa_stream_get_sample_spec(pulse.stream);
  const auto usec = [samples](int64_t bytes) {
    return pa_bytes_to_usec(uint64_t(std::max<int64_t>(bytes, 0)), samples);
  };
  uint64_t handed = usec(timing->read_index);
  const uint64_t held = timing->sink_usec;
  if (timing->playing) {
    // Carried on since the report while the server plays, but never past the data written: a
    // stalled source stops the clock with the sound. From the report's own stamp, the moment the
    // server answered: the time the request took to reach it (libpulse's transport time, which on a
    // busy machine holds the wait for our own loop to send it) had already played when it measured,
    // and counting it again put the clock that far ahead of the sink.
    uint64_t carried = pa_timeval_age(&timing->timestamp);
    if (!timing->write_index_corrupt) {
      const uint64_t written = usec(timing->write_index);
      carried = written > handed ? std::min(carried, written - handed) : 0;
    }
    handed += carried;
  }
  time = handed > held ? handed - held : 0;
  return true;
}

uint64_t AudioPlaybackSession::StreamTime() {
  PulseServer::ScopedLock lock(pulse_->server);
  pa_usec_t time = 0;
  return pulse_->stream != nullptr && pa_stream_get_time(pulse_->stream, &time) == 0 ? time : 0;
}

void AudioPlaybackSession::ResetPosition(int64_t position) {
  StopIfRunning();
  Pulse& pulse = *pulse_;
  if (pulse.stream != nullptr) {
    PulseServer::ScopedLock lock(pulse.server);
    pulse.server.Wait(pa_stream_flush(pulse.stream, PulseServer::SignalStream, pulse.server.Loop()));
  }
  pulse.pending.SafeRelease();
  basePosition_ = position;
  playedTime_ = 0;
  pulse.deviceBasePosition = 0;
  pulse.exactBasePosition = 0;
  pulse.lastReturned = 0;
}

int64_t AudioPlaybackSession::CurrentTime() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>>(now).count();
}

int64_t AudioPlaybackSession::PlaybackPosition() {
  Pulse& pulse = *pulse_;
  if (!pulse.deviceStarted || pulse.stream == nullptr || pulse.clockFrequency == 0 || pulse.counterFrequency == 0)
    return ScaledSystemTime();
  uint64_t heard = 0;
  bool known = false;
  bool playing = false;
  {
    PulseServer::ScopedLock lock(pulse.server);
    known = HeardStreamTime(heard);
    const pa_timing_info* timing = known ? pa_stream_get_timing_info(pulse.stream) : nullptr;
    playing = timing != nullptr && timing->playing;
  }
  const int64_t now = CurrentTime();
  const int64_t since = pulse.lastReturnedAt != 0 && now > pulse.lastReturnedAt ? now - pulse.lastReturnedAt : 0;
  pulse.lastReturnedAt = now;
  // Once the last sample has played out there is no sound left to follow: the clock carries on with
  // the steady clock, so that the pictures after the end of the sound are reached.
  if (pulse.sourceRanDry.load() && known && !playing) return pulse.Monotonic(pulse.lastReturned + since);
  // Without timing data the clock stands where it stood rather than running on by itself: until the
  // server reports that the sink plays, it stays at the start.
  if (!known) return pulse.Monotonic(pulse.lastReturned);
  return pulse.Monotonic(heard > pulse.deviceBasePosition ? StreamTicks(int64_t(heard - pulse.deviceBasePosition)) : 0);
}

int64_t AudioPlaybackSession::ServerPosition() {
  Pulse& pulse = *pulse_;
  if (!pulse.deviceStarted || pulse.stream == nullptr) return -1;
  PulseServer::ScopedLock lock(pulse.server);
  if (!pulse.server.Wait(pa_stream_update_timing_info(pulse.stream, PulseServer::SignalStream, pulse.server.Loop())))
    return -1;
  pa_usec_t time = 0;
  if (pa_stream_get_time(pulse.stream, &time) != 0) return -1;
  const int64_t played = time > pulse.deviceBasePosition ? StreamTicks(int64_t(time - pulse.deviceBasePosition)) : 0;
  return basePosition_ + playedTime_ + played;
}

bool AudioPlaybackSession::ReportFromServer(ServerReport& report) {
  Pulse& pulse = *pulse_;
  if (!pulse.deviceStarted || pulse.stream == nullptr) return false;
  PulseServer::ScopedLock lock(pulse.server);
  report.sent = CurrentTime();
  if (!pulse.server.Wait(pa_stream_update_timing_info(pulse.stream, PulseServer::SignalStream, pulse.server.Loop())))
    return false;
  report.received = CurrentTime();
  const pa_timing_info* timing = pa_stream_get_timing_info(pulse.stream);
  if (timing == nullptr || timing->read_index_corrupt) return false;
  const uint64_t handed =
      pa_bytes_to_usec(uint64_t(std::max<int64_t>(timing->read_index, 0)), pa_stream_get_sample_spec(pulse.stream));
  const uint64_t time = handed > timing->sink_usec ? handed - timing->sink_usec : 0;
  report.position = basePosition_ + playedTime_ +
                    (time > pulse.deviceBasePosition ? StreamTicks(int64_t(time - pulse.deviceBasePosition)) : 0);
  return true;
}

}  // namespace Tavrel

#include "playback/audio/AudioPlaybackSession.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/application/DApp.h"
#include "core/util/Log.h"
#include "media/tables/AudioChannelLabels.h"
#include "mox/base/FourCC.h"
#include "mox/sample/CLockedDataReference.h"
#include "playback/audio/AudioThreadPriority.h"
#include "playback/audio/PackAc3ForSpdif.h"
#include "playback/audio/PulseServer.h"

namespace Tavrel {
namespace {

using Quillmarsh::Mox::CLockedDataReference;
using Quillmarsh::Mox::CMediaSampleDataReference;
using Quillmarsh::Mox::FourCC;
using Quillmarsh::Mox::RObject;

constexpr uint32_t kAc3 = FourCC("ac-3");
// The server names no device period; 10 ms is the usual one of a sound card, in 100 ns.
constexpr int64_t kDefaultPeriod = 100000;
// Stream times are in microseconds.
constexpr uint64_t kStreamClockFrequency = 1000000;
// How often the playback thread asks the server for fresh timing data, in 100 ns.
constexpr int64_t kTimingUpdateInterval = 200000;  // 20 ms
constexpr uint32_t kSilentBuffer = 2;
constexpr auto kThreadWait = std::chrono::milliseconds(1000);

int32_t PositionLabel(pa_channel_position_t position) {
  switch (position) {
    case PA_CHANNEL_POSITION_MONO:
    case PA_CHANNEL_POSITION_FRONT_CENTER: return static_cast<int32_t>(MoxAudioLabel::Center);
    case PA_CHANNEL_POSITION_FRONT_LEFT: return static_cast<int32_t>(MoxAudioLabel::Left);
    case PA_CHANNEL_POSITION_FRONT_RIGHT: return static_cast<int32_t>(MoxAudioLabel::Right);
    case PA_CHANNEL_POSITION_LFE: return static_cast<int32_t>(MoxAudioLabel::LFE);
    case PA_CHANNEL_POSITION_REAR_LEFT: return static_cast<int32_t>(MoxAudioLabel::LeftBack);
    case PA_CHANNEL_POSITION_REAR_RIGHT: return static_cast<int32_t>(MoxAudioLabel::RightBack);
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER: return static_cast<int32_t>(MoxAudioLabel::LeftCenter);
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER: return static_cast<int32_t>(MoxAudioLabel::RightCenter);
    case PA_CHANNEL_POSITION_REAR_CENTER: return static_cast<int32_t>(MoxAudioLabel::CenterBack);
    case PA_CHANNEL_POSITION_SIDE_LEFT: return static_cast<int32_t>(MoxAudioLabel::LeftSide);
    case PA_CHANNEL_POSITION_SIDE_RIGHT: return static_cast<int32_t>(MoxAudioLabel::RightSide);
    case PA_CHANNEL_POSITION_TOP_CENTER: return static_cast<int32_t>(MoxAudioLabel::TopCenter);
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT: return static_cast<int32_t>(MoxAudioLabel::TopFrontLeft);
    case PA_CHANNEL_POSITION_TOP_FRONT_CENTER: return static_cast<int32_t>(MoxAudioLabel::TopFrontCenter);
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT: return static_cast<int32_t>(MoxAudioLabel::TopFrontRight);
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT: return static_cast<int32_t>(MoxAudioLabel::TopBackLeft);
    case PA_CHANNEL_POSITION_TOP_REAR_CENTER: return static_cast<int32_t>(MoxAudioLabel::TopBackCenter);
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT: return static_cast<int32_t>(MoxAudioLabel::TopBackRight);
    default: return 0;
  }
}

int64_t StreamTicks(int64_t microseconds) {
  return microseconds * AudioPlaybackSessionXp::kTicksPerSecond / static_cast<int64_t>(kStreamClockFrequency);
}

}  // namespace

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
  RObject<CAudioSample> pending;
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

AudioPlaybackSession::AudioPlaybackSession() : pulse_(std::make_unique<Pulse>()) {}

AudioPlaybackSession::~AudioPlaybackSession() {
  StopIfRunning();
  DisconnectStream();
  pulse_->server.Disconnect();
}

bool AudioPlaybackSession::Open() {
  // The stream goes with the device; a thread must not go on writing into it.
  StopIfRunning();
  DisconnectStream();
  pulse_->passThroughRate = 0;
  if (!pulse_->server.Connect()) {
    Zell::Log("failed to create device enumerator");
    return false;
  }
  std::string name;
  if (!pulse_->server.DefaultSinkName(name) || name.empty()) {
    Zell::Log("failed to get default audio playback device");
    return false;
  }
  PulseServer::SinkInfo sink;
  if (!pulse_->server.QuerySink(name, sink)) {
    Zell::Log("failed to acivate device");
    return false;
  }
  deviceId_ = name;
  pulse_->sink = sink;
  return true;
}

void AudioPlaybackSession::Shutdown() {
  StopIfRunning();
  DisconnectStream();
  pulse_->pending.SafeRelease();
  pulse_->passThroughRate = 0;
  pulse_->clockFrequency = 0;
  pulse_->counterFrequency = 0;
  pulse_->deviceBasePosition = 0;
  pulse_->exactBasePosition = 0;
  AudioPlaybackSessionXp::Shutdown();
}

bool AudioPlaybackSession::Close() {
  Shutdown();
  return true;
}

bool AudioPlaybackSession::IsPassThroughFormat(const CAudioProperties* properties) {
  pulse_->passThroughRate = 0;
  if (properties == nullptr || properties->GetFormat() != kAc3 || !pulse_->sink.listsAc3) return false;
  const int32_t rate = properties->GetSampleRate();
  if (rate != 32000 && rate != 44100 && rate != 48000) return false;
  pulse_->passThroughRate = rate;
  return true;
}

bool AudioPlaybackSession::DeviceMixFormat() {
  const pa_sample_spec& samples = pulse_->sink.samples;
  if (pulse_->sink.name.empty() || !pa_sample_spec_valid(&samples)) {
    Zell::Log("Failed to get mix format");
    return false;
  }
  AudioMixFormat format;
  format.tag = AudioMixFormat::kTagExtensible;
  if (pulse_->passThroughRate != 0) {
    // Bursts travel as two channels of 16 bits at the frame's rate.
    format.subFormat = AudioMixFormat::SubFormat::kAc3Spdif;
    format.channels = 2;
    format.sampleRate = pulse_->passThroughRate;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.channelMask = 0x3;
  } else {
    // The server converts float to whatever the sink plays.
    format.subFormat = AudioMixFormat::SubFormat::kFloat;
    format.channels = samples.channels;
    format.sampleRate = static_cast<int32_t>(samples.rate);
    format.bitsPerSample = 32;
    format.blockAlign = 4 * samples.channels;
  }
  if (!InitializeDevice(format)) return false;

  RObject<CAudioProperties> output(new CAudioProperties());
  if (!output) return false;
  // Without a convertible format the properties keep no format code, which a load refuses.
  output_ = output;
  if (!MixFormatToProperties(format, *output)) return true;
  if (pulse_->passThroughRate == 0) {
    // The sink's own positions, where it names any.
    const pa_channel_map& map = pulse_->sink.map;
    const bool named =
        map.channels == samples.channels &&
        std::any_of(map.map, map.map + map.channels, [](pa_channel_position_t p) { return PositionLabel(p) != 0; });
    if (named)
      for (int32_t i = 0; i < map.channels; ++i) output->SetChannelLabel(i, PositionLabel(map.map[i]));
  }
  return true;
}

bool AudioPlaybackSession::InitializeDevice(const AudioMixFormat& format) {
  const int32_t frames = FramesPerPeriod(kDefaultPeriod, format.sampleRate, kMinimumPeriodFrames);
  if (frames <= 0) {
    Zell::Log("failed to get default device period");
    return false;
  }
  Zell::Log("frames per audio device period: %d", frames);
  DisconnectStream();

  PulseServer& server = pulse_->server;
  PulseServer::ScopedLock lock(server);
  pa_context* context = server.Context();
  if (context == nullptr) return false;
  pa_stream* stream = nullptr;
  if (pulse_->passThroughRate != 0) {
    pa_format_info* info = pa_format_info_new();
    info->encoding = PA_ENCODING_AC3_IEC61937;
    pa_format_info_set_rate(info, format.sampleRate);
    pa_format_info_set_channels(info, format.channels);
    stream = pa_stream_new_extended(context, "Tavrel", &info, 1, nullptr);
    pa_format_info_free(info);
  } else {
    const pa_sample_spec samples{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(format.sampleRate),
                                 static_cast<uint8_t>(format.channels)};
    const pa_channel_map* map = pulse_->sink.map.channels == format.channels ? &pulse_->sink.map : nullptr;
    stream = pa_stream_new(context, "Tavrel", &samples, map);
  }
  if (stream == nullptr) {
    Zell::Log("failed to initialize WASAPI device: 0x%x", static_cast<unsigned>(pa_context_errno(context)));
    return false;
  }
  pulse_->stream = stream;
  pulse_->closingStream = false;
  pulse_->streamFrameBytes = static_cast<size_t>(format.blockAlign);
  pa_stream_set_state_callback(stream, Pulse::OnStreamState, pulse_.get());
  pa_stream_set_write_callback(stream, Pulse::OnWriteRequest, pulse_.get());
  pa_stream_set_moved_callback(stream, Pulse::OnMoved, pulse_.get());
  pa_stream_set_underflow_callback(stream, Pulse::OnUnderflow, pulse_.get());

  // Four periods queued, one period per request; playing starts when Start uncorks, and an
  // underrun never waits for a refill.
  const uint32_t periodBytes = static_cast<uint32_t>(frames) * static_cast<uint32_t>(format.blockAlign);
  pa_buffer_attr attributes;
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = 4 * periodBytes;
  attributes.prebuf = 4 * periodBytes;
  attributes.minreq = periodBytes;
  attributes.fragsize = static_cast<uint32_t>(-1);
  // libpulse's estimate of the time runs on while the stream stalls (after the source ran dry, or
  // before a seek) and would hold the next run back if it had to stay monotonic: each run keeps its
  // own positions monotonic instead, and Stop and Start read the exact time.
  // The stream starts corked, so that the prefill cannot start it before Start reads the time.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                    PA_STREAM_NOT_MONOTONIC | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream, deviceId_.c_str(), &attributes, flags, nullptr, nullptr) < 0) {
    Zell::Log("failed to initialize WASAPI device: 0x%x", static_cast<unsigned>(pa_context_errno(context)));
    return false;
  }
  while (pa_stream_get_state(stream) == PA_STREAM_CREATING) pa_threaded_mainloop_wait(server.Loop());
  if (pa_stream_get_state(stream) != PA_STREAM_READY) {
    Zell::Log("failed to initialize WASAPI device: 0x%x", static_cast<unsigned>(pa_context_errno(context)));
    return false;
  }
  const pa_buffer_attr* actual = pa_stream_get_buffer_attr(stream);
  bufferFrames_ = actual != nullptr ? static_cast<uint32_t>(actual->tlength / pulse_->streamFrameBytes) : 0;
  if (bufferFrames_ == 0) {
    Zell::Log("failed to get audio device buffer size");
    return false;
  }
  Zell::Log("initialized audio device in %s + %s mode: %u frames in buffer", "shared", "pull", bufferFrames_);
  return true;
}

void AudioPlaybackSession::DisconnectStream() {
  if (pulse_->stream == nullptr) return;
  PulseServer::ScopedLock lock(pulse_->server);
  pa_stream* stream = std::exchange(pulse_->stream, nullptr);
  pulse_->closingStream = true;
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_set_moved_callback(stream, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  bufferFrames_ = 0;
}

bool AudioPlaybackSession::Configure(const CAudioProperties* source) {
  if (!AudioPlaybackSessionXp::Configure(source)) return false;
  if (!HasDevice()) return true;
  if (pulse_->stream == nullptr) {
    source_.SafeRelease();
    return false;
  }
  pulse_->clockFrequency = kStreamClockFrequency;
  pulse_->counterFrequency = kTicksPerSecond;
  Zell::Log("clock frequencies - audio: %llu, counter: %lld", static_cast<unsigned long long>(pulse_->clockFrequency),
            static_cast<long long>(pulse_->counterFrequency));
  pulse_->ResetEvent();
  // Room for the largest write: a whole buffer, or one pass-through burst.
  const size_t bytes =
      std::max<size_t>(size_t{bufferFrames_} * std::max(output_->GetBytesPerFrame(), 0), kAc3BurstBytes);
  pulse_->scratch.assign(bytes, 0);
  Zell::Log("Beginning audio device: %s (%d channels @ %d Hz)", deviceId_.c_str(), output_->GetChannels(),
            output_->GetSampleRate());
  return true;
}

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

bool AudioPlaybackSession::SetMuted(bool muted) {
  AudioPlaybackSessionXp::SetMuted(muted);
  pulse_->releaseFlags.exchange(muted ? kSilentBuffer : 0);
  return true;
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

bool AudioPlaybackSession::SourceRanDry() const { return pulse_->sourceRanDry.load(); }

bool AudioPlaybackSession::RegisterNotifications() {
  if (pulse_->registered) return true;
  if (!pulse_->server.Connect()) {
    Zell::Log("failed to create audio session notification client");
    return false;
  }
  // Both handlers run on the server's thread, which Disconnect stops before the session goes.
  const bool subscribed = pulse_->server.Subscribe(
      [this](const std::string& name) {
        Zell::Log("OnDefaultDeviceChanged: %s", name.c_str());
        PostDeviceEvent(kDefaultDeviceChanged, name);
      },
      [](bool added, uint32_t index) {
        if (added)
          Zell::Log("OnDeviceAdded: %u", index);
        else
          Zell::Log("OnDeviceRemoved: %u", index);
      });
  if (!subscribed) {
    Zell::Log("failed to register session notification client");
    return false;
  }
  pulse_->registered = true;
  return true;
}

void AudioPlaybackSession::PostDeviceEvent(int event, const std::string& id) {
  std::weak_ptr<AudioPlaybackSession> weak = weak_from_this();
  if (weak.expired()) return;
  Zell::DPerformOnMainThread([weak, event, id] {
    if (auto self = weak.lock()) self->DispatchDeviceEvent(event, id);
  });
}

}  // namespace Tavrel

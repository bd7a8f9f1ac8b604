// The audio session's stream set-up: the server and its default sink, the stream's format (float at
// the sink's rate, or AC-3 pass-through) and buffer, its connection, and the server's device events.
// The playback thread that fills the stream is in AudioPlaybackSessionThread.cpp, the clock in
// AudioPlaybackSessionClock.cpp.
#include "playback/audio/AudioPlaybackSession.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/application/DApp.h"
#include "core/util/Log.h"
#include "media/tables/AudioChannelLabels.h"
#include "playback/audio/AudioPlaybackSessionPulse.h"
#include "playback/audio/PackAc3ForSpdif.h"
#include "playback/audio/PulseServer.h"

namespace Tavrel {
namespace {

using Quillmarsh::Mox::RObject;

// Returns 0 for a position without a label here, such as the auxiliary ones; DeviceMixFormat
// relies on that to tell whether a sink names its speakers at all. Mono shares the centre label,
// and rear and side speakers stay distinct.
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

}  // namespace

// Pulse is complete only where its internal header is included, so the constructor and destructor
// that create and delete it are defined here, not in the class.
AudioPlaybackSession::AudioPlaybackSession() : pulse_(std::make_unique<Pulse>()) {}

// The order matters: the playback thread writes into the stream, and the stream belongs to the
// server's connection, so each goes before what it depends on.
AudioPlaybackSession::~AudioPlaybackSession() {
  StopIfRunning();
  DisconnectStream();
  pulse_->server.Disconnect();
}

bool AudioPlaybackSession::Open() {
  // The stream goes with the device; a thread must not go on writing into it.
  StopIfRunning();
  DisconnectStream();
  // The accepted rate was judged against the previous sink, so IsPassThroughFormat has to be asked
  // again after each Open.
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
  // Stored only once every query has succeeded: a failed Open leaves the earlier device id and
  // sink in place, although the old stream is already gone.
  deviceId_ = name;
  pulse_->sink = sink;
  return true;
}

// Releases the pending sample only after the playback thread has stopped, since that thread uses
// it without a lock. Zero frequencies make PlaybackPosition fall back to the scaled system time
// until Configure sets them again. The server connection is not closed here; the destructor does
// that.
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

// More than a query: the rate it records decides which kind of stream the next DeviceMixFormat
// opens. It is cleared first, so a refusal also cancels an earlier acceptance. AC-3 at 48000 Hz on
// a sink that lists AC-3 records 48000; at 22050 Hz it records 0 and the stream will be float.
// Needs the sink that Open found.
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
    // Two channels of 2 bytes give the 4 bytes per frame below, and mask 0x3 sets the two lowest
    // speaker bits, front left and front right.
    format.channels = 2;
    format.sampleRate = pulse_->passThroughRate;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.channelMask = 0x3;
  } else {
    // The server converts float to whatever the sink plays.
    format.subFormat = AudioMixFormat::SubFormat::kFloat;
    // A six-channel sink gives 4 * 6 = 24 bytes per frame. The channel mask stays 0, unknown,
    // because the speaker labels are taken from the sink's map further down.
    format.channels = samples.channels;
    format.sampleRate = static_cast<int32_t>(samples.rate);
    format.bitsPerSample = 32;
    format.blockAlign = 4 * samples.channels;
  }
  // Runs before output_ is replaced, so when the stream cannot be opened the previous output
  // properties stay as they were.
  if (!InitializeDevice(format)) return false;

  RObject<CAudioProperties> output(new CAudioProperties());
  if (!output) return false;
  // Without a convertible format the properties keep no format code, which a load refuses.
  output_ = output;
  if (!MixFormatToProperties(format, *output)) return true;
  if (pulse_->passThroughRate == 0) {
    // The sink's own positions, where it names any.
    const pa_channel_map& map = pulse_->sink.map;
    // The map must describe as many channels as the sample format, or its indexes would not match
    // the stream's. One recognised position is enough; then every channel is labelled from the
    // map, the unrecognised ones with 0. Otherwise the properties stay as MixFormatToProperties
    // left them.
    const bool named =
        map.channels == samples.channels &&
        std::any_of(map.map, map.map + map.channels, [](pa_channel_position_t p) { return PositionLabel(p) != 0; });
    if (named)
      for (int32_t i = 0; i < map.channels; ++i) output->SetChannelLabel(i, PositionLabel(map.map[i]));
  }
  return true;
}

// Replaces any existing stream with one in the given format and waits until the server has
// accepted or refused it. The pass-through rate, not the format's tag, selects the kind of stream,
// so both must come from the same DeviceMixFormat call.
bool AudioPlaybackSession::InitializeDevice(const AudioMixFormat& format) {
  const int32_t frames = FramesPerPeriod(kDefaultPeriod, format.sampleRate, kMinimumPeriodFrames);
  if (frames <= 0) {
    Zell::Log("failed to get default device period");
    return false;
  }
  Zell::Log("frames per audio device period: %d", frames);
  DisconnectStream();

  PulseServer& server = pulse_->server;
  // Held to the end of the function: libpulse objects may be touched only under the loop lock, and
  // no callback can run until the stream is fully set up or the wait below lets go of it.
  PulseServer::ScopedLock lock(server);
  pa_context* context = server.Context();
  if (context == nullptr) return false;
  pa_stream* stream = nullptr;
  if (pulse_->passThroughRate != 0) {
    pa_format_info* info = pa_format_info_new();
    info->encoding = PA_ENCODING_AC3_IEC61937;
    pa_format_info_set_rate(info, format.sampleRate);
    pa_format_info_set_channels(info, format.channels);
    // The stream keeps its own copy of the format list, so the format is freed right after,
    // whether or not the creation succeeded.
    stream = pa_stream_new_extended(context, "Tavrel", &info, 1, nullptr);
    pa_format_info_free(info);
  } else {
    const pa_sample_spec samples{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(format.sampleRate),
                                 static_cast<uint8_t>(format.channels)};
    // A map with another channel count would make the stream's creation fail; null asks libpulse
    // for its default map.
    const pa_channel_map* map = pulse_->sink.map.channels == format.channels ? &pulse_->sink.map : nullptr;
    stream = pa_stream_new(context, "Tavrel", &samples, map);
  }
  if (stream == nullptr) {
    Zell::Log("failed to initialize WASAPI device: 0x%x", static_cast<unsigned>(pa_context_errno(context)));
    return false;
  }
  // Stored before the connection is tried, so that on any later failure DisconnectStream still
  // finds the stream and releases it.
  pulse_->stream = stream;
  // Has to be false before the state callback can run, or OnStreamState would take the loss of
  // this stream for a deliberate close and not wake the playback thread.
  pulse_->closingStream = false;
  pulse_->streamFrameBytes = static_cast<size_t>(format.blockAlign);
  pa_stream_set_state_callback(stream, Pulse::OnStreamState, pulse_.get());
  pa_stream_set_write_callback(stream, Pulse::OnWriteRequest, pulse_.get());
  pa_stream_set_moved_callback(stream, Pulse::OnMoved, pulse_.get());
  pa_stream_set_underflow_callback(stream, Pulse::OnUnderflow, pulse_.get());

  // Four periods queued, one period per request; playing starts when Start uncorks, and an
  // underrun never waits for a refill.
  const uint32_t periodBytes = static_cast<uint32_t>(frames) * static_cast<uint32_t>(format.blockAlign);
  // Sizes are in bytes. With 1920 frames per period in stereo float, a period is 1920 * 8 = 15360
  // bytes and the target length 61440. The value -1 leaves maxlength to the server, and fragsize
  // concerns recording only.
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
  // Connecting only starts the negotiation. The wait below releases the loop lock while it sleeps,
  // so the loop's thread can run OnStreamState, which signals it at each state change; the state
  // is tested again after each wake-up.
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
  // The server may grant another length than the one requested, so the buffer is counted from what
  // it reports: 61440 bytes at 8 bytes per frame are 7680 frames.
  bufferFrames_ = actual != nullptr ? static_cast<uint32_t>(actual->tlength / pulse_->streamFrameBytes) : 0;
  if (bufferFrames_ == 0) {
    Zell::Log("failed to get audio device buffer size");
    return false;
  }
  Zell::Log("initialized audio device in %s + %s mode: %u frames in buffer", "shared", "pull", bufferFrames_);
  return true;
}

// Does nothing without a stream, so it can be called repeatedly. Expects that no playback thread
// is running, as that thread uses the same pointer.
void AudioPlaybackSession::DisconnectStream() {
  if (pulse_->stream == nullptr) return;
  PulseServer::ScopedLock lock(pulse_->server);
  pa_stream* stream = std::exchange(pulse_->stream, nullptr);
  pulse_->closingStream = true;
  // Callbacks are removed before disconnecting, so the end of the stream reaches none of them and
  // sets no buffer request event.
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_set_moved_callback(stream, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  bufferFrames_ = 0;
}

// Needs the stream from DeviceMixFormat when there is a device; without a device the base class's
// set-up is enough. If the stream is missing, the source taken by the base class is released
// again, so that a failure leaves none behind.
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
  // Drops a request signalled before this point, which would otherwise end the next wait for the
  // event at once.
  pulse_->ResetEvent();
  // Room for the largest write: a whole buffer, or one pass-through burst.
  const size_t bytes =
      std::max<size_t>(size_t{bufferFrames_} * std::max(output_->GetBytesPerFrame(), 0), kAc3BurstBytes);
  // A buffer of 7680 frames at 8 bytes needs 61440 bytes. The inner maximum turns a negative frame
  // size into 0, which would otherwise become a huge unsigned product.
  pulse_->scratch.assign(bytes, 0);
  Zell::Log("Beginning audio device: %s (%d channels @ %d Hz)", deviceId_.c_str(), output_->GetChannels(),
            output_->GetSampleRate());
  return true;
}

bool AudioPlaybackSession::RegisterNotifications() {
  // Repeated calls succeed without subscribing a second time.
  if (pulse_->registered) return true;
  if (!pulse_->server.Connect()) {
    Zell::Log("failed to create audio session notification client");
    return false;
  }
  // Both handlers run on the server's thread, which Disconnect stops before the session goes.
  const bool subscribed = pulse_->server.Subscribe(
      [this](const std::string& name) {
        Zell::Log("OnDefaultDeviceChanged: %s", name.c_str());
        // Already off the UI thread here, so the change is only handed over. Added and removed
        // devices are just logged below and reach no session code.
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

// The queued task holds a weak reference, so a waiting event does not keep the session alive, and
// it is dropped if the session has gone by then. While DispatchDeviceEvent runs, the locked
// reference keeps the session in existence. A session not owned by a shared_ptr has an expired
// weak reference and posts nothing.
void AudioPlaybackSession::PostDeviceEvent(int event, const std::string& id) {
  std::weak_ptr<AudioPlaybackSession> weak = weak_from_this();
  if (weak.expired()) return;
  Zell::DPerformOnMainThread([weak, event, id] {
    if (auto self = weak.lock()) self->DispatchDeviceEvent(event, id);
  });
}

}  // namespace Tavrel

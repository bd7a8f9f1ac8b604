/*
 * Keeps the playback clock and turns source samples into the output's layout, leaving the sound
 * device itself to the derived class. An output format must exist first; Configure then checks the
 * source against it, builds the channel map and decides between copying and converting. StartAt
 * and StopIfRunning wrap the derived Start and Stop with the running word, and CurrentPosition
 * adds the current run to what earlier runs left in playedTime_. ConvertSample reads the formats
 * and the map without a lock, so they must not change before the playback thread has ended.
 */
#include "playback/audio/AudioPlaybackSessionXp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/util/Log.h"
#include "media/tables/AudioChannelLabels.h"
#include "mox/base/FourCC.h"

namespace Tavrel {
namespace {

using Quillmarsh::Mox::CAudioProperties;
using Quillmarsh::Mox::FourCC;
using Quillmarsh::Mox::kOK;

constexpr uint32_t kFloat32 = FourCC("fl32");
constexpr uint32_t kSigned16 = FourCC("twos");
constexpr uint32_t kAc3Format = FourCC("ac-3");

constexpr int32_t Label(MoxAudioLabel label) { return static_cast<int32_t>(label); }

// Whether an output channel labelled `output` may play a source channel labelled `source`.
using LabelRule = bool (*)(int32_t source, int32_t output);

bool SameLabel(int32_t source, int32_t output) { return source == output; }

// A 5.1 source mastered with backs plays on a 5.1 device with sides, and the other way round.
bool BacksAreSides(int32_t source, int32_t output) {
  if (source == output) return true;
  auto pair = [&](MoxAudioLabel a, MoxAudioLabel b) {
    return (source == Label(a) && output == Label(b)) || (source == Label(b) && output == Label(a));
  };
  return pair(MoxAudioLabel::LeftBack, MoxAudioLabel::LeftSide) ||
         pair(MoxAudioLabel::RightBack, MoxAudioLabel::RightSide);
}

// A 6.1 source's back pair plays on a 7.1 device's centre back.
bool CenterBackTakesBacks(int32_t source, int32_t output) {
  // Both backs are accepted for the same output, so when the device has no back pair of its own
  // the source back with the higher index ends up on the centre back; the two are not mixed.
  if (source == output) return true;
  return output == Label(MoxAudioLabel::CenterBack) &&
         (source == Label(MoxAudioLabel::LeftBack) || source == Label(MoxAudioLabel::RightBack));
}

// The caller must have checked count against kMaxChannels, the size of its label arrays.
bool ReadLabels(const CAudioProperties& properties, int32_t count, int32_t* labels) {
  for (int32_t i = 0; i < count; ++i)
    if (properties.GetChannelLabel(i, labels[i]) != kOK) return false;
  return true;
}

// Bytes of one channel's sample; 0 stands for a format that cannot be converted, which includes
// AC-3.
int32_t SampleBytes(uint32_t format) {
  if (format == kFloat32) return 4;
  if (format == kSigned16) return 2;
  return 0;
}

}  // namespace

AudioPlaybackSessionXp::AudioPlaybackSessionXp() {
  // An entry of -1 means that no source channel feeds this output, and ConvertSample writes
  // silence there.
  for (int32_t& entry : channelMap_) entry = -1;
}

AudioPlaybackSessionXp::~AudioPlaybackSessionXp() = default;

// Releasing source_ is what lets Configure be called again. The mute flag and the running word
// keep their values.
void AudioPlaybackSessionXp::Shutdown() {
  source_.SafeRelease();
  output_.SafeRelease();
  deviceId_.clear();
  for (int32_t& entry : channelMap_) entry = -1;
  needsConversion_ = false;
  basePosition_ = 0;
  playedTime_ = 0;
  startTime_ = 0;
  speed_ = 1.0;
  bufferFrames_ = 0;
  withoutDevice_ = false;
}

// The flag is set last because Shutdown clears it, and a failure leaves the session without an
// output. The block of 8 bytes is 2 channels of 4 bytes. With a plain float tag the labels come
// from the default stereo layout, not from the mask.
bool AudioPlaybackSessionXp::OpenWithoutDevice() {
  Shutdown();
  AudioMixFormat format;
  format.tag = AudioMixFormat::kTagFloat;
  format.subFormat = AudioMixFormat::SubFormat::kFloat;
  format.channels = 2;
  format.sampleRate = 48000;
  format.bitsPerSample = 32;
  format.blockAlign = 8;
  format.channelMask = 0x3;
  Quillmarsh::Mox::RObject<CAudioProperties> output(new CAudioProperties());
  if (!output || !MixFormatToProperties(format, *output)) return false;
  output_ = output;
  withoutDevice_ = true;
  return true;
}

bool AudioPlaybackSessionXp::GetProperties(CAudioProperties*& properties) {
  properties = Quillmarsh::Mox::AddRef(output_.get());
  return properties != nullptr;
}

bool AudioPlaybackSessionXp::Configure(const CAudioProperties* source) {
  // A second source format is refused until Shutdown has released the first.
  if (source_) {
    Zell::Log("audio output has already begun");
    return false;
  }
  if (!output_) {
    Zell::Log("audio output has not been configured");
    return false;
  }
  if (source == nullptr) {
    Zell::Log("invalid source audio format");
    return false;
  }
  // Compressed frames are packed, not converted.
  if (source->GetFormat() != kAc3Format) {
    if (source->GetFormat() != kFloat32 && source->GetFormat() != kSigned16) {
      Zell::Log("invalid source audio format");
      return false;
    }
    // Conversion maps one source frame to one output frame and never resamples, so the rates must
    // be equal.
    if (source->GetSampleRate() != output_->GetSampleRate()) {
      Zell::Log("invalid source audio sample rate");
      return false;
    }
    // channelMap_ has kMaxChannels entries, indexed by output channel.
    if (output_->GetChannels() > kMaxChannels) {
      Zell::Log("too many audio output channels");
      return false;
    }
    if (source->GetChannels() > kMaxChannels) {
      Zell::Log("too many audio input channels");
      return false;
    }
    // Frames are read by the source's frame size: one that cannot hold its channels would play silence.
    if (source->GetChannels() < 1 ||
        source->GetBytesPerFrame() < SampleBytes(source->GetFormat()) * source->GetChannels()) {
      Zell::Log("invalid source audio frame size: %d bytes for %d channels", int(source->GetBytesPerFrame()),
                int(source->GetChannels()));
      return false;
    }
    if (!ConfigureChannelMap(source, output_.get())) {
      Zell::Log("failed to configure channel mapping");
      return false;
    }
  }
  // False lets the playback thread copy the bytes unchanged. Stereo 16-bit into stereo float needs
  // conversion because 16 differs from 32 bits; equal widths and counts still need it when a
  // channel moves. AC-3 stays false and is packed instead.
  needsConversion_ = false;
  if (source->GetFormat() != kAc3Format) {
    needsConversion_ =
        source->GetChannels() != output_->GetChannels() || source->GetBitsPerSample() != output_->GetBitsPerSample();
    for (int32_t i = 0; i < source->GetChannels() && !needsConversion_; ++i) needsConversion_ = channelMap_[i] != i;
  }
  // Stored last, so a refused format leaves source_ empty and Configure can be tried again.
  source_.Adopt(new CAudioProperties(source));
  return static_cast<bool>(source_);
}

// With a base of 50000000, 20000000 from earlier runs and 5000000 in this one, the result is
// 75000000, or 7.5 s. The device supplies the last part only when it is really playing; otherwise
// the system clock does.
int64_t AudioPlaybackSessionXp::CurrentPosition() {
  int64_t position = basePosition_ + playedTime_;
  if (running_.load() != 0)
    position += (!muted_ && !withoutDevice_ && speed_ == 1.0) ? PlaybackPosition() : ScaledSystemTime();
  return position;
}

bool AudioPlaybackSessionXp::SetMuted(bool muted) {
  muted_ = muted;
  return true;
}

bool AudioPlaybackSessionXp::ConfigureChannelMap(const CAudioProperties* source, const CAudioProperties* output) {
  // Outputs that find no source below stay at -1 and are silent.
  for (int32_t& entry : channelMap_) entry = -1;
  if (source == nullptr || output == nullptr) return false;
  // A mono source labelled as centre would match neither left nor right, so its one channel is
  // sent to both.
  if (source->GetChannels() == 1 && output->GetChannels() == 2) {
    channelMap_[0] = 0;
    channelMap_[1] = 0;
    return true;
  }
  return MapChannelsByLabel(*source, *output, channelMap_);
}

// Needs startTime_ of the run that is ending, so StopIfRunning clears it only afterwards.
void AudioPlaybackSessionXp::Stop() { playedTime_ += ScaledSystemTime(); }

bool AudioPlaybackSessionXp::StartAt(double speed) {
  // A call while already running succeeds but leaves the speed as it was. The word is set before
  // the playback thread exists, because that thread ends when it reads 0. Start also reads speed_
  // to decide whether to use the device, and startTime_ is taken after it so that prefilling does
  // not count as played time.
  if (running_.exchange(1) == 1) return true;
  speed_ = speed;
  if (!Start()) {
    running_.store(0);
    return false;
  }
  startTime_ = CurrentTime();
  StartPlaybackThread();
  return true;
}

void AudioPlaybackSessionXp::StopIfRunning() {
  // The word drops to 0 before Stop wakes the playback thread, which then sees it and ends. The
  // exchange lets just one caller add the run's time.
  if (running_.exchange(0) == 1) Stop();
  startTime_ = 0;
}

bool AudioPlaybackSessionXp::SetDeviceChangedCallback(DeviceCallback callback) {
  // Stored before registering, so a notification that arrives at once finds it; it stays set even
  // if registering fails.
  deviceChanged_ = std::move(callback);
  return RegisterNotifications();
}

bool AudioPlaybackSessionXp::SetDeviceStateCallback(DeviceCallback callback) {
  deviceState_ = std::move(callback);
  return RegisterNotifications();
}

// A period of 100000 (10 ms) at 48000 Hz gives 480 frames, which a minimum of 1024 doubles to 960
// and then 1920.
int32_t AudioPlaybackSessionXp::FramesPerPeriod(int64_t period, int32_t sampleRate, int32_t minimumFrames) {
  if (period <= 0 || sampleRate <= 0) return 0;
  int64_t frames = period * sampleRate / kTicksPerSecond;
  // Zero has to leave here, since doubling it would never reach the minimum.
  if (frames <= 0) return 0;
  while (frames < minimumFrames) frames *= 2;
  return static_cast<int32_t>(frames);
}

int64_t AudioPlaybackSessionXp::BufferDuration(int32_t framesPerPeriod, int32_t sampleRate) {
  if (sampleRate <= 0) return 0;
  // 1920 frames at 48000 Hz give 1600000, or 160 ms. Adding 0.5 before the cast turns truncation
  // into rounding.
  return static_cast<int64_t>(4.0 * framesPerPeriod * double(kTicksPerSecond) / sampleRate + 0.5);
}

bool AudioPlaybackSessionXp::MixFormatToProperties(const AudioMixFormat& format, CAudioProperties& properties) {
  // The code stays 0 until everything else has succeeded, so a failed call leaves no usable
  // format. Channels are set before the labels because both label functions read the count.
  properties.SetFormat(0);
  properties.SetChannels(format.channels);
  properties.SetSampleRate(format.sampleRate);
  properties.SetBitsPerSample(format.bitsPerSample);
  uint32_t code = 0;
  // Without the extensible tag the sample width alone decides: 32 bits count as float and 16 as
  // signed integers.
  if (format.tag != AudioMixFormat::kTagExtensible) {
    if (format.bitsPerSample == 32)
      code = kFloat32;
    else if (format.bitsPerSample == 16)
      code = kSigned16;
  } else {
    switch (format.subFormat) {
      case AudioMixFormat::SubFormat::kFloat: code = kFloat32; break;
      case AudioMixFormat::SubFormat::kPcm: code = format.bitsPerSample == 16 ? kSigned16 : 0; break;
      case AudioMixFormat::SubFormat::kAc3Spdif: code = kAc3Format; break;
      default: break;
    }
  }
  if (code == 0) return false;
  if (format.tag == AudioMixFormat::kTagExtensible && format.channelMask != 0)
    ChannelMaskToLabels(format.channelMask, properties);
  else if (!SetDefaultChannelLabels(properties))
    return false;
  properties.SetBytesPerFrame(format.blockAlign);
  properties.SetBytesPerPacket(format.blockAlign);
  properties.SetFormat(code);
  return true;
}

// Mask 0x60F on six channels has bits 0 to 3, 9 and 10, giving labels 1, 2, 3, 4, 10 and 11. Bits
// beyond the channel count are ignored, and channels beyond the set bits keep the label they had.
void AudioPlaybackSessionXp::ChannelMaskToLabels(uint32_t mask, CAudioProperties& properties) {
  int32_t channel = 0;
  for (int32_t bit = 0; bit <= 10 && channel < properties.GetChannels(); ++bit)
    if ((mask & (1u << bit)) != 0) properties.SetChannelLabel(channel++, bit + 1);
}

bool AudioPlaybackSessionXp::SetDefaultChannelLabels(CAudioProperties& properties) {
  using L = MoxAudioLabel;
  // Row n - 1 holds the labels for n channels, in channel order.
  static const std::vector<std::vector<L>> kLayouts = {
      {L::Center},
      {L::Left, L::Right},
      {L::Left, L::Right, L::Center},
      {L::Left, L::Right, L::LeftBack, L::RightBack},
      {L::Left, L::Right, L::Center, L::LeftBack, L::RightBack},
      {L::Left, L::Right, L::Center, L::LFE, L::LeftBack, L::RightBack},
      {L::Left, L::Right, L::Center, L::LFE, L::CenterBack, L::LeftSide, L::RightSide},
      {L::Left, L::Right, L::Center, L::LFE, L::LeftBack, L::RightBack, L::LeftSide, L::RightSide},
  };
  const int32_t channels = properties.GetChannels();
  if (channels < 1 || channels > static_cast<int32_t>(kLayouts.size())) {
    Zell::Log("unexpected audio device channel count: %d", channels);
    return false;
  }
  const std::vector<L>& layout = kLayouts[channels - 1];
  for (int32_t i = 0; i < channels; ++i) properties.SetChannelLabel(i, Label(layout[i]));
  return true;
}

// The map is indexed by output and holds source channels. It is not reset here, so the caller must
// fill it with -1 first; on failure it is left untouched.
bool AudioPlaybackSessionXp::MapChannelsByLabel(const CAudioProperties& source, const CAudioProperties& output,
                                                int32_t map[kMaxChannels]) {
  const int32_t sourceChannels = source.GetChannels();
  const int32_t outputChannels = output.GetChannels();
  if (sourceChannels > kMaxChannels || outputChannels > kMaxChannels) return false;
  LabelRule rule = SameLabel;
  if (sourceChannels == 6 && outputChannels == 6)
    rule = BacksAreSides;
  else if (sourceChannels == 7 && outputChannels == 8)
    rule = CenterBackTakesBacks;
  int32_t sourceLabels[kMaxChannels] = {};
  int32_t outputLabels[kMaxChannels] = {};
  if (!ReadLabels(source, sourceChannels, sourceLabels) || !ReadLabels(output, outputChannels, outputLabels))
    return false;
  for (int32_t s = 0; s < sourceChannels; ++s) {
    // Label 0 names no speaker. Without this skip, two unlabelled channels would count as a match.
    if (sourceLabels[s] == 0) continue;
    for (int32_t o = 0; o < outputChannels; ++o) {
      if (rule(sourceLabels[s], outputLabels[o])) {
        // A source channel feeds one output at most. From left, right, centre to a stereo device,
        // the centre finds no match and is dropped.
        map[o] = s;
        break;
      }
    }
  }
  return true;
}

size_t AudioPlaybackSessionXp::ConvertSample(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                                             size_t destinationSize) const {
  if (!source_ || !output_ || source == nullptr || destination == nullptr) return 0;
  const uint32_t from = source_->GetFormat();
  const uint32_t to = output_->GetFormat();
  const bool supported = (from == kFloat32 && to == kFloat32) || (from == kSigned16 && to == kSigned16) ||
                         (from == kSigned16 && to == kFloat32);
  if (!supported) {
    Zell::Log("unexpected audio conversion formats");
    return 0;
  }
  const int32_t inChannels = source_->GetChannels();
  const int32_t outChannels = output_->GetChannels();
  const size_t inBytes = SampleBytes(from);
  const size_t outBytes = SampleBytes(to);
  const size_t inFrameBytes = source_->GetBytesPerFrame();
  const size_t outFrameBytes = output_->GetBytesPerFrame();
  // Frame sizes that cannot hold their channels would read or write past a frame.
  if (inChannels <= 0 || outChannels <= 0 || outChannels > kMaxChannels || inFrameBytes < inBytes * inChannels ||
      outFrameBytes < outBytes * outChannels)
    return 0;
  // Partial frames at the end are dropped: 4098 bytes of 16-bit stereo hold 1024 whole frames,
  // which become 8192 bytes of stereo float.
  const size_t frames = std::min(sourceLength / inFrameBytes, destinationSize / outFrameBytes);
  // The factor is rounded to single precision once, as the device's float path expects.
  const float scale = static_cast<float>(1.0 / 32767.0);
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* in = source + f * inFrameBytes;
    uint8_t* out = destination + f * outFrameBytes;
    for (int32_t c = 0; c < outChannels; ++c) {
      const int32_t fromChannel = channelMap_[c];
      uint8_t* slot = out + c * outBytes;
      if (fromChannel < 0 || fromChannel >= inChannels) {
        std::memset(slot, 0, outBytes);
        continue;
      }
      const uint8_t* sample = in + fromChannel * inBytes;
      if (from == kSigned16 && to == kFloat32) {
        int16_t value;
        // Copied bytewise because the sample may not be aligned for a 16-bit read.
        std::memcpy(&value, sample, sizeof value);
        // 32767 becomes about 1.0, while -32768 lands slightly below -1.0 and is not clamped.
        const float converted = static_cast<float>(value) * scale;
        std::memcpy(slot, &converted, sizeof converted);
      } else {
        // Both formats are equal here, so the input and output samples have the same size.
        std::memcpy(slot, sample, outBytes);
      }
    }
  }
  return frames * outFrameBytes;
}

size_t AudioPlaybackSessionXp::CopySample(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                                          size_t destinationSize) {
  if (source == nullptr || destination == nullptr) return 0;
  // There is no rounding to whole frames; the playback thread fills whatever is missing with
  // silence.
  const size_t bytes = std::min(sourceLength, destinationSize);
  std::memcpy(destination, source, bytes);
  return bytes;
}

int64_t AudioPlaybackSessionXp::ScaledSystemTime() {
  // Two seconds at speed 1.5 give 30000000. The whole run is scaled by one speed, so changing it
  // takes a stop and a new StartAt.
  return static_cast<int64_t>(static_cast<double>(CurrentTime() - startTime_) * speed_);
}

void AudioPlaybackSessionXp::DispatchDeviceEvent(int event, const std::string& id) {
  // Leaving and becoming active share one callback, which receives just the id and not which of
  // the two happened. Events without a callback are dropped.
  if ((event == kDeviceInactive || event == kDeviceActive) && deviceState_) deviceState_(id);
  if (event == kDefaultDeviceChanged && deviceChanged_) deviceChanged_(id);
}

}  // namespace Tavrel

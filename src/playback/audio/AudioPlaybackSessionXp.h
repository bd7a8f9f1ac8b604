#pragma once
// The portable half of the player's audio output and playback clock: the source and output formats,
// the channel map chosen by channel labels, the sample conversion and the position arithmetic, in
// 100-nanosecond units. The device side (AudioPlaybackSession) derives from it. Every operation is
// for the UI thread, except ConvertSample and CopySample, which the playback thread runs while the
// formats stay fixed, and the running word, which any thread may read.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "mox/base/RObject.h"
#include "mox/props/CAudioProperties.h"
#include "mox/sample/CAudioSample.h"
#include "playback/audio/AudioMixFormat.h"

namespace Tavrel {

class AudioPlaybackSessionXp {
 public:
  using CAudioProperties = Quillmarsh::Mox::CAudioProperties;
  using CAudioSample = Quillmarsh::Mox::CAudioSample;
  // Hands over the next source sample with a reference for the session; true without a sample at
  // the end of the source, false on a failure.
  using BufferRequestCallback = std::function<bool(CAudioSample*&)>;
  using PlaybackEndedCallback = std::function<void()>;
  using DeviceCallback = std::function<void(const std::string&)>;

  static constexpr int32_t kMaxChannels = 8;
  static constexpr int64_t kTicksPerSecond = 10000000;  // 100-nanosecond units

  AudioPlaybackSessionXp();
  virtual ~AudioPlaybackSessionXp();
  AudioPlaybackSessionXp(const AudioPlaybackSessionXp&) = delete;
  AudioPlaybackSessionXp& operator=(const AudioPlaybackSessionXp&) = delete;

  // Opens the default output device.
  virtual bool Open() = 0;
  // Where no device can be opened (no sound server): the session takes a stereo float output of
  // 48 kHz that nothing renders, and runs only the clock, so that the media still load and play.
  bool OpenWithoutDevice();
  // False after OpenWithoutDevice, until the next Shutdown.
  bool HasDevice() const { return !withoutDevice_; }
  // Forgets formats, device id, channel map, positions and buffer size; speed 1.0. Callbacks stay.
  virtual void Shutdown();
  virtual bool Close() = 0;
  // True when the device takes the compressed format of these properties as its output.
  virtual bool IsPassThroughFormat(const CAudioProperties* properties) = 0;
  // Initialises the device with its mix format and sets the output properties from it.
  virtual bool DeviceMixFormat() = 0;
  // The output properties with a reference added; false without.
  virtual bool GetProperties(CAudioProperties*& properties);
  // Takes a copy of the source format and builds the channel map to the output.
  virtual bool Configure(const CAudioProperties* source);
  // Position in 100 ns: the reset position, the time played in earlier runs and, while running, the
  // time of this run.
  virtual int64_t CurrentPosition();
  virtual void ResetPosition(int64_t position) = 0;
  virtual bool SetMuted(bool muted);
  // A monotonic clock in 100 ns.
  virtual int64_t CurrentTime() = 0;
  // 100 ns played since the last start, from the device.
  virtual int64_t PlaybackPosition() = 0;
  virtual bool RegisterNotifications() = 0;
  // Builds the channel map from the source to the output; see MapChannelsByLabel.
  virtual bool ConfigureChannelMap(const CAudioProperties* source, const CAudioProperties* output);
  virtual bool Start() = 0;
  virtual void StartPlaybackThread() = 0;
  // Adds the elapsed time of the run to the played time.
  virtual void Stop();

  // Runs at the speed; a speed other than 1.0, a muted session or one without a device runs the
  // clock without the device.
  bool StartAt(double speed);
  void StopIfRunning();

  void SetBufferRequestCallback(BufferRequestCallback callback) { bufferRequest_ = std::move(callback); }
  void SetPlaybackEndedCallback(PlaybackEndedCallback callback) { playbackEnded_ = std::move(callback); }
  // Both also register for device notifications and return whether that succeeded.
  bool SetDeviceChangedCallback(DeviceCallback callback);
  bool SetDeviceStateCallback(DeviceCallback callback);

  // 1 from StartAt until StopIfRunning, else 0. Any thread.
  int32_t Running() const { return running_.load(); }
  bool Muted() const { return muted_; }
  double Speed() const { return speed_; }
  // The device's id (its name on the audio server); "" before Open.
  const std::string& DeviceId() const { return deviceId_; }
  const int32_t* ChannelMap() const { return channelMap_; }
  bool NeedsConversion() const { return needsConversion_; }
  uint32_t BufferFrames() const { return bufferFrames_; }

  // Frames per device period: floor(period x rate / 10^7) doubled while below the minimum. 0 when the
  // period or the rate gives no frame.
  static int32_t FramesPerPeriod(int64_t period, int32_t sampleRate, int32_t minimumFrames);
  // Four periods in 100 ns, rounded to the nearest unit.
  static int64_t BufferDuration(int32_t framesPerPeriod, int32_t sampleRate);
  // Format code, channels, rate, sizes and labels of a mix format; false for a format the session
  // cannot play (the properties then have no format code).
  static bool MixFormatToProperties(const AudioMixFormat& format, CAudioProperties& properties);
  // Speaker bits 0 to 10 in ascending order become labels 1 to 11 of the channels in order.
  static void ChannelMaskToLabels(uint32_t mask, CAudioProperties& properties);
  // The labels of a device that names none, by channel count; false for more than 8 channels.
  static bool SetDefaultChannelLabels(CAudioProperties& properties);
  // For each labelled source channel, the first output channel whose label the rule accepts plays
  // it (a later source channel wins an output). Backs and sides are one for 6 to 6 channels; a
  // centre back takes a source back for 7 to 8. False when a label cannot be read.
  static bool MapChannelsByLabel(const CAudioProperties& source, const CAudioProperties& output,
                                 int32_t map[kMaxChannels]);

  // Converts whole source frames through the channel map into the destination, bounded by both
  // lengths; returns the bytes written (0 for an unsupported pair of formats).
  size_t ConvertSample(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationSize) const;
  // The source bytes as they are, at most the destination's size; returns the bytes copied.
  static size_t CopySample(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t destinationSize);

 protected:
  // truncate((CurrentTime - start time) x speed).
  int64_t ScaledSystemTime();
  void DispatchDeviceEvent(int event, const std::string& id);

  static constexpr int32_t kMinimumPeriodFrames = 1024;
  // Device events: the device left (1) or became active (2), and the default device changed (3).
  static constexpr int kDeviceInactive = 1;
  static constexpr int kDeviceActive = 2;
  static constexpr int kDefaultDeviceChanged = 3;

  std::atomic<int32_t> running_{0};
  BufferRequestCallback bufferRequest_;
  PlaybackEndedCallback playbackEnded_;
  DeviceCallback deviceState_;
  DeviceCallback deviceChanged_;
  Quillmarsh::Mox::RObject<CAudioProperties> source_;
  Quillmarsh::Mox::RObject<CAudioProperties> output_;
  std::string deviceId_;
  int32_t channelMap_[kMaxChannels];
  bool needsConversion_ = false;
  int64_t basePosition_ = 0;
  int64_t playedTime_ = 0;
  int64_t startTime_ = 0;
  double speed_ = 1.0;
  uint32_t bufferFrames_ = 0;
  bool muted_ = false;
  bool withoutDevice_ = false;
};

}  // namespace Tavrel

// The audio path's pull through the optional mixer, the meter feed and the published levels, and a
// run's audio seek. The pull runs on the session's playback thread under mutex_ and takes
// meterMutex_ inside it; nothing takes the two the other way round.
#include "playback/AudioChain.h"

#include <algorithm>
#include <cmath>

#include "core/util/Log.h"
#include "mox/sample/CLockedDataReference.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

namespace {

constexpr uint32_t kChainFloat32 = FourCC("fl32");

}  // namespace

void AudioChain::SetReader(MoxPtr<CAssetAudioReader> reader, long long timeScale) {
  std::lock_guard<std::mutex> lock(mutex_);
  reader_ = std::move(reader);
  timeScale_ = reader_ ? CTimeScale(timeScale) : CTimeScale();
  // Kept in the reader's own time scale, so Length and LengthTicks answer without calling the
  // reader.
  length_ = reader_ ? reader_->GetEndTime() : 0;
  pullPosition_ = 0;
}

// Both pointers change under one lock, so a pull sees the old pair or the new pair, never a reader
// with the other's mixer.
void AudioChain::Commit(MoxPtr<CAssetAudioReader> reader, MoxPtr<CAssetAudioMixer> mixer, long long timeScale) {
  std::lock_guard<std::mutex> lock(mutex_);
  reader_ = std::move(reader);
  mixer_ = std::move(mixer);
  timeScale_ = reader_ ? CTimeScale(timeScale) : CTimeScale();
  length_ = reader_ ? reader_->GetEndTime() : 0;
  pullPosition_ = 0;
}

void AudioChain::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Ended under the lock, so no pull can be inside ReadSample or Mix at that moment; the next one
  // finds no reader and returns false.
  if (reader_) reader_->End();
  reader_.Release();
  if (mixer_) mixer_->End();
  mixer_.Release();
  timeScale_ = CTimeScale();
  length_ = 0;
  pullPosition_ = 0;
}

int64_t AudioChain::IndexedSampleCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_ ? reader_->GetIndexedSampleCount() : 0;
}

MoxPtr<CAssetAudioReader> AudioChain::Reader() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_;
}

MoxPtr<CAssetAudioMixer> AudioChain::Mixer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mixer_;
}

MoxPtr<CAssetAudioComposition> AudioChain::Composition() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_.TypeCast<CAssetAudioComposition>();
}

void AudioChain::PrepareRun(int64_t startTicks, double speed, bool reposition) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool audioPlays = reader_ && !IsSilent(session_.get(), speed);
  // Audio that runs only the clock still ends on it, in the playback tick.
  onClock_ = reader_ && !audioPlays;
  // When the audio does play, ended_ is left as it was; clearing it is up to the caller, through
  // SetEnded.
  if (!audioPlays) {
    ended_ = true;
  } else if (reposition) {
    // The session is stopped here, so its pull does not run against this seek.
    const int64_t position = std::min(timeScale_.FromTicks(startTicks), reader_->GetEndTime());
    // The target was clamped to the end of the sound. With 48000 frames a second and 10 s of
    // audio, a start at 12 s seeks to frame 480000 instead of 576000.
    const Status status = reader_->Seek(position, false);
    if (status < 0) Zell::Log("failed to seek audio reader: %d", status);
    pullPosition_ = position;
  }
}

bool AudioChain::Pull(CAudioSample*& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out = nullptr;
  if (!reader_) return false;
  if (pullPosition_ >= reader_->GetIndexedSampleCount()) {
    Zell::Log("reader has gone past the end of indexed samples");
    return true;
  }
  CAudioSample* raw = nullptr;
  const Status status = reader_->ReadSample(raw);
  // Takes over the returned reference, so each early return below releases the sample.
  MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
  // No data is not a failure: the caller gets true with out still null.
  if ((status >= 0 && !sample) || IsDataState(status)) return true;
  if (status != kOK) {
    Zell::Log("failed audio sample request: %d", status);
    return false;
  }
  // Counts source frames, before any mixing, because the check above compares the position with
  // the reader's indexed count.
  pullPosition_ += sample->GetFrameCount();
  // Metered before the mixer, so the levels belong to the reader's channels and not to those of
  // the mix.
  if (metering_.load()) FeedMeters(sample.get());
  if (!mixer_) {
    out = sample.Detach();
    return true;
  }
  if (mixer_->SetSample(0, sample.get()) != kOK) {
    Zell::Log("failed to add sample to mixer");
    return false;
  }
  CAudioSample* mixed = nullptr;
  if (mixer_->Mix(mixed) != kOK) {
    // Mix may have set a sample in spite of its failure; the temporary releases it.
    MoxPtr<CAudioSample>::FromReturned(mixed);
    Zell::Log("failed to get sample from mixer");
    return false;
  }
  out = mixed;
  return true;
}

int64_t AudioChain::PullPosition() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pullPosition_;
}

// Called with mutex_ held (the reader's properties), from the pull.
void AudioChain::FeedMeters(CAudioSample* sample) {
  if (!sample || sample->GetPackets() < 1 || !reader_) return;
  MoxPtr<CAudioProperties> properties = MoxPtr<CAudioProperties>::FromReturned(reader_->GetProperties());
  // Only 32-bit float samples are measured; with other formats the levels stay as they are.
  if (!properties || properties->GetFormat() != kChainFloat32 || properties->GetChannels() < 1) return;
  const size_t channels = size_t(properties->GetChannels());
  MoxPtr<CMediaSampleDataReference> data = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  if (!data) return;
  // Must live as long as the values are read, since they point into the locked data.
  CLockedDataReference locked(data.get());
  if (!locked.IsLocked() || !locked.GetData()) return;
  // Never more values than the locked data holds, whatever the packet count says.
  const size_t n = std::min(size_t(sample->GetPackets()) * channels, locked.GetLength() / sizeof(float));
  const float* values = reinterpret_cast<const float*>(locked.GetData());

  std::lock_guard<std::mutex> lock(meterMutex_);
  if (levels_.size() != channels) levels_.resize(channels, kMeterFloor);
  // Until the last loop the entries hold linear peaks, so they start at 0 and not at the floor in
  // dB. The lock keeps GetMeterLevels from seeing them half converted.
  std::fill(levels_.begin(), levels_.end(), 0.0);
  for (size_t i = 0; i < n; ++i) {
    // Samples are interleaved: with two channels, value 5 belongs to channel 1.
    double& level = levels_[i % channels];
    level = std::max(level, std::fabs(double(values[i])));
  }
  // A peak of 1.0 gives 0 dB and 0.5 about -6 dB. Silence gives minus infinity from log10(0),
  // which the floor raises to -72.
  for (double& level : levels_) level = std::max(20.0 * std::log10(level), kMeterFloor);
}

void AudioChain::ResetMeterLevels() {
  // Reader() has released mutex_ again before meterMutex_ is taken, so the two locks are not
  // nested here.
  MoxPtr<CAssetAudioReader> reader = Reader();
  MoxPtr<CAudioProperties> properties =
      MoxPtr<CAudioProperties>::FromReturned(reader ? reader->GetProperties() : nullptr);
  std::lock_guard<std::mutex> lock(meterMutex_);
  levels_.clear();
  if (properties && properties->GetChannels() >= 1) levels_.assign(size_t(properties->GetChannels()), kMeterFloor);
}

bool AudioChain::SetMetering(bool on) {
  // exchange returns the former value, so only a change from on to off resets the levels;
  // switching off twice does nothing.
  if (metering_.exchange(on) && !on) {
    std::lock_guard<std::mutex> lock(meterMutex_);
    std::fill(levels_.begin(), levels_.end(), kMeterFloor);
  }
  return true;
}

bool AudioChain::GetMeterLevels(std::vector<double>& out) {
  MoxPtr<CAssetAudioReader> reader = Reader();
  if (!reader) return false;
  MoxPtr<CAudioProperties> properties = MoxPtr<CAudioProperties>::FromReturned(reader->GetProperties());
  if (!properties || properties->GetChannels() < 1) return false;
  std::lock_guard<std::mutex> lock(meterMutex_);
  // Goes by the reader's channel count, not by levels_: before the first feed, or after a change
  // of reader, channels without an entry read as the floor. Values are appended, so the caller
  // clears the vector if it reuses it.
  for (size_t c = 0; c < size_t(properties->GetChannels()); ++c)
    out.push_back(c < levels_.size() ? levels_[c] : kMeterFloor);
  return true;
}

}  // namespace Tavrel

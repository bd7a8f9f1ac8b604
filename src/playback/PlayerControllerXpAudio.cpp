// The audio path: the session's pull through the optional mixer, the meter feed and the published
// levels, the master gain, the session's mute and the per-channel mutes and solos. The pull runs on
// the session's playback thread under the audio mutex and takes the meter mutex inside it; nothing
// takes the two the other way round. Everything else is for the UI thread.
#include <algorithm>
#include <cmath>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/DPreferences.h"
#include "core/util/Log.h"
#include "mox/sample/CLockedDataReference.h"
#include "playback/PlayerControllerXp.h"

using namespace Quillmarsh::Mox;

namespace {

// FeedMeters reads the sample bytes as floats, so it accepts this format alone; with another
// format it returns before touching the levels.
constexpr uint32_t kFloat32 = FourCC("fl32");

}  // namespace

// The result and out are read together: true with a sample is audio to play, true with out still
// null means nothing is left to read, and false means there is no reader or that reading or mixing
// failed.
bool PlayerControllerXp::PullAudioSample(CAudioSample*& out) {
  std::lock_guard<std::mutex> lock(audioMutex_);
  out = nullptr;
  if (!audioReader_) return false;
  if (pullPosition_ >= audioReader_->GetIndexedSampleCount()) {
    Zell::Log("reader has gone past the end of indexed samples");
    return true;
  }
  CAudioSample* raw = nullptr;
  const Status status = audioReader_->ReadSample(raw);
  // The returned pointer is wrapped before the status is looked at, so a sample that comes back
  // along with an error is still released.
  MoxPtr<CAudioSample> sample = MoxPtr<CAudioSample>::FromReturned(raw);
  if (IsReadFinished(status, bool(sample))) return true;
  if (status != kOK) {
    Zell::Log("failed audio sample request: %d", status);
    return false;
  }
  // The position moves on before metering and mixing, so frames whose mix then fails still count
  // as read and are not asked for again.
  pullPosition_ += sample->GetFrameCount();
  // The meters see what the reader delivered, one level for each of its channels, and not the
  // mixer's output.
  if (metering_.load()) FeedMeters(sample.get());
  if (!audioMixer_) {
    // Without a mixer the reader's sample goes straight out, and Detach passes its reference to
    // the caller; on the mixer path the local pointer drops it on return.
    out = sample.Detach();
    return true;
  }
  if (audioMixer_->SetSample(0, sample.get()) != kOK) {
    Zell::Log("failed to add sample to mixer");
    return false;
  }
  CAudioSample* mixed = nullptr;
  if (audioMixer_->Mix(mixed) != kOK) {
    // The temporary takes whatever a failed mix left in the pointer and releases it at once.
    MoxPtr<CAudioSample>::FromReturned(mixed);
    Zell::Log("failed to get sample from mixer");
    return false;
  }
  out = mixed;
  return true;
}

// Called with the audio mutex held (the reader's properties), from the pull.
void PlayerControllerXp::FeedMeters(CAudioSample* sample) {
  // Each call replaces the levels with the peaks of this one sample; nothing is carried over or
  // decays from the sample before.
  if (!sample || sample->GetPackets() < 1 || !audioReader_) return;
  MoxPtr<CAudioProperties> properties = MoxPtr<CAudioProperties>::FromReturned(audioReader_->GetProperties());
  if (!properties || properties->GetFormat() != kFloat32 || properties->GetChannels() < 1) return;
  const size_t channels = size_t(properties->GetChannels());
  MoxPtr<CMediaSampleDataReference> data = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  if (!data) return;
  CLockedDataReference locked(data.get());
  if (!locked.IsLocked() || !locked.GetData()) return;
  // Never more values than the locked data holds, whatever the packet count says.
  const size_t n = std::min(size_t(sample->GetPackets()) * channels, locked.GetLength() / sizeof(float));
  const float* values = reinterpret_cast<const float*>(locked.GetData());

  std::lock_guard<std::mutex> lock(meterMutex_);
  if (levels_.size() != channels) levels_.resize(channels, kMeterFloor);
  // The levels hold plain magnitudes until the last loop turns them into decibels; the meter mutex
  // covers both steps, so GetMeterLevels cannot see a half-made value.
  std::fill(levels_.begin(), levels_.end(), 0.0);
  for (size_t i = 0; i < n; ++i) {
    // The channels are interleaved: with two of them, values 0, 2 and 4 go to the first level and
    // 1, 3 and 5 to the second.
    double& level = levels_[i % channels];
    level = std::max(level, std::fabs(double(values[i])));
  }
  // A peak of 1.0 becomes 0 dB and 0.5 about -6 dB. A silent channel gives minus infinity, which
  // max lifts to kMeterFloor.
  for (double& level : levels_) level = std::max(20.0 * std::log10(level), kMeterFloor);
}

// Gives every channel of the current reader the floor level, or leaves the list empty without one.
// The reader and its properties are fetched first, so that no outside call is made with the meter
// mutex held.
void PlayerControllerXp::ResetMeterLevels() {
  MoxPtr<CAssetAudioReader> reader = CurrentAudioReader();
  MoxPtr<CAudioProperties> properties =
      MoxPtr<CAudioProperties>::FromReturned(reader ? reader->GetProperties() : nullptr);
  std::lock_guard<std::mutex> lock(meterMutex_);
  levels_.clear();
  if (properties && properties->GetChannels() >= 1) levels_.assign(size_t(properties->GetChannels()), kMeterFloor);
}

bool PlayerControllerXp::SetMetering(bool on) {
  // The exchange tells a real switch-off from a repeated one, so the levels drop to the floor only
  // when metering was on before.
  if (metering_.exchange(on) && !on) {
    std::lock_guard<std::mutex> lock(meterMutex_);
    std::fill(levels_.begin(), levels_.end(), kMeterFloor);
  }
  return true;
}

// Appends one level per channel to out and does not clear it first, so the caller passes an empty
// vector. False means no reader or no channels, and out is then untouched.
bool PlayerControllerXp::GetMeterLevels(std::vector<double>& out) {
  MoxPtr<CAssetAudioReader> reader = CurrentAudioReader();
  if (!reader) return false;
  MoxPtr<CAudioProperties> properties = MoxPtr<CAudioProperties>::FromReturned(reader->GetProperties());
  if (!properties || properties->GetChannels() < 1) return false;
  std::lock_guard<std::mutex> lock(meterMutex_);
  // The list may still be shorter than the channel count, as before the first metered sample; the
  // missing channels read as the floor.
  for (size_t c = 0; c < size_t(properties->GetChannels()); ++c)
    out.push_back(c < levels_.size() ? levels_[c] : kMeterFloor);
  return true;
}

bool PlayerControllerXp::IsFrontmostDocument() const {
  const std::shared_ptr<Zell::DObject> document = documentObject_.lock();
  const std::shared_ptr<Zell::DApplication> application = Zell::DApp();
  if (!document || !application) return false;
  return application->AsObjectForKeyPath(Zell::DApplicationXp::kFrontmostDocument) == document;
}

// A key that was never set reads as false, the same as when there are no preferences at all.
bool PlayerControllerXp::PreferenceBool(const std::string& key) const {
  const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs();
  return preferences && preferences->IsPopulatedForKeyPath(key) && preferences->AsBoolForKeyPath(key);
}

void PlayerControllerXp::UpdateMeterLevels() {
  // The session is tested before it is used, and the frontmost check comes last. When a condition
  // fails, metering stops and an empty list is published in place of old levels.
  const bool metering =
      IsBusy() && audioSession_ && !IsAudioSilent(audioSession_.get(), audioSession_->Speed()) && IsFrontmostDocument();
  SetMetering(metering);
  std::vector<double> levels;
  if (metering) GetMeterLevels(levels);
  if (presentation_) presentation_->SetMeterLevels(std::move(levels));
}

void PlayerControllerXp::RefreshMeters() { UpdateMeterLevels(); }

void PlayerControllerXp::ApplyMasterGain() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  // The composition is fetched only when there is a model, so the next line needs to test the
  // composition alone. The volume bars are redrawn in either case.
  MoxPtr<CAssetAudioComposition> composition = model ? AudioComposition() : MoxPtr<CAssetAudioComposition>();
  if (composition) composition->SetMasterGain(float(model->AsDoubleForKeyPath("Volume")));
  UpdateVolumeBars();
}

// Rewrites the gain of every readable mapping to 0 or 1 from the matrix. The gain read back is not
// used, while source, output and phase are written back as they were.
void PlayerControllerXp::ApplyChannelMutes() {
  MoxPtr<CAssetAudioComposition> composition = AudioComposition();
  if (!composition || !presentation_) return;
  const std::shared_ptr<Tavrel::AudioChannelMatrix> matrix = presentation_->channelMatrix();
  const std::vector<std::vector<bool>> silenced = matrix ? matrix->MutedChannels() : std::vector<std::vector<bool>>();
  const int32_t tracks = int32_t(presentation_->audioTracks().size());
  for (int32_t t = 0; t < tracks; ++t) {
    for (int32_t m = 0; m < composition->GetMappingCount(t); ++m) {
      int32_t source = 0;
      int32_t output = 0;
      float gain = 0.0f;
      float phase = 0.0f;
      if (composition->GetMapping(t, m, source, output, gain, phase) != kOK) continue;
      // The table may have fewer tracks or channels than the composition, and whatever it does not
      // cover stays audible. With one track of {false, true}, source 0 of track 0 gets gain 1,
      // source 1 gets 0, and track 1 gets 1 throughout.
      const bool off = size_t(t) < silenced.size() && source >= 0 && size_t(source) < silenced[t].size() &&
                       silenced[t][size_t(source)];
      composition->SetMapping(t, source, output, off ? 0.0f : 1.0f, phase);
    }
  }
}

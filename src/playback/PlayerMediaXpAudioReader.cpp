// The player's audio loading: the audio session with its device and mix format, the audio reader
// (pass-through or the flat composition) with its mixer and down-mix table. UI thread only; the audio
// commit takes the audio mutex because the session's thread pulls from what it commits.
#include "playback/PlayerMediaXp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/application/DApp.h"
#include "core/util/Log.h"
#include "media/tables/AudioChannelLabels.h"
#include "mox/base/FourCC.h"
#include "mox/reader/CAssetReader2.h"
#include "playback/PlayerControllerXp.h"
#include "playback/audio/AudioPlaybackSession.h"

using namespace Quillmarsh::Mox;

namespace {

// LoadAudio plays the track undecoded only when both the presentation's pass-through properties
// and the session's mix format carry this code.
constexpr uint32_t kAc3 = FourCC("ac-3");

// Channel labels of the down-mix table.
constexpr int32_t kLeft = int32_t(MoxAudioLabel::Left);
constexpr int32_t kRight = int32_t(MoxAudioLabel::Right);
constexpr int32_t kCenter = int32_t(MoxAudioLabel::Center);
constexpr int32_t kLfe = int32_t(MoxAudioLabel::LFE);
constexpr int32_t kLeftBack = int32_t(MoxAudioLabel::LeftBack);
constexpr int32_t kRightBack = int32_t(MoxAudioLabel::RightBack);
constexpr int32_t kLeftSide = int32_t(MoxAudioLabel::LeftSide);
constexpr int32_t kRightSide = int32_t(MoxAudioLabel::RightSide);

// The labels of the properties, one per channel (at most 16); false when they cannot be read.
bool LabelsOf(const CAudioProperties* properties, std::vector<int32_t>& labels) {
  int8_t raw[16];
  int32_t count = 0;
  if (CAssetReader2::GetLabelsForProperties(raw, count, properties) != kOK) return false;
  labels.assign(raw, raw + count);
  return true;
}

// Label 0 counts as no label. An empty list gives true as well, because all_of over nothing is
// true.
bool AllUnlabelled(const std::vector<int32_t>& labels) {
  return std::all_of(labels.begin(), labels.end(), [](int32_t label) { return label == 0; });
}

}  // namespace

std::shared_ptr<Tavrel::AudioPlaybackSessionXp> PlayerMediaXp::NewAudioSession() {
  return std::make_shared<Tavrel::AudioPlaybackSession>();
}

// Makes the session once and wires its callbacks; later calls return at the first test, so a
// session that was closed is used again with the same callbacks.
bool PlayerMediaXp::CreateAudioSession() {
  if (audio_.Session()) return true;
  audio_.SetSession(NewAudioSession());
  if (!audio_.Session()) {
    ShowErrorMessage("Unable to create audio session.");
    return false;
  }
  // The callbacks hold the player weakly, so a session that outlives it neither keeps it alive nor
  // calls into a dead object.
  std::weak_ptr<PlayerControllerXp> weak = Player().WeakSelf();
  // The session hands server events to the UI thread itself.
  audio_.Session()->SetDeviceChangedCallback([weak](const std::string&) {
    if (auto player = weak.lock()) player->ReopenAudio();
  });
  audio_.Session()->SetBufferRequestCallback([weak](CAudioSample*& out) {
    // Cleared first, so a pull that arrives after the player is gone returns false with no sample
    // in out.
    out = nullptr;
    auto player = weak.lock();
    return player ? player->PullAudioSample(out) : false;
  });
  audio_.Session()->SetPlaybackEndedCallback([weak] {
    // Posted without taking the player here: the playback thread must never hold its last reference,
    // nor make the application (it belongs to the UI thread).
    Zell::DPerformOnMainThread([weak] {
      if (auto player = weak.lock()) player->EndOfStream(PlayerControllerXp::kAudioStream);
    });
  });
  // The session starts from the document's own Mute alone. The rule for inactive players is
  // applied later, by UpdateInactiveMute.
  if (const std::shared_ptr<Zell::DObject> model = DocumentModel())
    audio_.Session()->SetMuted(model->AsBoolForKeyPath("Mute"));
  return true;
}

// True means there is a session LoadAudio can load for, which includes one running without a
// device. Each failure after the session exists closes it but keeps the object for the next
// attempt.
bool PlayerMediaXp::OpenAudioSession() {
  if (!presentation_ || !CreateAudioSession()) return false;
  if (!HasAudioTracks()) {
    audio_.Session()->Close();
    return false;
  }
  if (!audio_.Session()->Open()) {
    Zell::Log("Failed to open audio session.");
    audio_.Session()->Close();
    // Without a sound server the media still load and play, on the clock alone.
    if (!audio_.Session()->OpenWithoutDevice()) return false;
    // This early return skips the pass-through question and the mix format test below, which
    // concern a real device.
    AnnounceNoSoundOutput();
    return true;
  }
  if (presentation_->IsSingleIdentityAudioTrack()) {
    // A sink that takes the compressed format makes the mix format below that format.
    if (MoxPtr<CAudioProperties> passthrough = presentation_->PassthroughAudioProperties())
      audio_.Session()->IsPassThroughFormat(passthrough.get());
  }
  // Asked after the pass-through question, since that call can change the mix format. Its own
  // result is dropped above: a refusal just leaves the mix format as it was.
  if (!audio_.Session()->DeviceMixFormat()) {
    Zell::Log("Unable to configure audio session.");
    audio_.Session()->Close();
    return false;
  }
  return true;
}

void PlayerMediaXp::OpenAudioPath() {
  // Sound that cannot be read (no decoder for a track) leaves the pictures on the clock alone, as a
  // movie without sound tracks plays: a device stream nothing feeds would never start.
  if (OpenAudioSession() && !LoadAudio()) audio_.Session()->Close();
}

// Builds everything in locals and commits last: read the session's format, make the reader and
// perhaps a mixer, begin them, configure the session, then hand them to the chain. A false return
// therefore means nothing new was committed, and OpenAudioPath answers it by closing the session.
bool PlayerMediaXp::LoadAudio() {
  if (!presentation_ || !audio_.Session()) return false;
  CAudioProperties* rawOutput = nullptr;
  if (!audio_.Session()->GetProperties(rawOutput)) return false;
  MoxPtr<CAudioProperties> output = MoxPtr<CAudioProperties>::FromReturned(rawOutput);
  // The composition below is built from this format and sample rate and the mixer from the channel
  // count, so a zero in one of them ends the load here.
  if (!output || output->GetFormat() == 0 || output->GetChannels() == 0 || output->GetSampleRate() == 0) return false;

  MoxPtr<CAudioProperties> passthrough = presentation_->PassthroughAudioProperties();
  if (!passthrough)
    Zell::Log("Loading composite audio track");
  else
    Zell::Log("Loading audio track (fcc: %s)", FourCCToString(passthrough->GetFormat()).c_str());

  MoxPtr<CAssetAudioReader> reader;
  MoxPtr<CAssetAudioMixer> mixer;
  // Raw streaming needs ac-3 on both sides; an ac-3 track with another output format goes through
  // the composition. If the raw reader cannot be made, reader stays null and the composition is
  // tried next.
  if (passthrough && passthrough->GetFormat() == kAc3 && output->GetFormat() == kAc3) {
    reader = presentation_->CreateCompressedAudioReader();
    if (!reader)
      Zell::Log("failed to create passthrough audio reader (ac-3)");
    else
      Zell::Log("streaming raw ac-3 audio");
  }
  if (!reader) {
    MoxPtr<CAssetAudioComposition> composition =
        presentation_->CreateFlatCompositionAudioReader(output->GetFormat(), output->GetSampleRate());
    if (!composition) {
      Zell::Log("failed to create audio composition reader");
      return false;
    }
    MoxPtr<CAudioProperties> mixed = MoxPtr<CAudioProperties>::FromReturned(composition->GetProperties());
    // Only the composition can get a mixer; the raw reader never does. When CreateAudioMixer
    // fails, mixer stays null and the composition is played without one.
    if (mixed && NeedsAudioMixer(mixed.get(), output.get())) mixer = CreateAudioMixer(mixed.get(), output.get());
    reader = composition.TypeCast<CAssetAudioReader>();
  }

  if (reader->Begin() != kOK) {
    Zell::Log("failed to being audio reader.");
    return false;
  }
  if (mixer && mixer->Begin() != kOK) {
    Zell::Log("failed to begin audio mixer");
    return false;
  }
  // Asked after Begin, and of the mixer when there is one, because it is the last stage and its
  // format is the one the session receives.
  MoxPtr<CAudioProperties> played =
      MoxPtr<CAudioProperties>::FromReturned(mixer ? mixer->GetProperties() : reader->GetProperties());
  if (!played) {
    Zell::Log("failed to get audio session properties");
    return false;
  }
  if (!audio_.Session()->Configure(played.get())) {
    Zell::Log("failed to begin audio session");
    return false;
  }
  CommitAudio(reader, mixer, played->GetTimeScale());
  // Has to follow CommitAudio, because AudioComposition asks the chain for what was just
  // committed. Without a document model the gain is 1.
  if (MoxPtr<CAssetAudioComposition> composition = AudioComposition()) {
    const std::shared_ptr<Zell::DObject> model = DocumentModel();
    composition->SetMasterGain(model ? float(model->AsDoubleForKeyPath("Volume")) : 1.0f);
  }
  return true;
}

void PlayerMediaXp::CommitAudio(MoxPtr<CAssetAudioReader> reader, MoxPtr<CAssetAudioMixer> mixer, long long timeScale) {
  audio_.Commit(std::move(reader), std::move(mixer), timeScale);
}

void PlayerMediaXp::CloseAudioReaders() { audio_.Close(); }

// Compares channel counts first: six channels into two need a mixer whatever their labels. With
// equal counts the labels decide, and labels that cannot be read mean no mixer.
bool PlayerMediaXp::NeedsAudioMixer(const CAudioProperties* input, const CAudioProperties* output) {
  if (!input || !output) return false;
  if (input->GetChannels() != output->GetChannels()) return true;
  std::vector<int32_t> in;
  std::vector<int32_t> out;
  if (!LabelsOf(input, in)) {
    Zell::Log("failed to get audio input labels. passing audio straight through.");
    return false;
  }
  if (!LabelsOf(output, out)) {
    Zell::Log("failed to get audio output labels. passing audio straight through.");
    return false;
  }
  // Unlabelled input is sent to the mixer because AudioMixerMappings gives such channels labels of
  // its own.
  if (in.empty() || AllUnlabelled(in)) {
    Zell::Log("audio input has no labels. will mix.");
    return true;
  }
  if (out.empty() || AllUnlabelled(out)) {
    Zell::Log("audio output has no labels. passing audio straight through.");
    return false;
  }
  // The order counts too: left, right against right, left differs, so the mixer is used to swap
  // the channels.
  return in != out;
}

std::vector<PlayerMediaXp::AudioMixerMapping> PlayerMediaXp::AudioMixerMappings(std::vector<int32_t> in,
                                                                                const std::vector<int32_t>& out) {
  // Index of the first output channel with this label, or -1 when there is none; map below drops
  // entries whose output is -1.
  const auto firstOutput = [&out](int32_t label) {
    const auto it = std::find(out.begin(), out.end(), label);
    return it == out.end() ? -1 : int32_t(it - out.begin());
  };
  const int32_t left = firstOutput(kLeft);
  const int32_t right = firstOutput(kRight);
  // Two unlabelled channels are taken as a stereo pair. With another count they all become center,
  // so a single channel reaches both left and right of a stereo output. This must come before the
  // side labels are looked up.
  if (AllUnlabelled(in)) {
    if (in.size() == 2)
      in = {kLeft, kRight};
    else
      std::fill(in.begin(), in.end(), kCenter);
  }
  const auto has = [&in](int32_t label) { return std::find(in.begin(), in.end(), label) != in.end(); };
  const bool leftSide = has(kLeftSide);
  const bool rightSide = has(kRightSide);
  const float minus3 = CAssetAudioComposition::DecibelToLinear(-3.0);
  // The squares of the two gains add up to 1 (0.76 + 0.24), so a surround channel keeps its power
  // when split: about 0.872 to the near side and 0.490 to the far side.
  const float major = float(std::sqrt(0.76));
  const float minor = float(std::sqrt(0.24));

  std::vector<AudioMixerMapping> mappings;
  const auto map = [&mappings](int32_t j, int32_t o, float gain, float phase) {
    if (o >= 0) mappings.push_back({j, o, gain, phase});
  };
  // Example, left, right, center, LFE and both backs into stereo: left and right map at 1, center
  // goes to both at about 0.708, LFE is dropped, and each back is split 0.872 and 0.490. That
  // makes eight mappings.
  for (int32_t j = 0; j < int32_t(in.size()); ++j) {
    const int32_t label = in[j];
    // Reached when only some channels lack a label; such a channel is left out. Testing it before
    // firstOutput keeps it from matching an unlabelled output.
    if (label == 0) continue;
    if (const int32_t o = firstOutput(label); o >= 0) {
      map(j, o, 1.0f, 0.0f);
    } else if (left < 0 || right < 0) {
      map(j, left, minus3, 0.0f);
      map(j, right, minus3, 0.0f);
    } else if (label == kLfe) {
      continue;
    } else if (label == kLeftBack && leftSide) {
      // When the input has side channels as well, the back channel goes whole to its own side and
      // the side channel takes the split below.
      map(j, left, 1.0f, 0.0f);
    } else if (label == kLeftBack || label == kLeftSide) {
      map(j, left, major, -90.0f);
      map(j, right, minor, 90.0f);
    } else if (label == kRightBack && rightSide) {
      map(j, right, 1.0f, 0.0f);
    } else if (label == kRightBack || label == kRightSide) {
      map(j, left, minor, -90.0f);
      map(j, right, major, 90.0f);
    } else {
      // Center and the labels not handled above go equally to both sides, 3 dB down.
      map(j, left, minus3, 0.0f);
      map(j, right, minus3, 0.0f);
    }
  }
  return mappings;
}

std::vector<PlayerMediaXp::AudioMixerMapping> PlayerMediaXp::ScaledToFullScale(
    std::vector<AudioMixerMapping> mappings) {
  // Sums the absolute gains per output and divides where the sum passes 1, so full-scale inputs
  // cannot add up beyond full scale. In the stereo example the left sum is 1 + 0.708 + 0.872 +
  // 0.490, about 3.07, so its gain of 1 becomes about 0.326. Sums of 1 or less are left alone,
  // never raised. All sums are taken before the first gain changes.
  std::map<int32_t, double> sums;
  for (const AudioMixerMapping& m : mappings) sums[m.outChannel] += std::fabs(double(m.gain));
  for (AudioMixerMapping& m : mappings)
    if (const double sum = sums[m.outChannel]; sum > 1.0) m.gain = float(double(m.gain) / sum);
  return mappings;
}

MoxPtr<CAssetAudioMixer> PlayerMediaXp::CreateAudioMixer(const CAudioProperties* input,
                                                         const CAudioProperties* output) {
  if (!input || !output) return {};
  MoxPtr<CAudioProperties> outputCopy = MoxPtr<CAudioProperties>::Create(output);
  MoxPtr<CAudioProperties> inputCopy = MoxPtr<CAudioProperties>::Create(input);
  MoxPtr<CAssetAudioMixer> mixer =
      outputCopy ? MoxPtr<CAssetAudioMixer>::Create(outputCopy.get()) : MoxPtr<CAssetAudioMixer>();
  if (!mixer) {
    Zell::Log("failed to create audio mixer");
    return {};
  }
  if (!inputCopy || mixer->AddSource(inputCopy.get()) != kOK) {
    Zell::Log("failed to add audio mixer source");
    return {};
  }
  // The max keeps a negative channel count from turning into a huge size, and the labels start at
  // 0, meaning unlabelled.
  std::vector<int32_t> in(size_t(std::max(0, input->GetChannels())), 0);
  for (int32_t c = 0; c < int32_t(in.size()); ++c) input->GetChannelLabel(c, in[c]);
  std::vector<int32_t> out(size_t(std::max(0, output->GetChannels())), 0);
  for (int32_t c = 0; c < int32_t(out.size()); ++c) output->GetChannelLabel(c, out[c]);
  // The table is scaled as a whole before it is set, since each gain depends on the others for the
  // same output. Source 0 is the one added above.
  for (const AudioMixerMapping& m : ScaledToFullScale(AudioMixerMappings(std::move(in), out)))
    mixer->SetMapping(0, m.inChannel, m.outChannel, m.gain, m.phase);
  return mixer;
}

MoxPtr<CAssetAudioComposition> PlayerMediaXp::AudioComposition() { return audio_.Composition(); }

MoxPtr<CAssetAudioReader> PlayerMediaXp::CurrentAudioReader() { return audio_.Reader(); }

MoxPtr<CAssetAudioMixer> PlayerMediaXp::CurrentAudioMixer() { return audio_.Mixer(); }

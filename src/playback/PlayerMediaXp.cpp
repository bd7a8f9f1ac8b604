// The player's media loading: the document and the reload on a change of its edit mode, the audio
// session, the audio reader with its mixer and down-mix table, the video reader with its decoder
// threads and format negotiation, the subtitle reader, the audio-only reopen after a device change
// and the partial reloads. UI thread only; the audio commit takes the audio mutex because the
// session's thread pulls from what it commits.
#include "playback/PlayerMediaXp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include "app/application/DApp.h"
#include "core/util/Log.h"
#include "media/asset/MoxAsset.h"
#include "media/tables/AudioChannelLabels.h"
#include "mox/base/FourCC.h"
#include "mox/format/AudioFormat.h"
#include "mox/props/CodeBookProperty.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAudioIndexer.h"
#include "mox/reader/CVideoIndexer.h"
#include "playback/CachingVideoReader.h"
#include "playback/IPlayerDocument.h"
#include "playback/PlayerControllerXp.h"
#include "playback/audio/AudioPlaybackSession.h"
#include "video/drawing/VideoFormatHooks.h"
#include "views/alert/DAlertXp.h"
#include "views/window/DWindowXp.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace {

constexpr uint32_t kAc3 = FourCC("ac-3");
const std::string kEditModeChanging = "EditModeChanging";
const std::string kEditModeChanged = "EditModeChanged";
const std::string kPresentationKey = "Presentation";
const std::string kEditModeKey = "EditMode";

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

bool AllUnlabelled(const std::vector<int32_t>& labels) {
  return std::all_of(labels.begin(), labels.end(), [](int32_t label) { return label == 0; });
}

}  // namespace

PlayerControllerXp& PlayerMediaXp::Player() { return static_cast<PlayerControllerXp&>(*this); }

const PlayerControllerXp& PlayerMediaXp::Player() const { return static_cast<const PlayerControllerXp&>(*this); }

void PlayerMediaXp::SetDocument(std::shared_ptr<Zell::DObject> document, std::shared_ptr<Zell::DObject> model) {
  documentObject_ = document;
  Player().documentModel = std::move(model);
}

std::shared_ptr<Zell::DObject> PlayerMediaXp::DocumentModel() const { return Player().documentModel(); }

std::shared_ptr<Tavrel::IPlayerDocument> PlayerMediaXp::PlayerDocument() const {
  return std::dynamic_pointer_cast<Tavrel::IPlayerDocument>(documentObject_.lock());
}

void PlayerMediaXp::LoadMedia() {
  Player().Stop(PlayerControllerXp::kStopClosing, PlayState::Paused);
  if (!presentation_) return;
  OpenAudioPath();
  AnnounceSoundWithoutDecoder();
  ResetMeterLevels();
  if (HasVideoTrack()) {
    LoadVideo();
    Player().VideoQueueCapacity();
  }
  if (HasSubtitleTrack()) LoadSubtitles();
  CacheReaderExtents();
  ApplyChannelMutes();
}

// --- Decoder threads ---

int32_t PlayerMediaXp::DecoderThreadsFor(const CVideoProperties* properties, unsigned cores) {
  constexpr double kPixelsPerThread = 1920.0 * 1080.0 * 30.0;
  const int32_t most = int32_t(std::clamp<unsigned>(cores, 1, 64));
  if (!properties) return 1;
  const double fps = properties->GetFrameRate().ToDouble();
  const double rate =
      double(properties->GetWidth()) * double(properties->GetHeight()) * (std::isfinite(fps) && fps > 0 ? fps : 30.0);
  if (!(rate > 0)) return 1;
  // A little under the full rate still counts as one (29.97 is 30 here).
  const double threads = std::ceil(rate / kPixelsPerThread - 0.01);
  return threads >= double(most) ? most : std::max<int32_t>(1, int32_t(threads));
}

int32_t PlayerMediaXp::LookAheadThreadsFor(unsigned cores) {
  const int32_t most = int32_t(std::clamp<unsigned>(cores, 1, 64));
  return most >= 6 ? most - 2 : most;
}

// --- The document and its edit modes ---

void PlayerMediaXp::ObserveDocumentActions() {
  const std::shared_ptr<Zell::DSharable> self = Player().Sharable();
  const std::shared_ptr<Zell::DDocument> document = Player().document_();
  // A document given up no longer reloads this player.
  if (const std::shared_ptr<Zell::DObject> previous = observedDocument_.lock(); previous && previous != document) {
    previous->RemoveObserver(self, kEditModeChanging);
    previous->RemoveObserver(self, kEditModeChanged);
  }
  observedDocument_ = document;
  if (!document) return;
  documentObject_ = document;
  document->AddObserver(self, kEditModeChanging,
                        Player().Weakly([](PlayerControllerXp& player) { player.mediaReloadPending_ = true; }));
  document->AddObserver(self, kEditModeChanged, Player().Weakly([](PlayerControllerXp& player) {
    if (!player.mediaReloadPending_) return;
    player.mediaReloadPending_ = false;
    player.PresentationChanged();
  }));
}

void PlayerMediaXp::PresentationChanged() {
  Player().Stop(PlayerControllerXp::kStopClosing, PlayState::Paused);
  const std::shared_ptr<Zell::DObject> document = documentObject_.lock();
  if (!document) return;
  Player().SetPresentation(std::dynamic_pointer_cast<SPresentation>(document->AsObjectForKeyPath(kPresentationKey)),
                           document->AsFourForKeyPath(kEditModeKey));
  LoadMedia();
  Player().UpdateWindowTitle();
  Player().UpdateDuration();
  Player().UpdateVideoViewContent();
  ApplyChannelMutes();
  Player().RequestWash(PlayerControllerXp::kWashTime | PlayerControllerXp::kWashTrimMarks);
  // The frame at the kept position, from the new presentation.
  Player().Seek(Player().TransportModel()->positionTicks());
}

bool PlayerMediaXp::HasAudioTracks() const { return presentation_ && !presentation_->audioTracks().empty(); }

bool PlayerMediaXp::HasVideoTrack() const { return presentation_ && presentation_->VideoTrack() != nullptr; }

std::shared_ptr<MoxSubtitleTrack> PlayerMediaXp::ShownSubtitleTrack() const {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  return model ? std::dynamic_pointer_cast<MoxSubtitleTrack>(model->AsObjectForKeyPath("ShowSubtitleTrack")) : nullptr;
}

bool PlayerMediaXp::HasSubtitleTrack() const { return ShownSubtitleTrack() != nullptr; }

// --- Audio ---

std::shared_ptr<Tavrel::AudioPlaybackSessionXp> PlayerMediaXp::NewAudioSession() {
  return std::make_shared<Tavrel::AudioPlaybackSession>();
}

bool PlayerMediaXp::CreateAudioSession() {
  if (audio_.Session()) return true;
  audio_.SetSession(NewAudioSession());
  if (!audio_.Session()) {
    ShowErrorMessage("Unable to create audio session.");
    return false;
  }
  std::weak_ptr<PlayerControllerXp> weak = Player().WeakSelf();
  // The session hands server events to the UI thread itself.
  audio_.Session()->SetDeviceChangedCallback([weak](const std::string&) {
    if (auto player = weak.lock()) player->ReopenAudio();
  });
  audio_.Session()->SetBufferRequestCallback([weak](CAudioSample*& out) {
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
  if (const std::shared_ptr<Zell::DObject> model = DocumentModel())
    audio_.Session()->SetMuted(model->AsBoolForKeyPath("Mute"));
  return true;
}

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
    AnnounceNoSoundOutput();
    return true;
  }
  if (presentation_->IsSingleIdentityAudioTrack()) {
    // A sink that takes the compressed format makes the mix format below that format.
    if (MoxPtr<CAudioProperties> passthrough = presentation_->PassthroughAudioProperties())
      audio_.Session()->IsPassThroughFormat(passthrough.get());
  }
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

bool PlayerMediaXp::LoadAudio() {
  if (!presentation_ || !audio_.Session()) return false;
  CAudioProperties* rawOutput = nullptr;
  if (!audio_.Session()->GetProperties(rawOutput)) return false;
  MoxPtr<CAudioProperties> output = MoxPtr<CAudioProperties>::FromReturned(rawOutput);
  if (!output || output->GetFormat() == 0 || output->GetChannels() == 0 || output->GetSampleRate() == 0) return false;

  MoxPtr<CAudioProperties> passthrough = presentation_->PassthroughAudioProperties();
  if (!passthrough)
    Zell::Log("Loading composite audio track");
  else
    Zell::Log("Loading audio track (fcc: %s)", FourCCToString(passthrough->GetFormat()).c_str());

  MoxPtr<CAssetAudioReader> reader;
  MoxPtr<CAssetAudioMixer> mixer;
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
  if (in.empty() || AllUnlabelled(in)) {
    Zell::Log("audio input has no labels. will mix.");
    return true;
  }
  if (out.empty() || AllUnlabelled(out)) {
    Zell::Log("audio output has no labels. passing audio straight through.");
    return false;
  }
  return in != out;
}

std::vector<PlayerMediaXp::AudioMixerMapping> PlayerMediaXp::AudioMixerMappings(std::vector<int32_t> in,
                                                                                const std::vector<int32_t>& out) {
  const auto firstOutput = [&out](int32_t label) {
    const auto it = std::find(out.begin(), out.end(), label);
    return it == out.end() ? -1 : int32_t(it - out.begin());
  };
  const int32_t left = firstOutput(kLeft);
  const int32_t right = firstOutput(kRight);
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
  const float major = float(std::sqrt(0.76));
  const float minor = float(std::sqrt(0.24));

  std::vector<AudioMixerMapping> mappings;
  const auto map = [&mappings](int32_t j, int32_t o, float gain, float phase) {
    if (o >= 0) mappings.push_back({j, o, gain, phase});
  };
  for (int32_t j = 0; j < int32_t(in.size()); ++j) {
    const int32_t label = in[j];
    if (label == 0) continue;
    if (const int32_t o = firstOutput(label); o >= 0) {
      map(j, o, 1.0f, 0.0f);
    } else if (left < 0 || right < 0) {
      map(j, left, minus3, 0.0f);
      map(j, right, minus3, 0.0f);
    } else if (label == kLfe) {
      continue;
    } else if (label == kLeftBack && leftSide) {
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
      map(j, left, minus3, 0.0f);
      map(j, right, minus3, 0.0f);
    }
  }
  return mappings;
}

std::vector<PlayerMediaXp::AudioMixerMapping> PlayerMediaXp::ScaledToFullScale(
    std::vector<AudioMixerMapping> mappings) {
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
  std::vector<int32_t> in(size_t(std::max(0, input->GetChannels())), 0);
  for (int32_t c = 0; c < int32_t(in.size()); ++c) input->GetChannelLabel(c, in[c]);
  std::vector<int32_t> out(size_t(std::max(0, output->GetChannels())), 0);
  for (int32_t c = 0; c < int32_t(out.size()); ++c) output->GetChannelLabel(c, out[c]);
  for (const AudioMixerMapping& m : ScaledToFullScale(AudioMixerMappings(std::move(in), out)))
    mixer->SetMapping(0, m.inChannel, m.outChannel, m.gain, m.phase);
  return mixer;
}

MoxPtr<CAssetAudioComposition> PlayerMediaXp::AudioComposition() { return audio_.Composition(); }

MoxPtr<CAssetAudioReader> PlayerMediaXp::CurrentAudioReader() { return audio_.Reader(); }

MoxPtr<CAssetAudioMixer> PlayerMediaXp::CurrentAudioMixer() { return audio_.Mixer(); }

// --- Video ---

MoxPtr<CAssetVideoReader> PlayerMediaXp::CreateDecompressedVideoReader(int32_t threads) {
  return presentation_ ? presentation_->CreateDecompressedVideoReader(threads).TypeCast<CAssetVideoReader>()
                       : MoxPtr<CAssetVideoReader>();
}

uint32_t PlayerMediaXp::ChooseVideoFormat(const CVideoProperties* native) {
  return Tavrel::VideoFormatHooks::ChooseVideoFormat(native);
}

uint32_t PlayerMediaXp::PickVideoFormat(CValueList<unsigned int>* formats) {
  return Tavrel::VideoFormatHooks::PickVideoFormat(videoSurface_.get(), formats);
}

bool PlayerMediaXp::GetVideoGraphicsContext(CGraphicsContext*& out) {
  return Tavrel::VideoFormatHooks::GetVideoGraphicsContext(out);
}

bool PlayerMediaXp::CreateGraphicsContext(CGraphicsContext*& out) {
  return Tavrel::VideoFormatHooks::CreateGraphicsContext(videoSurface_.get(), out);
}

void PlayerMediaXp::LoadVideo() {
  if (!presentation_ || !Player().VideoViewObject()) return;
  MoxPtr<CVideoProperties> native = presentation_->VideoProperties();
  if (!native)
    Zell::Log("The video track properties could not be read.");
  else
    Zell::Log("Encoded video format: %s", FourCCToString(native->GetFormat()).c_str());

  // The thread count is given when the reader is made: changing it later starts the decoder again.
  const int32_t threads = native ? DecoderThreadsFor(native.get(), std::thread::hardware_concurrency()) : 0;
  MoxPtr<CAssetVideoReader> reader = CreateDecompressedVideoReader(threads);
  if (!reader) {
    ShowErrorAlert("The video media could not be read.", "It may be unsupported.");
    return;
  }
  MoxPtr<CAssetVideoDecompressor> decompressor = reader.TypeCast<CAssetVideoDecompressor>();
  if (decompressor && decompressor->ReadMetadata(1) < 0)
    ShowWarningAlert("The video metadata could not be read.", "Timecode may be lost.");
  if (decompressor) Zell::Log("video decoder threads: %d", int(decompressor->GetDecoderThreads()));

  if (!videoSurface_) videoSurface_ = CreateVideoSurface();
  if (!videoSurface_) {
    ShowErrorMessage("Unable to create video surface.");
    return;
  }
  if (videoSurface_->Properties()) {
    Zell::Log("attempt to load video reader when video surface already has format");
    videoSurface_->ResetFormat();
  }

  // A reader other than the decoder offers the one format it delivers.
  MoxPtr<CValueList<unsigned int>> formats;
  if (decompressor) {
    formats = MoxPtr<CValueList<unsigned int>>::FromReturned(decompressor->GetOutputFormats());
  } else if (MoxPtr<CVideoProperties> own = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties())) {
    formats = MoxPtr<CValueList<unsigned int>>::Create();
    if (formats) formats->Add(own->GetFormat());
  }
  if (!formats || formats->GetCount() == 0) {
    Zell::Log("failed to get list of video reader output formats");
    return;
  }
  if (Zell::IsLoggingEnabled()) {
    std::string list;
    for (auto* node = formats->GetHead(); node; node = node->next)
      list += (list.empty() ? "" : ", ") + FourCCToString(node->value->Get());
    Zell::Log("available decompressed video formats: %s", list.c_str());
  }
  uint32_t format = native ? ChooseVideoFormat(native.get()) : 0;
  if (format == 0) format = PickVideoFormat(formats.get());
  if (format == 0) format = videoSurface_->DefaultMoxFormat();
  Zell::Log("using decompressed video format: %s", FourCCToString(format).c_str());

  CGraphicsContext* rawContext = nullptr;
  if (!GetVideoGraphicsContext(rawContext)) {
    Zell::Log("failed to create playback graphics context");
    return;
  }
  MoxPtr<CGraphicsContext> context = MoxPtr<CGraphicsContext>::FromReturned(rawContext);
  if (decompressor) decompressor->SetOutputFormat(format);
  if (reader->Begin() < 0) {
    ShowErrorMessage("An error occurred while reading the video.");
    return;
  }

  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties());
  if (!properties) {
    Zell::Log("failed to get video reader properties after calling Begin");
    return;
  }
  if (properties->GetTimeScale() < 1) {
    ShowErrorMessage("An invalid video timescale was encountered.");
    return;
  }
  if (properties->GetFrameDuration() < 1) {
    ShowErrorMessage("An invalid video frame duration was encountered.");
    return;
  }
  const auto rate = properties->GetFrameRate();
  if (rate.numerator == 0 || rate.denominator == 0) {
    ShowErrorMessage("An invalid video frame rate was encountered.");
    return;
  }
  if (!videoSurface_->SetFormat(properties.get(), nullptr)) {
    Zell::Log("failed to initialize the video surface");
    return;
  }
  UpdateDeinterlace();
  // Backward steps take frames from the cache; playback turns it off (see VideoChain::SetFrameCaching).
  const std::shared_ptr<MoxVideoTrack> videoTrack = presentation_->VideoTrack();
  MoxPtr<CVideoIndexer> videoIndexer = videoTrack ? videoTrack->VideoIndexer() : MoxPtr<CVideoIndexer>();
  MoxPtr<Tavrel::CachingVideoReader> cached = MoxPtr<Tavrel::CachingVideoReader>::FromReturned(
      Tavrel::CachingVideoReader::Create(reader.get(), Tavrel::CachingVideoReader::KeyFramesOf(videoIndexer.get())));
  if (cached && cached->Begin() == kOK) {
    // The group of pictures before the frame shown is decoded ahead on a reader made as this one, on
    // threads of its own count (LookAheadThreadsFor).
    if (decompressor) {
      const int32_t aheadThreads = LookAheadThreadsFor(std::thread::hardware_concurrency());
      cached->SetLookAhead([presentation = presentation_, format, aheadThreads]() -> MoxPtr<CAssetVideoReader> {
        MoxPtr<CAssetVideoDecompressor> own = presentation->CreateDecompressedVideoReader(aheadThreads);
        if (!own) return {};
        own->ReadMetadata(1);
        own->SetOutputFormat(format);
        MoxPtr<CAssetVideoReader> begun;
        if (own->Begin() >= 0) begun.Acquire(own.get());
        return begun;
      });
    }
    reader.Acquire(cached.get());
  }
  Player().SetVideoReader(reader);
}

void PlayerMediaXp::UpdateDeinterlace() {
  if (!videoSurface_) return;
  const std::shared_ptr<MoxVideoTrack> track = presentation_ ? presentation_->VideoTrack() : nullptr;
  videoSurface_->deinterlace = track && track->deinterlacingMode() == MoxVideoTrack::DeinterlacingModes::SingleRate;
}

// --- Subtitles ---

bool PlayerMediaXp::LoadSubtitles() {
  if (subtitlePicker_) subtitlePicker_->End();
  subtitlePicker_.reset();
  const std::shared_ptr<MoxSubtitleTrack> track = ShownSubtitleTrack();
  if (!track) return true;
  if (!Player().CurrentVideoReader()) {
    Zell::Log("attempt to load subtitles with no video");
    return false;
  }
  MoxPtr<MoxSubtitleConverter> converter = MoxPtr<MoxSubtitleConverter>::FromReturned(track->CreateConverter());
  if (!converter) {
    Zell::Log("failed to create subtitle reader for current presentation");
    return false;
  }
  CGraphicsContext* rawContext = nullptr;
  if (!CreateGraphicsContext(rawContext)) {
    Zell::Log("failed to create graphics context for subtitle reader");
    return false;
  }
  MoxPtr<CGraphicsContext> context = MoxPtr<CGraphicsContext>::FromReturned(rawContext);

  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  int32_t channel = model ? model->AsInt32ForKeyPath("ClosedCaptionChannel") : 0;
  if (channel < 0) channel = 0;
  Zell::DSize size = model ? model->AsSizeForKeyPath("DisplaySize") : Zell::DSize();
  if (!(size.width > 0 && size.height > 0)) {
    const std::shared_ptr<Zell::DWindowBase> window = Player().Window();
    const Zell::DSize minimum = window ? window->AsSizeForKeyPath(Zell::DWindowXp::kMinSize) : Zell::DSize();
    size = Zell::DSize(minimum.width + 2.0, minimum.height - NonVideoHeight());
  }
  int32_t width = int32_t(size.width);
  int32_t height = int32_t(size.height);
  if (width <= 0 || height <= 0) {
    width = 640;
    height = 360;
  }
  subtitleBitmapWidth_ = width;
  subtitleBitmapHeight_ = height;

  if (converter->SetGraphicsContext(context.get()) < 0) {
    Zell::Log("failed to set graphics context on subtitle reader");
    return false;
  }
  if (converter->SetProperty(CodeBookProperty::SubtitleBitmapWidth, 4, &width) < 0) {
    Zell::Log("failed to set width on subtitle reader");
    return false;
  }
  if (converter->SetProperty(CodeBookProperty::SubtitleBitmapHeight, 4, &height) < 0) {
    Zell::Log("failed to set height on subtitle reader");
    return false;
  }
  const bool xds = false;
  if (converter->SetProperty(CodeBookProperty::SubtitleCaptionChannel, 4, &channel) < 0 ||
      converter->SetProperty(CodeBookProperty::SubtitleCaptionXDS, 1, &xds) < 0) {
    Zell::Log("failed to set channel on subtitle reader");
    return false;
  }
  if (converter->Begin() != kOK) {
    Zell::Log("failed to begin subtitle reader.");
    return false;
  }
  const CTimeScale scale(converter->GetTimeScale());
  const int64_t duration = track->duration();
  const long long trackScale = track->timeScale();
  const int64_t end =
      duration > 0 && trackScale > 0 ? scale.FromTicks(CTimeScale(trackScale).ToTicks(duration)) : INT64_MAX;
  MoxSubtitleCursor cursor;
  cursor.converter = converter;
  subtitlePicker_ = std::make_shared<Tavrel::SubtitleSamplePicker>(std::move(cursor), scale, end);
  return true;
}

// --- Extents and reloads ---

void PlayerMediaXp::CacheReaderExtents() {
  audioExtent_ = audio_.IndexedSampleCount();
  videoExtent_ = Player().CurrentVideoReader() ? Player().CurrentVideoReader()->GetIndexedLength() : 0;
}

void PlayerMediaXp::ReloadAudioPath() {
  if (audio_.Session()) audio_.Session()->Shutdown();
  CloseAudioReaders();
  OpenAudioPath();
  ResetMeterLevels();
  reposition_ = true;
}

void PlayerMediaXp::ReopenAudio() {
  if (!HasAudioTracks()) return;
  Player().TransportModel()->ClearActions();
  Player().TransportModel()->PerformWhenReady([this] {
    const bool busy = STransportModel::IsBusyState(Player().CurrentPlayState());
    const double speed = Player().TransportModel()->playbackSpeed();
    Player().Stop(PlayerControllerXp::kStopPlayback, busy ? PlayState::Restarting : Player().CurrentPlayState());
    const int64_t position = audio_.Session() ? audio_.Session()->CurrentPosition() : 0;
    ReloadAudioPath();
    CacheReaderExtents();
    ApplyChannelMutes();
    Player().Seek(position);
    if (busy) Player().PlayAtSpeed(speed);
  });
}

void PlayerMediaXp::ReloadParts(bool audio, bool subtitles) {
  if (!audio && !subtitles) return;
  const uint32_t bits =
      (audio ? PlayerControllerXp::kWashAudio : 0) | (subtitles ? PlayerControllerXp::kWashSubtitles : 0);
  Player().PerformWithRestart([this, bits] { Player().ApplyWashReloads(bits); });
}

// --- Alerts ---

void PlayerMediaXp::ShowErrorAlert(const std::string& message, const std::string& informative) {
  Zell::Log("%s %s", message.c_str(), informative.c_str());
  if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window()))
    window->RunAlert(Zell::DAlertXp::kError, "", message, informative, {}, nullptr);
}

void PlayerMediaXp::ShowWarningAlert(const std::string& message, const std::string& informative) {
  Zell::Log("%s %s", message.c_str(), informative.c_str());
  if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window()))
    window->ShowWarning(message, informative);
}

namespace {
// Once a run: every document without sound has the same cause. UI thread only.
bool noSoundOutputAnnounced = false;
}  // namespace

void PlayerMediaXp::ForgetNoSoundOutputAnnounced() { noSoundOutputAnnounced = false; }

void PlayerMediaXp::AnnounceNoSoundOutput() {
  if (std::exchange(noSoundOutputAnnounced, true)) return;
  ShowWarningAlert(kNoSoundOutputMessage, kNoSoundOutputInformative);
}

void PlayerMediaXp::AnnounceSoundWithoutDecoder() {
  if (!presentation_) return;
  std::vector<std::string> named;
  for (const auto& track : presentation_->audioTracks()) {
    if (!track) continue;
    const MoxPtr<CAudioIndexer> indexer = track->AudioIndexer();
    if (!indexer || indexer->GetDecoderStatus() == kOK) continue;
    const std::shared_ptr<MoxAsset> asset = track->Asset();
    if (!undecodableAnnounced_.emplace(asset ? asset->ReaderPath() : std::string(), track->TrackIndex()).second)
      continue;
    const MoxPtr<CAudioProperties> properties = MoxPtr<CAudioProperties>::FromReturned(indexer->GetProperties());
    const uint32_t code = properties ? properties->GetFormat() : 0;
    const char* name = code != 0 ? AudioFormat::GetName(code) : nullptr;
    const std::string format = code == 0 ? "no format described"
                               : name    ? std::string(name) + " - '" + FourCCToString(code) + "'"
                                         : "'" + FourCCToString(code) + "'";
    const std::string label = track->trackLabel();
    named.push_back((label.empty() ? std::string() : label + " ") + "(" + format + ")");
  }
  if (named.empty()) return;
  std::string list = named.front();
  for (size_t i = 1; i < named.size(); ++i) list += (i + 1 == named.size() ? " and " : ", ") + named[i];
  const bool one = named.size() == 1;
  // The flat mix needs every track: none of the sound plays.
  ShowWarningAlert((one ? "The audio track " : "The audio tracks ") + list + " cannot be played.",
                   one ? "No decoder reads its format. The movie plays without sound."
                       : "No decoder reads their formats. The movie plays without sound.");
}

void PlayerMediaXp::ShowErrorMessage(const std::string& message) {
  Zell::Log("%s", message.c_str());
  if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window())) window->ShowError(message);
}

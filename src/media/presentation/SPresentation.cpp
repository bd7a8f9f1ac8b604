/*
 * Collects copies of audio tracks from several assets into one list and derives the playback mix,
 * the durations and the mute state from it. Assigning the list drives the rest: the property
 * change reaches DidChangeProperty, which rebuilds the track controller and the channel matrix, so
 * adding or replacing tracks has to go through an assignment. SecondaryAudioChanged assigns the
 * estimate and the list first and calls UpdateDuration last, because that reads both. Readers are
 * made from the list or the asset at each call and are not kept.
 */
#include "media/presentation/SPresentation.h"

#include <algorithm>

#include "core/util/Log.h"
#include "media/base/CheckedConversion.h"
#include "mox/time/CTimeScale.h"

using namespace Quillmarsh::Mox;

SPresentation::SPresentation() = default;
SPresentation::~SPresentation() = default;

const std::string& SPresentation::ModelTypeName() const {
  static const std::string name = "Presentation";
  return name;
}

void SPresentation::Init() {
  Zell::DModelObject::Init();
  asset = Zell::DCreate<MoxAsset>();
  channelMatrix = Zell::DCreate<Tavrel::AudioChannelMatrix>();
  // The observer follows later changes of the asset's video track; the direct call below covers
  // the state at start and does nothing while there is no track.
  AddObserver(Sharable(), "Asset.VideoTrack", [this] { UpdatePicturePassedThrough(); });
  UpdatePicturePassedThrough();
}

void SPresentation::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DModelObject::DidChangeProperty(property);
  // Properties are told apart by their address within this object. The controller is filled before
  // it is assigned, so whoever reacts to the assignment finds the complete list.
  if (&property == &audioTracks) {
    auto controller = Zell::DCreate<Zell::DDataController>();
    for (const auto& track : audioTracks()) controller->Add(track);
    audioTrackController = controller;
    RebuildChannelMatrix();
  } else if (&property == &videoExportMode) {
    UpdatePicturePassedThrough();
  }
}

void SPresentation::UpdatePicturePassedThrough() {
  if (auto track = VideoTrack()) track->picturePassedThrough = videoExportMode() == ExportModes::Passthrough;
}

void SPresentation::RebuildChannelMatrix() {
  auto matrix = Zell::DCreate<Tavrel::AudioChannelMatrix>();
  for (const auto& track : audioTracks()) {
    // The row is added before the test for an empty track: row n has to stand for track n, so an
    // empty track keeps a row without records.
    matrix->AddRow();
    if (!track) continue;
    for (const auto& channel : track->channels()) matrix->AddEntry(track, channel, false, false);
  }
  channelMatrix = matrix;
}

std::shared_ptr<MoxVideoTrack> SPresentation::VideoTrack() const {
  auto shown = asset();
  return shown ? shown->videoTrack() : nullptr;
}

// Index 0 gives "A", 25 "Z", 26 "a" and 51 "z"; 52 or a negative index gives an empty string.
std::string SPresentation::TrackLabelForIndex(int n) {
  static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (n < 0 || size_t(n) >= letters.size()) return {};
  return letters.substr(size_t(n), 1);
}

// Edits a copy of the list and assigns it back, so that the change is noticed and the matrix
// rebuilt. An empty track is accepted, and letters and durations stay as they are.
bool SPresentation::AddAudioTrack(std::shared_ptr<MoxAudioTrack> track) {
  auto list = audioTracks();
  if (list.size() >= size_t(MoxAsset::kMaxAudioTracks)) return false;
  list.push_back(std::move(track));
  audioTracks = list;
  return true;
}

// The letter comes from the list size before the append: the third copy is made at size 2 and gets
// "C". An empty track is skipped without using up a letter, but once the list is full even an
// empty one returns false.
bool SPresentation::AppendCopy(const std::shared_ptr<MoxAudioTrack>& track,
                               std::vector<std::shared_ptr<MoxAudioTrack>>& list) {
  if (list.size() >= size_t(MoxAsset::kMaxAudioTracks)) return false;
  if (!track) return true;
  // The asset's track carries the letter, so the copy and the summaries of copies that name it do.
  track->trackLabel = TrackLabelForIndex(int(list.size()));
  list.push_back(track->Clone());
  return true;
}

Zell::DError SPresentation::SecondaryAudioChanged(std::vector<std::shared_ptr<MoxAsset>> secondaryAssets,
                                                  bool useEstimatedDuration) {
  Zell::DError result = Zell::Dok;
  std::vector<std::shared_ptr<MoxAudioTrack>> list;
  double longest = 0.0;
  // Each asset's tracks until the list is full; the asset's estimate counts either way.
  const auto take = [&](const std::shared_ptr<MoxAsset>& source, const char* limitMessage) {
    for (const auto& track : source->audioTracks()) {
      if (!AppendCopy(track, list)) {
        Zell::Log("%s", limitMessage);
        result = MoxAsset::AudioTrackLimitError();
        // Leaves only this asset's loop. Later assets are still visited for their estimates, and
        // one that has tracks left over logs again.
        break;
      }
    }
    longest = std::max(longest, source->estimatedDuration());
  };
  if (auto primary = asset()) {
    take(primary,
         "SPresentation::SecondaryAudioChanged: Audio track limit reached from primary asset. Excess tracks "
         "will be ignored.");
  }
  for (const auto& secondary : secondaryAssets) {
    if (!secondary) continue;
    take(secondary,
         "SPresentation::SecondaryAudioChanged: Audio track limit reached from secondary assets. Excess "
         "tracks will be ignored.");
  }
  estimatedDuration = longest;
  audioTracks = list;
  // The list holds clones by now, so the format set here stays off the assets' own tracks.
  if (audioExportMode() == ExportModes::Transcode) {
    for (const auto& track : audioTracks()) {
      if (track && !track->isFormatLPCM()) track->format = static_cast<MoxAudioFormat>(FourCC("twos"));
    }
  }
  UpdateDuration(useEstimatedDuration);
  return result;
}

void SPresentation::UpdateDuration(bool useEstimatedDuration) {
  if (auto shown = asset()) shown->UpdateDurations();
  int64_t videoTicks = 0;
  auto video = VideoTrack();
  if (video) {
    video->UpdateDuration();
    videoTicks = video->ToTicks(video->duration());
  }
  std::shared_ptr<MoxAudioTrack> longest;
  int64_t longestTicks = 0;
  for (const auto& track : audioTracks()) {
    if (!track) continue;
    track->UpdateDuration();
    const int64_t ticks = track->ToTicks(track->duration());
    if (ticks > longestTicks) {
      longest = track;
      longestTicks = ticks;
    }
  }
  long long scale = 0;
  int64_t units = 0;
  // Ticks are compared because raw units depend on each track's time scale: 432000 units at 48000
  // are 9 seconds and lose to 240 units at 24, which are 10. On a tie the video wins, and among
  // audio tracks the earlier one. With no video and no audio longer than zero, scale and units
  // stay 0.
  if (longest && longestTicks > videoTicks) {
    scale = longest->timeScale();
    units = longest->duration();
  } else if (video) {
    scale = video->timeScale();
    units = video->duration();
  }
  const CTimeScale timeScale(scale);
  durationTicks = timeScale.ToTicks(units);
  // The estimate replaces only the seconds; the ticks come from the measured tracks either way.
  durationSeconds = useEstimatedDuration ? estimatedDuration() : timeScale.ToSeconds(units);
}

// An out point set exactly at the end still counts as a trim, since only kNoTrimOut means none.
bool SPresentation::HasTrim() const { return trimIn() != 0 || trimOut() != kNoTrimOut; }

void SPresentation::SetMeterLevels(std::vector<double> levels) {
  if (levels.empty() && meterLevels_.empty()) return;
  meterLevels_ = std::move(levels);
  meterLevelsUpdated.NotifyObservers();
}

MoxPtr<CAssetAudioComposition> SPresentation::CreateFlatCompositionAudioReader(uint32_t format, int32_t sampleRate) {
  const auto tracks = audioTracks();
  int64_t totalChannels = 0;
  double longest = 0.0;
  for (const auto& track : tracks) {
    if (!track) continue;
    totalChannels += std::max(0, track->channelCount());
    longest = std::max(longest, track->durationSeconds());
  }
  const int32_t outputChannels = int32_t(std::min<int64_t>(totalChannels, INT32_MAX));
  const size_t mixed = std::min(tracks.size(), size_t(MoxAsset::kMaxAudioTracks));

  auto properties = MoxPtr<CAudioProperties>::Create();
  if (!properties) return {};
  properties->SetFormat(format);
  properties->SetSampleRate(sampleRate);
  properties->SetChannels(outputChannels);
  // The duration is counted in samples per channel: 2.5 seconds at 48000 give 120000.
  properties->SetDuration(TruncateToInt64(double(sampleRate) * longest));
  // The composition keeps a copy of its description: the labels go in first.
  int32_t output = 0;
  // Must number the outputs in the same order as the mapping loop below, or labels land on the
  // wrong channels. A stereo track followed by a mono one takes outputs 0 and 1, then 2; an empty
  // channel gets no label but still uses its number.
  for (size_t t = 0; t < mixed; ++t) {
    if (!tracks[t]) continue;
    for (const auto& channel : tracks[t]->channels()) {
      if (channel) properties->SetChannelLabel(output, static_cast<int32_t>(channel->label()));
      ++output;
    }
  }
  auto composition = MoxPtr<CAssetAudioComposition>::Create(properties.get());
  if (!composition) return {};
  composition->SetOutputChannelCount(outputChannels);

  output = 0;
  for (size_t t = 0; t < tracks.size(); ++t) {
    // Reached only when there are more tracks than the limit, so the message is logged once and
    // the excess tracks get no reader.
    if (t == mixed) {
      Zell::Log(
          "SPresentation::CreateFlatCompositionAudioReader: Maximum audio track limit (%d) reached. Ignoring "
          "excess audio tracks.",
          MoxAsset::kMaxAudioTracks);
      break;
    }
    const auto& track = tracks[t];
    MoxPtr<CAssetAudioReader> reader =
        track ? track->CreateDecompressedAudioReader(format, sampleRate) : MoxPtr<CAssetAudioReader>();
    // Giving up here also keeps t usable as the reader's index in SetMapping: each earlier track
    // has added exactly one reader. It guards the use of track below as well.
    if (!reader) return {};
    composition->AddAudioReader(reader.get());
    int32_t sourceChannel = 0;
    for (size_t c = 0; c < track->channels().size(); ++c) {
      if (composition->SetMapping(int32_t(t), sourceChannel, output, 1.0f, 0.0f) < 0) Zell::Log("Cannot add mapping\n");
      ++output;
      ++sourceChannel;
    }
  }
  return composition;
}

// The callers below use the front track unchecked, relying on this test for both its presence and
// the count of one.
bool SPresentation::IsSingleIdentityAudioTrack() const {
  const auto tracks = audioTracks();
  return tracks.size() == 1 && tracks.front() && tracks.front()->IsIdentityChannelMapping();
}

MoxPtr<CAudioProperties> SPresentation::PassthroughAudioProperties() const {
  // The indexer hands out a new copy of its description on every call.
  return IsSingleIdentityAudioTrack() ? audioTracks().front()->IndexerAudioProperties() : MoxPtr<CAudioProperties>();
}

MoxPtr<CAssetAudioReader> SPresentation::CreateCompressedAudioReader() const {
  return IsSingleIdentityAudioTrack() ? audioTracks().front()->CreateCompressedAudioReader()
                                      : MoxPtr<CAssetAudioReader>();
}

MoxPtr<CAssetVideoDecompressor> SPresentation::CreateDecompressedVideoReader(int32_t threads) const {
  auto shown = asset();
  MoxPtr<CAssetReader2> reader = shown ? shown->Reader() : MoxPtr<CAssetReader2>();
  if (!reader) return {};
  return MoxPtr<CAssetVideoDecompressor>::FromReturned(reader->CreateDecompressedVideoReader(0, threads));
}

MoxPtr<CVideoProperties> SPresentation::VideoProperties() const {
  auto shown = asset();
  MoxPtr<CAssetReader2> reader = shown ? shown->Reader() : MoxPtr<CAssetReader2>();
  if (!reader) return {};
  auto indexer = MoxPtr<CVideoIndexer>::FromReturned(reader->GetVideoIndexer(0));
  if (!indexer) return {};
  auto properties = MoxPtr<CVideoProperties>::FromReturned(indexer->GetProperties());
  if (!properties) return {};
  return MoxPtr<CVideoProperties>::Create(properties.get());
}

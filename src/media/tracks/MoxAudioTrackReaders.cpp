// The audio track's readers and writers: its channel wiring turned into media-layer objects.

#include <algorithm>
#include <map>

#include "core/util/DLocale.h"
#include "core/util/DLocaleXp.h"
#include "media/asset/MoxAsset.h"
#include "media/base/CheckedConversion.h"
#include "media/tracks/MoxAudioTrack.h"
#include "mox/audio/CAssetAudioComposition.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetAudioIndexer.h"

using namespace Quillmarsh::Mox;

namespace {

// A duration in units of one time scale, in units of another; saturating.
int64_t Rescaled(int64_t duration, int64_t fromScale, int64_t toScale) {
  // Equal scales need no arithmetic, and a scale of zero or less cannot be converted, so the
  // duration comes back unchanged.
  if (fromScale <= 0 || toScale <= 0 || fromScale == toScale) return duration;
  // The product is formed in double because duration times scale can pass the 64-bit range; the
  // price is rounding for values beyond 2^53.
  return TruncateToInt64(double(duration) * double(toScale) / double(fromScale));
}

// The one reader of each source track of a composition, with its input number.
struct SourceReader {
  // -1 marks an entry the map has just created, before its reader has been numbered; real inputs
  // count from 0.
  int32_t input = -1;
};

}  // namespace

// Describes the track by its own current values, with the duration in the track's units.
// ComposedAudioReader starts from this and replaces format, rate, channel count and duration.
MoxPtr<CAudioProperties> MoxAudioTrack::CreateOutputAudioProperties() {
  auto properties = MoxPtr<CAudioProperties>::Create();
  if (!properties) return {};
  properties->SetFormat(static_cast<uint32_t>(format()));
  properties->SetSampleRate(sampleRate());
  properties->SetChannels(channelCount());
  properties->SetDuration(duration());
  properties->SetBitRate(bitRate());
  return properties;
}

// Decides between the two ways of reading: true lets DecompressedAudioReader hand out the file's
// own reader, false makes it build a composition. Without indexer properties there is nothing to
// compare with, so the answer is false.
bool MoxAudioTrack::IsIdentityChannelMapping() const {
  MoxPtr<CAudioProperties> properties = IndexerAudioProperties();
  if (!properties) return false;
  if (properties->GetFormat() != static_cast<uint32_t>(format())) return false;
  const auto list = channels();
  // A shortened or lengthened track is not the file's medium, whatever its channels say.
  if (int64_t(list.size()) != int64_t(properties->GetChannels())) return false;
  const auto ownAsset = Asset();
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& channel = list[i];
    if (!channel) return false;
    const auto sources = channel->sources();
    if (sources.size() != 1 || !sources.front()) return false;
    const auto& source = sources.front();
    // The same track and channel of another file is other audio.
    if (source->Asset() != ownAsset) return false;
    // Channel numbers in the model count from 1, while the list and the label lookup count from 0:
    // the entry at i = 1 must be channel 2 and draw on source channel 2.
    const int32_t number = int32_t(i + 1);
    int32_t label = 0;
    if (properties->GetChannelLabel(int32_t(i), label) < 0) continue;
    if (source->channel() != number || source->track() != TrackIndex() || channel->channel() != number ||
        static_cast<int32_t>(channel->label()) != label) {
      return false;
    }
  }
  return true;
}

// Reads the medium straight from the file and ignores the channel wiring. That is why it also
// serves as the end of the recursion in ComposedAudioReader.
MoxPtr<CAssetAudioReader> MoxAudioTrack::FileAudioReader(uint32_t format, int32_t sampleRate) const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CAssetAudioReader>::FromReturned(
      reader->CreateDecompressedAudioReader(TrackIndex(), format, sampleRate));
}

MoxPtr<CAssetAudioReader> MoxAudioTrack::CreateDecompressedAudioReader(uint32_t format, int32_t sampleRate) {
  // Lives for this one request and is passed by reference down the recursion, so every nested
  // level sees the tracks above it.
  std::vector<const MoxAudioTrack*> building;
  return DecompressedAudioReader(format, sampleRate, building);
}

MoxPtr<CAssetAudioReader> MoxAudioTrack::DecompressedAudioReader(uint32_t format, int32_t sampleRate,
                                                                 std::vector<const MoxAudioTrack*>& building) {
  if (IsIdentityChannelMapping()) return FileAudioReader(format, sampleRate);
  // The list works as a stack of the tracks whose composition is under way. Popping afterwards,
  // also when composing failed, lets a sibling branch use the same track again without it being
  // taken for a cycle.
  building.push_back(this);
  MoxPtr<CAssetAudioReader> composed = ComposedAudioReader(format, sampleRate, building);
  building.pop_back();
  return composed;
}

// Walks the output channels, opens one reader per distinct source track and adds a mapping for
// each source. Source tracks with wiring of their own are composed in turn through
// DecompressedAudioReader.
MoxPtr<CAssetAudioReader> MoxAudioTrack::ComposedAudioReader(uint32_t format, int32_t sampleRate,
                                                             std::vector<const MoxAudioTrack*>& building) {
  const auto list = channels();
  MoxPtr<CAudioProperties> properties = CreateOutputAudioProperties();
  if (!properties) return {};
  // A requested rate of zero or less means the track's own rate.
  const int32_t outputRate = sampleRate > 0 ? sampleRate : this->sampleRate();
  properties->SetFormat(format);
  properties->SetSampleRate(outputRate);
  properties->SetChannels(int32_t(std::min<size_t>(list.size(), CAudioProperties::kMaxChannels)));
  // The composition ends after its duration in output frames; the track's units may be another rate.
  properties->SetDuration(Rescaled(duration(), timeScale(), outputRate));
  // The composition keeps a copy of its description: the labels go in first.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]) properties->SetChannelLabel(int32_t(i), static_cast<int32_t>(list[i]->label()));
  }
  auto composition = MoxPtr<CAssetAudioComposition>::Create(properties.get());
  if (!composition) return {};

  // Keyed by track, so channels drawing on the same track share one reader and one input number.
  // Each recursion level has its own map and numbering.
  std::map<const MoxAudioTrack*, SourceReader> readers;
  int32_t nextInput = 0;
  int32_t output = 0;
  for (const auto& channel : list) {
    if (!channel) {
      // An empty channel still takes up its output number; otherwise the channels after it would
      // move down by one.
      ++output;
      continue;
    }
    for (const auto& source : channel->sources()) {
      if (!source) continue;
      auto asset = source->Asset();
      if (!asset) return {};
      auto track = asset->AudioTrackAtIndex(source->track());
      if (!track) return {};
      SourceReader& entry = readers[track.get()];
      if (entry.input < 0) {
        MoxPtr<CAssetAudioReader> reader;
        // Take a stereo track that swaps its own channels. Its first source finds the track in the
        // list and opens the file reader as input 0; the second finds that entry and reuses it.
        // The mappings become input 0, channel 1 to output 0 and input 0, channel 0 to output 1.
        if (std::find(building.begin(), building.end(), track.get()) != building.end()) {
          // Met again while its own reader is being built: an asset's own track is read from its
          // file, anything else would never end.
          if (asset->AudioTrackAtIndex(track->TrackIndex()) != track) return {};
          reader = track->FileAudioReader(format, sampleRate);
        } else {
          reader = track->DecompressedAudioReader(format, sampleRate, building);
        }
        entry.input = nextInput++;
        composition->AddAudioReader(reader.get());
      }
      // Source channels count from 1 in the model and from 0 in the composition.
      composition->SetMapping(entry.input, source->channel() - 1, output, float(source->gain()),
                              float(source->phase()));
    }
    ++output;
  }
  // Detach gives up the holder's reference and FromReturned takes it over, so the object survives
  // the change to the base reader type.
  return MoxPtr<CAssetAudioReader>::FromReturned(composition.Detach());
}

MoxPtr<CAssetAudioWriter> MoxAudioTrack::CreateAudioWriter() {
  auto properties = MoxPtr<CAudioProperties>::Create();
  if (!properties) return {};
  properties->SetFormat(static_cast<uint32_t>(format()));
  properties->SetSampleRate(sampleRate());
  properties->SetDuration(duration());
  properties->SetChannels(channelCount());
  ApplyLanguageAndChannelLabels(*properties);
  return MoxPtr<CAssetAudioWriter>::Create(properties.get());
}

// Delivers the file's compressed samples as they are, so the channel wiring, gain and phase have
// no effect here.
MoxPtr<CAssetAudioReader> MoxAudioTrack::CreateCompressedAudioReader() {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CAssetAudioReader>::FromReturned(reader->CreateCompressedAudioReader(TrackIndex()));
}

// Starts from the file's description rather than the track's values, since the samples are passed
// on still compressed; just the language and the channel labels come from the track.
MoxPtr<CAssetAudioWriter> MoxAudioTrack::CreateCompressedAudioWriter() {
  MoxPtr<CAudioProperties> source = IndexerAudioProperties();
  if (!source) return {};
  // A copy: the file's own description stays as it is.
  auto properties = MoxPtr<CAudioProperties>::Create(source.get());
  if (!properties) return {};
  ApplyLanguageAndChannelLabels(*properties);
  return MoxPtr<CAssetAudioWriter>::Create(properties.get());
}

void MoxAudioTrack::ApplyLanguageAndChannelLabels(CAudioProperties& properties) const {
  if (auto locale = Zell::DLocaleXp::CreateFromIdentifier(language())) {
    std::string code = locale->Alpha3();
    if (!code.empty()) {
      // Makes the three index accesses below valid: a shorter code is padded with spaces, a longer
      // one cut.
      code.resize(3, ' ');
      properties.SetLanguage(code[0], code[1], code[2]);
    }
  }
  const auto list = channels();
  for (size_t i = 0; i < list.size(); ++i) {
    // An empty channel leaves the label already in the properties, which for
    // CreateCompressedAudioWriter is the file's own.
    if (list[i]) properties.SetChannelLabel(int32_t(i), static_cast<int32_t>(list[i]->label()));
  }
}

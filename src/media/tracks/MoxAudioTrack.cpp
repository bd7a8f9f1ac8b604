/*
 * Fills an audio track's model from the media layer's indexer and keeps the values derived from it
 * current. Setting a property leads to DidChangeProperty, which writes what depends on it and can
 * so set off further changes, for example from the channels to their count and on to the bit rate.
 * The channels also drive the program and the source summary, and the program drives its display
 * text. Changes inside a channel don't replace the list, so labels are observed separately and
 * editors of sources call UpdateChannelSummary themselves.
 */
#include "media/tracks/MoxAudioTrack.h"

#include <algorithm>

#include "core/util/DLocale.h"
#include "core/util/DLocaleXp.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "media/tables/AudioChannelLabels.h"
#include "mox/base/CString.h"
#include "mox/format/AudioFormat.h"

using namespace Quillmarsh::Mox;

namespace {

// One source track of a channel summary with its channel numbers, in the order met.
struct SummaryEntry {
  std::shared_ptr<MoxAudioTrack> track;
  // Neither sorted nor freed of duplicates: a channel used twice is listed, and counted, twice.
  std::vector<int32_t> channels;
};

// The channel numbers without separators; runs of four or more consecutive numbers as "n-m".
std::string ChannelNumbersText(const std::vector<int32_t>& numbers) {
  std::string text;
  size_t i = 0;
  while (i < numbers.size()) {
    // The comparison below is made in 64 bits, so adding one to the largest int32_t can't
    // overflow.
    size_t last = i;
    while (last + 1 < numbers.size() && int64_t(numbers[last + 1]) == int64_t(numbers[last]) + 1) ++last;
    if (last - i >= 3) {
      text += std::to_string(numbers[i]) + "-" + std::to_string(numbers[last]);
      i = last + 1;
    } else {
      text += std::to_string(numbers[i]);
      // Advances by one number, not past the run: the rest of a short run is shorter still and is
      // printed singly too. So {1, 2, 3} gives "123", while {1, 2, 3, 4, 6} gives "1-46".
      ++i;
    }
  }
  return text;
}

// New sources with the values and asset links of the given ones; empty entries are left out.
std::vector<std::shared_ptr<MoxChannelSource>> CopiedSources(
    const std::vector<std::shared_ptr<MoxChannelSource>>& sources) {
  std::vector<std::shared_ptr<MoxChannelSource>> copies;
  for (const auto& source : sources) {
    if (!source) continue;
    auto copy = Zell::DCreate<MoxChannelSource>();
    copy->CopyFrom(source);
    copies.push_back(copy);
  }
  return copies;
}

std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

MoxAudioTrack::MoxAudioTrack() = default;
MoxAudioTrack::~MoxAudioTrack() = default;

const std::string& MoxAudioTrack::ModelTypeName() const {
  static const std::string name = "AudioTrack";
  return name;
}

void MoxAudioTrack::Init() {
  MoxTrack::Init();
  // DidChangeProperty sees a replaced channel list but has no branch for a label edited in place;
  // this observer covers that case.
  AddObserver(Sharable(), "Channels.Label", [this] { ChannelLabelChanged(); });
}

template <typename T, typename V>
void MoxAudioTrack::WriteDerived(Zell::DPropertyT<T>& property, V value) {
  // The permit names this one property and ends with the function. The value's type is deduced
  // apart from the property's, and the cast below converts between them.
  ScopedWritePermit permit(*this, &property);
  property.Set(static_cast<T>(value));
}

MoxPtr<CAudioIndexer> MoxAudioTrack::AudioIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CAudioIndexer>::FromReturned(reader->GetAudioIndexer(TrackIndex()));
}

MoxPtr<CAudioProperties> MoxAudioTrack::IndexerAudioProperties() const {
  MoxPtr<CAudioIndexer> indexer = AudioIndexer();
  if (!indexer) return {};
  return MoxPtr<CAudioProperties>::FromReturned(indexer->GetProperties());
}

void MoxAudioTrack::LoadProperties() {
  MoxPtr<CAudioProperties> properties = IndexerAudioProperties();
  if (!properties) return;
  CAudioProperties& p = *properties;
  timeScale = int64_t(p.GetTimeScale());
  duration = p.GetDuration();
  channelCount = p.GetChannels();
  // The base-class setter takes the raw code, since the enum names just one format besides None.
  format.DPropertyT<unsigned int>::Set(p.GetFormat());
  // A sample size fixed by the PCM code wins over the one the file states.
  const int32_t pcmBits = AudioFormat::GetPCMBits(p.GetFormat());
  WriteDerived(bitsPerSample, pcmBits > 0 ? pcmBits : p.GetBitsPerSample());
  bitRate = p.GetBitRate();
  sampleRate = p.GetSampleRate();

  if (MoxPtr<CAssetReader2> reader = Reader()) {
    auto path = MoxPtr<CString>::FromReturned(reader->GetPath());
    if (path && path->GetChars()) filename = Zell::DPath::Filename(path->GetChars());
  }

  language = LanguageIdentifier(p);

  ResetTimeScale(p.GetTimeScale());
  LoadMetadata(p);
  LoadChannels(p);
  // Matched afresh once the channels are in place: KeepOrMatchProgram, which runs when they
  // change, would keep an earlier program that still fits.
  program.DPropertyT<unsigned int>::Set(MatchAudioChannelPreset(*this));
}

void MoxAudioTrack::LoadMetadata(CAudioProperties& properties) {
  const auto created = MoxMetadata::CreateAllFromProperties(&properties);
  metadata = Zell::DObjectVector(created.begin(), created.end());
}

void MoxAudioTrack::LoadChannels(CAudioProperties& properties) {
  std::vector<std::shared_ptr<MoxAudioChannel>> loaded;
  for (int32_t i = 0; i < properties.GetChannels(); ++i) {
    int32_t label = 0;
    // A channel without a readable label is left out and the others keep their file positions: if
    // the second of three fails, the list holds channels 1 and 3 and the count becomes 2.
    if (properties.GetChannelLabel(i, label) < 0) continue;
    auto source = Zell::DCreate<MoxChannelSource>();
    source->SetAsset(Asset());
    source->track = TrackIndex();
    // The media layer is asked by 0-based index, while the model numbers channels from 1. Each
    // loaded channel starts with itself as its only source.
    source->channel = i + 1;
    auto channel = Zell::DCreate<MoxAudioChannel>();
    channel->channel = i + 1;
    channel->label = static_cast<MoxAudioLabel>(label);
    channel->sources = {source};
    loaded.push_back(channel);
  }
  channels = loaded;
  // Also when the list equals the one held (none labelled, again): the count is that of the channels.
  channelCount = int32_t(channels().size());
}

void MoxAudioTrack::UpdateDuration() {
  MoxPtr<CAudioIndexer> indexer = AudioIndexer();
  if (!indexer) return;
  duration = indexer->GetDuration();
  // A stream whose header gives no bit rate (PCM in a movie) has the one its finished index measures.
  if (TranscodedBitRate() <= 0) bitRate = indexer->GetBitRate();
}

int64_t MoxAudioTrack::TranscodedBitRate() const {
  const uint32_t code = static_cast<uint32_t>(format());
  const int32_t bits = AudioFormat::GetPCMBits(code);
  if (bits <= 0 || sampleRate() <= 0 || channelCount() <= 0) return 0;
  const MoxPtr<CAudioProperties> file = IndexerAudioProperties();
  // With the file's own format nothing is transcoded, and without a description there is nothing
  // to compare with; both give 0.
  if (!file || file->GetFormat() == code) return 0;
  // For example, 48000 Hz, 2 channels and 24 bits give 2,304,000. Widening the first factor makes
  // the whole product 64-bit.
  return int64_t(sampleRate()) * channelCount() * bits;
}

void MoxAudioTrack::UpdateTranscodedBitRate() {
  if (const int64_t rate = TranscodedBitRate(); rate > 0) {
    bitRate = rate;
    // Remembers that bitRate holds a computed value, so that the file's rate is fetched again only
    // after a transcode ends and other bit rates are left alone.
    transcodedBitRate_ = true;
  } else if (transcodedBitRate_) {
    // Back to the file's own samples: the file's bit rate.
    transcodedBitRate_ = false;
    if (MoxPtr<CAudioIndexer> indexer = AudioIndexer()) bitRate = indexer->GetBitRate();
  }
}

// Properties are told apart by address, not by name. A write inside a branch can bring a nested
// call for the property written before the branch goes on, so the order of the writes matters.
void MoxAudioTrack::DidChangeProperty(const Zell::DProperty& property) {
  MoxTrack::DidChangeProperty(property);
  if (&property == &metadata) {
    auto controller = Zell::DCreate<Zell::DDataController>();
    for (const auto& item : metadata()) controller->Add(item);
    metadataController = controller;
  } else if (&property == &channels) {
    // Filled completely before it is assigned, so observers of the property get a controller that
    // already holds the whole list.
    auto controller = Zell::DCreate<Zell::DDataController>();
    const auto list = channels();
    for (const auto& channel : list) controller->Add(channel);
    channelController = controller;
    channelCount = int32_t(list.size());
    UpdateChannelSummary();
    KeepOrMatchProgram();
  } else if (&property == &format) {
    FormatChanged();
  } else if (&property == &formatName) {
    WriteDerived(shortFormatName, ShortFormatText(formatName()));
  } else if (&property == &sampleRate) {
    WriteDerived(sampleRateString, SampleRateText(sampleRate()));
    UpdateTranscodedBitRate();
  } else if (&property == &channelCount) {
    UpdateTranscodedBitRate();
  } else if (&property == &duration || &property == &timeScale) {
    const int64_t scale = timeScale();
    // A duration of 96000 at a scale of 48000 gives 2.0; a scale that is still unset gives 0.0
    // instead of a division by zero.
    WriteDerived(durationSeconds, scale > 0 ? double(duration()) / double(scale) : 0.0);
  } else if (&property == &program) {
    programString = AudioChannelPresetName(static_cast<uint32_t>(program()));
    // Comes after programString, which it may copy.
    UpdateProgramStringOrChannelLabel();
  }
}

void MoxAudioTrack::FormatChanged() {
  const uint32_t code = static_cast<uint32_t>(format());
  const uint32_t canonical = AudioFormat::GetCanonicalFormat(code);
  const uint32_t categorical = AudioFormat::GetCategoricalFormat(code);
  // A code that names no sample size of its own (ISO PCM's 'ipcm' and 'fpcm') is named with the size the
  // track's description gives.
  const MoxPtr<CAudioProperties> described = code != 0 ? IndexerAudioProperties() : MoxPtr<CAudioProperties>();
  const char* name = code != 0 ? AudioFormat::GetName(code, described ? described->GetBitsPerSample() : 0) : nullptr;
  WriteDerived(canonicalFormat, canonical);
  WriteDerived(categoricalFormat, categorical);
  WriteDerived(isFormatLPCM, canonical == static_cast<uint32_t>(MoxAudioFormat::LinearPCM));
  // A null name, as code 0 has, becomes "", because a std::string can't be built from a null
  // pointer. The write also renews shortFormatName through DidChangeProperty.
  WriteDerived(formatName, std::string(name ? name : ""));
  // A track given a PCM format (to be transcoded) has that format's samples, and the bit rate they
  // are written at.
  if (const int32_t bits = AudioFormat::GetPCMBits(code); bits > 0) WriteDerived(bitsPerSample, bits);
  UpdateTranscodedBitRate();
}

void MoxAudioTrack::KeepOrMatchProgram() {
  const uint32_t code = static_cast<uint32_t>(program());
  // Several presets can fit the same channels, and matching again would return the first of them
  // in table order, losing a program already chosen.
  if (program.Populated() && AudioChannelPresetCodeMatches(*this, code)) return;
  program.DPropertyT<unsigned int>::Set(MatchAudioChannelPreset(*this));
}

void MoxAudioTrack::ChannelLabelChanged() {
  // A relabelled channel can leave the layout: the program follows, as it does for new channels.
  // While "Channels" is being replaced the count still describes the old list; its own reaction
  // checks the program then.
  if (size_t(std::max(0, channelCount())) == channels().size()) KeepOrMatchProgram();
  // Needed even when the program stays the same, since a track with one channel and one source
  // shows that channel's label instead of the program's name.
  UpdateProgramStringOrChannelLabel();
}

void MoxAudioTrack::UpdateProgramStringOrChannelLabel() {
  const auto list = channels();
  if (list.size() == 1 && list.front() && list.front()->sources().size() == 1) {
    programStringOrChannelLabel = AudioChannelLabelName(static_cast<int32_t>(list.front()->label()));
  } else {
    programStringOrChannelLabel = programString();
  }
}

void MoxAudioTrack::UpdateChannelSummary() {
  std::vector<std::shared_ptr<MoxChannelSource>> fed;
  AudioChannelPreset preset;
  const uint32_t code = static_cast<uint32_t>(program());
  // A downmix takes its sources from programMixSource, any other program from the channels. The
  // order of the tests matters: preset holds a row only once the find has succeeded.
  if (code != 0 && FindAudioChannelPreset(code, preset) && !preset.mixedFromLabels.empty()) {
    fed = programMixSource();
  } else {
    for (const auto& channel : channels()) {
      if (!channel) continue;
      for (const auto& source : channel->sources()) fed.push_back(source);
    }
  }

  const auto ownAsset = Asset();
  bool namesItself = false;
  std::vector<SummaryEntry> entries;
  for (const auto& source : fed) {
    if (!source) continue;
    auto asset = source->Asset();
    if (!asset) continue;
    auto track = asset->AudioTrackAtIndex(source->track());
    // This track's own medium: the track itself, or its place in an asset still loading its list.
    if (asset == ownAsset && source->track() == TrackIndex() && (!track || track.get() == this)) namesItself = true;
    // Identity is that of the object: for a clone whose asset lists the original, the original
    // counts as a source track. Sources that lead back to this very object add no entry.
    if (!track || track.get() == this) continue;
    // Groups by track in the order first met: channels A1, B1, A2 become A with 1 and 2, then B
    // with 1.
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const SummaryEntry& e) { return e.track == track; });
    if (entry == entries.end()) {
      entries.push_back({track, {source->channel()}});
    } else {
      entry->channels.push_back(source->channel());
    }
  }

  // A track that only names its own channels keeps its own label and its file's name: it is not
  // made of "Multiple" files.
  if (entries.empty() && namesItself) return;

  std::string label;
  for (const auto& entry : entries) {
    label += entry.track->trackLabel();
    // A track that contributes as many channels as it has is named by its label alone. Otherwise
    // the numbers follow: channels 1 and 2 of a six-channel track labelled "A" give "A12".
    if (int64_t(entry.channels.size()) != int64_t(entry.track->channelCount()))
      label += ChannelNumbersText(entry.channels);
  }
  trackLabel = label;
  if (entries.size() == 1) {
    if (auto asset = entries.front().track->Asset()) filename = asset->filename();
  } else {
    // Reached with several source tracks, and also with none when the early return did not apply;
    // the label is then empty.
    filename = Zell::Localize("Multiple");
  }
}

void MoxAudioTrack::AppendChannelsFrom(std::shared_ptr<MoxAudioTrack> other) {
  if (!other) return;
  // Works on a copy that is assigned once at the end, so the count, summary and program react to
  // the complete list and not to each added channel.
  auto list = channels();
  int32_t n = int32_t(list.size());
  for (const auto& channel : other->channels()) {
    if (!channel) continue;
    auto added = Zell::DCreate<MoxAudioChannel>();
    // Numbering goes on from the list's size, and null channels use up no number: two channels
    // held and two appended give 3 and 4.
    added->channel = ++n;
    added->label = channel->label();
    added->sources = CopiedSources(channel->sources());
    list.push_back(added);
  }
  channels = list;
  if (duration() < other->duration()) duration = other->duration();
  // A rate of 48000 on the other track wins: 44100 joined by 48000 becomes 48000, while 44100
  // joined by 96000 stays 44100.
  if (sampleRate() == 0 || other->sampleRate() == 48000) sampleRate = other->sampleRate();
  if (language().empty()) {
    // The identifier is taken from the locale made from it, and the language stays empty when no
    // locale can be made.
    if (auto locale = Zell::DLocaleXp::CreateFromIdentifier(other->language())) language = locale->Identifier();
  }
  // Compared after the channels were assigned, because their summary may have rewritten filename
  // by then.
  if (filename().empty()) {
    filename = other->filename();
  } else if (filename() != other->filename()) {
    filename = Zell::Localize("Multiple");
  }
}

void MoxAudioTrack::CreateCombinedTrack(const std::shared_ptr<MoxAudioTrack>& target,
                                        const std::shared_ptr<MoxAudioTrack>& other) {
  if (target) target->AppendChannelsFrom(other);
}

std::shared_ptr<MoxAudioTrack> MoxAudioTrack::Clone() {
  auto clone = Zell::DCreate<MoxAudioTrack>();
  clone->CopyFrom(As<Zell::DObject>());
  clone->SetAsset(Asset(), TrackIndex());
  std::vector<std::shared_ptr<MoxAudioChannel>> copies;
  for (const auto& channel : channels()) {
    if (!channel) continue;
    auto copy = Zell::DCreate<MoxAudioChannel>();
    copy->CopyFrom(channel);
    // Gives the copy source objects of its own, so that an edit to one of them doesn't reach this
    // track's channel.
    copy->sources = CopiedSources(channel->sources());
    copies.push_back(copy);
  }
  // Assigned after SetAsset, which reloads the clone, so that the copied wiring replaces the
  // freshly loaded channels.
  clone->channels = copies;
  return clone;
}

std::string MoxAudioTrack::SampleRateText(int32_t rate) {
  const std::string full = std::to_string(rate);
  if (full.size() <= 3) return full + " Hz";
  std::string s = full;
  int zeros = 0;
  // At most three zeros are removed from a text of at least four characters, so s never becomes
  // empty. 48000 loses all three and is left as "48", which needs no decimal point.
  while (zeros < 3 && s.back() == '0') {
    s.pop_back();
    ++zeros;
  }
  // Two zeros removed leave one decimal: 44100 becomes "441" and then "44.1".
  if (zeros == 2) {
    s.insert(s.size() - 1, ".");
  } else if (zeros < 2) {
    // With fewer than two zeros all three decimals are shown, so the removed one must come back:
    // 22050 was cut to "2205" and is restored before it becomes "22.050".
    s = full;
    s.insert(s.size() - 3, ".");
  }
  return s + " kHz";
}

// The search is case-sensitive, so "Unsigned Integer" holds no match and stays as it is.
std::string MoxAudioTrack::ShortFormatText(std::string name) {
  return ReplaceFirst(ReplaceFirst(std::move(name), "Floating Point", "Float"), "Signed Integer", "Int");
}

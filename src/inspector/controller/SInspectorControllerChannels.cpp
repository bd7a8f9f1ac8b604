// The audio tab's channel mapping: the source choices of the channel rows, a pick in the single-source
// or the mix source display, the channels of a track whose layout changed, and which display shows.
// Source identities are those of the document's inspect presentation, the file as it was opened.

#include <algorithm>
#include <string>

#include "core/object/DCreate.h"
#include "core/util/DDataController.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "document/model/SDocumentModel.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxAsset.h"
#include "media/tables/AudioChannelPresets.h"
#include "media/tracks/MoxAudioTrack.h"

using Zell::Localize;

namespace {

using ChannelList = std::vector<std::shared_ptr<MoxAudioChannel>>;
using SourceList = std::vector<std::shared_ptr<MoxChannelSource>>;

// Moves channel sources between the document and the rows of the two mapping displays, using
// source IDs as the link. BuildTrackChannelItems publishes the choices under their IDs;
// ApplySingleSources and ApplyMixSources turn a chosen ID back into a source with
// FindChannelSourceByUniqueID and store a copy on the track. UpdateChannelDisplay refits the
// selected tracks to their preset and, for a preset that mixes, fills the mix rows before it calls
// RebuildMixChannels. While it installs those rows, buildingMixRows_ keeps ApplyMixSources from
// reading them as picks.
constexpr const char* kMappingSingleDisplay = "SingleSourceChannelDisplay";
constexpr const char* kMappingMixDisplay = "MixSourceChannelDisplay";
// Serves as title and ID alike, which keeps a separator distinct from the "None" choice with its
// empty ID.
constexpr const char* kMappingSeparator = "---";

std::shared_ptr<Zell::DObject> SourceChoice(const std::string& title, const std::string& id) {
  auto entry = Zell::DCreate<Zell::DObject>();
  entry->SetStringForKeyPath("Title", title);
  entry->SetStringForKeyPath("UniqueID", id);
  return entry;
}

// A null source gives the empty ID, the same one the "None" choice carries, so callers can compare
// IDs without testing for null first.
std::string MappingSourceID(const std::shared_ptr<MoxChannelSource>& source) {
  return source ? source->SourceUniqueID() : std::string();
}

// Gives the track a source object of its own, so that it does not share one with the presentation
// the choices are read from.
std::shared_ptr<MoxChannelSource> CopiedSource(const std::shared_ptr<MoxChannelSource>& source) {
  if (!source) return nullptr;
  auto copy = Zell::DCreate<MoxChannelSource>();
  copy->CopyFrom(source);
  return copy;
}

// A new channel with the values of the given one and copies of its sources.
std::shared_ptr<MoxAudioChannel> CopiedChannel(const std::shared_ptr<MoxAudioChannel>& channel) {
  // A null channel gives a default channel rather than null, so the caller can write to the result
  // without a test.
  auto copy = Zell::DCreate<MoxAudioChannel>();
  if (!channel) return copy;
  copy->CopyFrom(channel);
  SourceList sources;
  for (const auto& source : channel->sources())
    if (source) sources.push_back(CopiedSource(source));
  // Must follow CopyFrom, because it replaces the source list set there. Null sources were dropped
  // on the way, so the list can be shorter than the original.
  copy->sources = sources;
  return copy;
}

// A list whose single entry is null does not count, and neither does a channel mixed from several
// sources: a row can show just one.
bool HasOneSource(const std::shared_ptr<MoxAudioChannel>& channel) {
  return channel && channel->sources().size() == 1 && channel->sources().front();
}

bool IsUsedID(const std::vector<std::string>& used, const std::string& id) {
  return std::find(used.begin(), used.end(), id) != used.end();
}

}  // namespace

// Without an inspected presentation the previous choices stay as they are. Otherwise the list is
// built anew on the side and assigned once at the end.
void SInspectorController::BuildTrackChannelItems() {
  auto document = CurrentDocument();
  auto inspected = document ? document->inspectPresentation() : nullptr;
  if (!inspected) return;
  Zell::DObjectVector entries;
  // A flag rather than a track index, because null tracks are skipped and must not leave a
  // separator at the top. Two tracks of two channels give two choices, a separator, two choices, a
  // separator and "None": seven entries.
  bool first = true;
  for (const auto& track : inspected->audioTracks()) {
    if (!track) continue;
    if (!first) entries.push_back(SourceChoice(kMappingSeparator, kMappingSeparator));
    first = false;
    for (const auto& channel : track->channels()) {
      if (!channel || channel->sources().empty()) continue;
      const std::string title = Localize("Track") + " " + track->trackLabel() + " " + Localize(" Channel") + " " +
                                std::to_string(channel->channel());
      // The channel is represented by its first source alone; this ID is what a row hands back
      // when the choice is picked.
      entries.push_back(SourceChoice(title, MappingSourceID(channel->sources().front())));
    }
  }
  // Added even when there are no tracks, so a row can always be set to "None".
  entries.push_back(SourceChoice(kMappingSeparator, kMappingSeparator));
  entries.push_back(SourceChoice(Localize("None"), std::string()));
  channelSourceContent_ = entries;
}

// Returns the presentation's own source object, not a copy; both callers pass it through
// CopiedSource before storing it. Null stands for an unknown ID as well as for a channel without
// sources.
std::shared_ptr<MoxChannelSource> SInspectorController::FindChannelSourceByUniqueID(const std::string& id) {
  auto document = CurrentDocument();
  auto inspected = document ? document->inspectPresentation() : nullptr;
  if (!inspected) return nullptr;
  for (const auto& track : inspected->audioTracks()) {
    if (!track) continue;
    for (const auto& channel : track->channels()) {
      // The first channel with this ID ends the search, even if its source list turns out to be
      // empty.
      if (!channel || channel->singleSourceUniqueID() != id) continue;
      const auto sources = channel->sources();
      return sources.empty() ? nullptr : sources.front();
    }
  }
  return nullptr;
}

// The first match wins, in track order and then channel order. Labels are compared as plain
// numbers because the presets list them that way.
std::shared_ptr<MoxAudioChannel> SInspectorController::FindAssetChannelWithLabel(const std::shared_ptr<MoxAsset>& asset,
                                                                                 int label) {
  if (!asset) return nullptr;
  for (const auto& track : asset->audioTracks()) {
    if (!track) continue;
    for (const auto& channel : track->channels())
      if (channel && static_cast<int>(channel->label()) == label) return channel;
  }
  return nullptr;
}

// The order matters: a label present in both the media file and an added audio file resolves to
// the media file, and added files are tried in list order.
std::shared_ptr<MoxAudioChannel> SInspectorController::FindFileChannelWithLabel(int label) {
  if (auto found = FindAssetChannelWithLabel(PresentationAsset(), label)) return found;
  auto document = CurrentDocument();
  auto model = document ? document->documentModel() : nullptr;
  if (!model) return nullptr;
  for (const auto& asset : model->secondaryAudio())
    if (auto found = FindAssetChannelWithLabel(asset, label)) return found;
  return nullptr;
}

// Brings the source list of each channel in the selection into line with the channel's
// singleSourceUniqueID. Channels already in line are not touched.
void SInspectorController::ApplySingleSources() {
  auto document = CurrentDocument();
  // Without the inspected presentation no ID could be resolved, and the last branch below would
  // then empty channels whose ID differs from their source.
  if (!document || !document->inspectPresentation()) return;
  bool changed = false;
  for (const auto& object : AsVectorForKeyPath("Presentation.AudioTrackController.Selection.Channels")) {
    auto channel = Zell::DCast<MoxAudioChannel>(object);
    if (!channel) continue;
    const std::string id = channel->singleSourceUniqueID();
    const SourceList sources = channel->sources();
    // Without this test each call would swap the source for a fresh copy and report a layout
    // change that did not happen.
    if (sources.size() == 1 && MappingSourceID(sources.front()) == id) continue;
    // A resolved ID replaces whatever the channel had, even several sources. An unresolved ID
    // clears only a channel with exactly one source; one with several keeps its mix.
    if (auto found = FindChannelSourceByUniqueID(id)) {
      channel->sources = SourceList{CopiedSource(found)};
      changed = true;
    } else if (sources.size() == 1) {
      // "None", or a source that is not the file's: the channel is silent.
      channel->sources = SourceList{};
      changed = true;
    }
  }
  // One notification covers all changed channels. The summaries below are refreshed even when
  // nothing changed.
  if (changed) NotifyAudioLayoutChanged();
  if (auto controller = AudioTrackController())
    for (const auto& object : controller->selection())
      if (auto track = Zell::DCast<MoxAudioTrack>(object)) track->UpdateChannelSummary();
}

// Works in two stages: first each selected track gets a channel list that fits its preset, then,
// if exactly one track is selected, the matching display is shown and filled.
void SInspectorController::UpdateChannelDisplay() {
  auto controller = AudioTrackController();
  if (!controller) return;
  // The file channels: the media file's, then those of the added audio files.
  ChannelList files;
  // The collecting order decides the fallbacks further down: files.front() is the media file's
  // first channel whenever the media file has one.
  const auto collect = [&files](const std::shared_ptr<MoxAsset>& asset) {
    if (!asset) return;
    for (const auto& track : asset->audioTracks())
      if (track)
        for (const auto& channel : track->channels())
          if (channel) files.push_back(channel);
  };
  collect(PresentationAsset());
  auto document = CurrentDocument();
  if (auto model = document ? document->documentModel() : nullptr)
    for (const auto& asset : model->secondaryAudio()) collect(asset);

  const Zell::DObjectVector selection = controller->selection();
  for (const auto& object : selection) {
    auto track = Zell::DCast<MoxAudioTrack>(object);
    AudioChannelPreset preset;
    // A track whose program has no preset keeps its channels untouched.
    if (!track || !FindAudioChannelPreset(static_cast<std::uint32_t>(track->program()), preset)) continue;
    const ChannelList old = track->channels();
    // Holds source IDs, not channels, so two channels fed by the same source count as one.
    std::vector<std::string> used;
    ChannelList rebuilt;
    // Each position tries, in order: an unused old channel of its label, a file channel of that
    // label, an unused old channel of another label, an unused file channel, and last the first
    // file channel again. Say the track and the file both have one-source channels A and B, and
    // the preset has four labels of which the first two are theirs: the positions get A, B, A, A.
    for (const std::int32_t label : preset.outputLabels) {
      std::shared_ptr<MoxAudioChannel> found;
      // The channel's label is first translated for this preset, so a channel that the layout
      // accepts under another label still matches.
      const auto unusedOld = [&](bool matchLabel) {
        for (const auto& channel : old)
          if (HasOneSource(channel) && !IsUsedID(used, channel->singleSourceUniqueID()) &&
              (!matchLabel || AudioChannelPresetLabel(static_cast<int>(channel->label()), preset) == label))
            return channel;
        return std::shared_ptr<MoxAudioChannel>();
      };
      // A label of 0 skips both label lookups, and the position is filled by order alone.
      if (label != 0) found = unusedOld(true);
      if (!found && label != 0) found = FindFileChannelWithLabel(label);
      if (!found) found = unusedOld(false);
      if (!found)
        for (const auto& channel : files)
          if (!IsUsedID(used, channel->singleSourceUniqueID())) {
            found = channel;
            break;
          }
      // Repeats a channel rather than leaving the position empty, so the used list is deliberately
      // not consulted.
      if (!found && !files.empty()) found = files.front();
      // Without any file channel the position keeps no source.
      auto channel = found ? CopiedChannel(found) : Zell::DCreate<MoxAudioChannel>();
      // The channel is a copy, so this number and the label below do not reach the file's own
      // channel. Numbers start at 1: rebuilt is still empty for the first position, which gives 0
      // + 1.
      channel->channel = std::int32_t(rebuilt.size() + 1);
      // A side channel in a layout's back position keeps its side (5.1 with side channels stays so).
      if (label != 0 && AudioChannelPresetLabel(static_cast<int>(channel->label()), preset) != label)
        channel->label = static_cast<MoxAudioLabel>(label);
      if (found) used.push_back(found->singleSourceUniqueID());
      rebuilt.push_back(channel);
    }
    // Assigned only after the loop, when all positions are filled; until then the track keeps its
    // old list.
    track->channels = rebuilt;
  }

  // With no track or several selected, neither display is switched and no mix rows are built.
  auto single = selection.size() == 1 ? Zell::DCast<MoxAudioTrack>(selection.front()) : nullptr;
  AudioChannelPreset preset;
  if (single && FindAudioChannelPreset(static_cast<std::uint32_t>(single->program()), preset)) {
    if (preset.mixedFromLabels.empty()) {
      SetViewVisiblility(kMappingMixDisplay, false);
      SetViewVisiblility(kMappingSingleDisplay, true);
    } else {
      SetViewVisiblility(kMappingSingleDisplay, false);
      SetViewVisiblility(kMappingMixDisplay, true);
      // Existing picks survive as long as their count fits the preset. A track with two picks
      // under a preset mixed from six labels gets six new ones, and a label without a source keeps
      // its place as null, so pick i still belongs to label i.
      if (single->programMixSource().size() != preset.mixedFromLabels.size()) {
        SourceList picks;
        for (const std::int32_t label : preset.mixedFromLabels) {
          // The track's own asset is asked before the document's files, so a track from an added
          // file prefers that file's channels.
          auto channel = FindAssetChannelWithLabel(single->Asset(), label);
          if (!channel) channel = FindFileChannelWithLabel(label);
          const SourceList sources = channel ? channel->sources() : SourceList();
          picks.push_back(sources.empty() ? nullptr : sources.front());
        }
        single->programMixSource = picks;
      }
      std::vector<std::string> used;
      auto rows = Zell::DCreate<Zell::DDataController>();
      const SourceList picks = single->programMixSource();
      // Row i, pick i and label i belong together; ApplyMixSources later pairs rows and picks by
      // this position.
      for (size_t i = 0; i < picks.size(); ++i) {
        auto row = Zell::DCreate<MoxAudioChannel>();
        const std::int32_t label = i < preset.mixedFromLabels.size() ? preset.mixedFromLabels[i] : 0;
        row->label = static_cast<MoxAudioLabel>(label);
        row->channel = std::int32_t(i + 1);
        SourceList sources;
        if (picks[i]) {
          sources = {picks[i]};
        } else {
          // The row shows a fallback until the user picks: the file's channel of its label, else
          // a channel not shown yet, else the first.
          auto channel = FindFileChannelWithLabel(label);
          if (HasOneSource(channel)) sources = channel->sources();
          // Still empty if the label was not found or its channel does not have exactly one
          // source; only then are the other file channels tried in order.
          if (sources.size() != 1) {
            for (const auto& file : files)
              if (!IsUsedID(used, file->singleSourceUniqueID())) {
                sources = file->sources();
                used.push_back(file->singleSourceUniqueID());
                break;
              }
          }
          if (sources.size() != 1 && !files.empty()) {
            sources = files.front()->sources();
            used.push_back(files.front()->singleSourceUniqueID());
          }
        }
        row->sources = sources;
        rows->Add(row);
      }
      // The new rows carry the picks as they are: their own observer must not take the fallbacks.
      buildingMixRows_ = true;
      mixedChannelController_ = rows;
      // Cleared straight after the assignment so that later picks by the user get through
      // ApplyMixSources.
      buildingMixRows_ = false;
      RebuildMixChannels(single);
    }
  }
  // Sent on every call that has a track controller, whether or not a channel changed.
  NotifyAudioLayoutChanged();
}

// Writes the picks in the mix rows back to the first selected track, and rebuilds its channels
// only if a pick differs.
void SInspectorController::ApplyMixSources() {
  if (buildingMixRows_) return;
  auto controller = AudioTrackController();
  auto rows = mixedChannelController_();
  if (!presentation_() || !controller || !rows) return;
  auto track = Zell::DCast<MoxAudioTrack>(controller->SelectedObjectByIndex(0));
  if (!track) return;
  const SourceList picks = track->programMixSource();
  const Zell::DObjectVector arranged = rows->arrangedObjects();
  SourceList updated;
  bool changed = false;
  for (size_t i = 0; i < picks.size() && i < arranged.size(); ++i) {
    auto row = Zell::DCast<MoxAudioChannel>(arranged[i]);
    std::shared_ptr<MoxChannelSource> picked;
    if (row) {
      const std::string id = row->singleSourceUniqueID();
      const SourceList sources = row->sources();
      // If the row's ID still matches its source, that source is taken as it is; otherwise the ID
      // was changed by a pick and is looked up. An ID that resolves to nothing becomes a null
      // pick.
      picked = sources.size() == 1 && MappingSourceID(sources.front()) == id ? sources.front()
                                                                             : FindChannelSourceByUniqueID(id);
    }
    updated.push_back(CopiedSource(picked));
    const auto& entry = picks[i];
    // Compares IDs, since the objects may be different copies of the same source; two nulls count
    // as equal. With picks {A, null} and rows showing A and B, the second entry differs and both
    // rows are stored, so one pick also settles any fallback shown in the other rows.
    if (!(entry == nullptr && picked == nullptr) &&
        !(entry && picked && MappingSourceID(entry) == MappingSourceID(picked)))
      changed = true;
  }
  // Stops here when the rows only repeat what the track holds, which spares a needless rebuild.
  if (!changed) return;
  track->programMixSource = updated;
  RebuildMixChannels(track);
}

// Applies the same rule as UpdateChannelDisplay, mixedFromLabels empty or not, but only switches
// the views and leaves channels and picks alone.
void SInspectorController::ChooseChannelDisplay() {
  auto controller = AudioTrackController();
  if (!controller) return;
  const Zell::DObjectVector selection = controller->selection();
  auto track = selection.size() == 1 ? Zell::DCast<MoxAudioTrack>(selection.front()) : nullptr;
  AudioChannelPreset preset;
  if (!track || !FindAudioChannelPreset(static_cast<std::uint32_t>(track->program()), preset)) return;
  const bool mix = !preset.mixedFromLabels.empty();
  // The unwanted display is hidden before the other is shown, so the two do not appear together.
  SetViewVisiblility(mix ? kMappingSingleDisplay : kMappingMixDisplay, false);
  SetViewVisiblility(mix ? kMappingMixDisplay : kMappingSingleDisplay, true);
}

// Alters no channels: a track that is merely selected keeps its layout, and refitting is left to
// UpdateChannelDisplay.
void SInspectorController::UpdateSelectedTrackChannels() { ChooseChannelDisplay(); }

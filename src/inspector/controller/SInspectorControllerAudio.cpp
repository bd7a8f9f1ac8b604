// The audio tab: which of its areas shows, its track commands (add, remove, order, join, split,
// revert), the channel label and PCM format pop-ups, the details of the selection and the rules a
// track follows in edit mode. Every change of the track list writes a whole new list.

#include <algorithm>
#include <string>

#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "document/model/SDocumentModel.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxAsset.h"
#include "media/tables/AudioChannelLabels.h"
#include "media/tables/AudioChannelPresets.h"
#include "media/tracks/MoxAudioTrack.h"
#include "views/alert/DAlertXp.h"
#include "views/window/DWindowXp.h"

using Quillmarsh::Mox::FourCC;
using Zell::Localize;

namespace {

using AudioTrackList = std::vector<std::shared_ptr<MoxAudioTrack>>;

// What the tab makes of new tracks: 32-bit float, little-endian.
constexpr std::uint32_t kNewTrackFormat = FourCC("23lf");
// The code of the big-endian in16 row in kPcmFormats, so the PCM pop-ups can show a track that was
// switched to it.
constexpr std::uint32_t kTranscodedFormat = FourCC("twos");

// Names of two views of which UpdateAudioDetails shows exactly one at a time, depending on whether
// a track is selected.
constexpr const char* kAudioDetails = "AudioDetails";
constexpr const char* kAudioDetailsNoSelection = "AudioDetailsNoSelection";
constexpr const char* kMixSourceDisplay = "MixSourceChannelDisplay";
constexpr const char* kSingleSourceDisplay = "SingleSourceChannelDisplay";
constexpr const char* kLimitTitle = "Audio Track Limit Reached";

// The linear PCM sample formats: the format pop-up's text with its big- and little-endian codes.
struct PcmFormat {
  const char* text;
  std::uint32_t bigEndian;
  std::uint32_t littleEndian;
};
// Read in both directions: UpdateLPCMPopups goes from a code to a text and a byte order,
// ApplyLPCMPopups goes back. The texts must equal the titles in the format pop-up, because both
// methods match on them.
constexpr PcmFormat kPcmFormats[] = {
    {"fl32", FourCC("fl32"), FourCC("23lf")},
    {"in16", FourCC("twos"), FourCC("sowt")},
    {"in24", FourCC("in24"), FourCC("42ni")},
    {"in32", FourCC("in32"), FourCC("23ni")},
};

void SetTrackFormat(MoxAudioTrack& track, std::uint32_t code) { track.format = static_cast<MoxAudioFormat>(code); }

// A fresh track carries only the format; AddAudioTrack and JoinAudioTracks fill in its channels
// afterwards.
std::shared_ptr<MoxAudioTrack> NewAudioTrack() {
  auto track = Zell::DCreate<MoxAudioTrack>();
  SetTrackFormat(*track, kNewTrackFormat);
  return track;
}

// Compares pointers, not contents, so a copy of a selected track does not count as selected.
bool TrackIsAmong(const Zell::DObjectVector& objects, const std::shared_ptr<MoxAudioTrack>& track) {
  return std::find(objects.begin(), objects.end(), std::static_pointer_cast<Zell::DObject>(track)) != objects.end();
}

// Keeps the order of the selection, which can differ from the order of the track list, and skips
// selected objects that are not audio tracks. A null controller gives an empty list.
AudioTrackList SelectedTracks(const std::shared_ptr<Zell::DDataController>& controller) {
  AudioTrackList tracks;
  if (!controller) return tracks;
  for (const auto& object : controller->selection())
    if (auto track = Zell::DCast<MoxAudioTrack>(object)) tracks.push_back(track);
  return tracks;
}

void ShowTrackLimitAlert(const std::string& informative) {
  Zell::DAlertXp::ThrowErrorAlert(
      Localize(kLimitTitle),
      Zell::LocalizeFormat("The maximum number of audio tracks allowed is %1$d.", MoxAsset::kMaxAudioTracks),
      Localize(informative));
}

}  // namespace

// Secondary audio counts as audio even when the document itself reports none. The two areas get
// opposite values, so one replaces the other; without a document both stay as they were.
void SInspectorController::UpdateNoAudioArea() {
  auto document = CurrentDocument();
  if (!document) return;
  auto model = document->documentModel();
  const bool hasAudio = (model && !model->secondaryAudio().empty()) || document->HasAudio();
  SetViewVisiblility(kNoAudioArea, !hasAudio);
  SetViewVisiblility(kAudioTabInfo, hasAudio);
}

// --- Wiring ---

void SInspectorController::FillChannelLabelContent() {
  // Each entry pairs the localized text the user sees with the label's number, so the number stays
  // the same in every language.
  Zell::DObjectVector entries;
  for (const AudioChannelLabel& label : AudioChannelLabelNames()) {
    auto entry = Zell::DCreate<Zell::DObject>();
    entry->SetStringForKeyPath("Title", Localize(label.name));
    entry->SetInt32ForKeyPath("Label", label.number);
    entries.push_back(entry);
  }
  channelLabelContent_ = entries;
}

void SInspectorController::AddAudioTabObservers() {
  Observe("Presentation.AudioTracks", &SInspectorController::BuildTrackChannelItems);
  Observe("Presentation.AudioTrackController.Selection.Channels.SingleSourceUniqueID",
          &SInspectorController::ApplySingleSources);
  Observe("MixedChannelController.ArrangedObjects.SingleSourceUniqueID", &SInspectorController::ApplyMixSources);
  Observe("Presentation.AudioTrackController.ArrangedObjects.Channels.Label",
          &SInspectorController::ChannelLabelChanged);
  Observe("Presentation.AudioTrackController.Selection.Format", &SInspectorController::UpdateLPCMPopups, true);
  // Both pop-ups lead to the same method because a format code depends on the two values together.
  // These observers also react when UpdateLPCMPopups sets the pop-ups, hence the depth counter
  // there.
  Observe("LPCM_FormatPopup.Value", &SInspectorController::ApplyLPCMPopups);
  Observe("LPCM_EndianPopup.Value", &SInspectorController::ApplyLPCMPopups);
  if (auto popup = programPopup_()) {
    // The layouts in groups of equal channel count.
    Zell::DObjectVector entries;
    size_t previousCount = 0;
    // Without this flag the starting count of 0 would differ from the first preset's count and put
    // a separator at the top.
    bool first = true;
    for (const AudioChannelPreset& preset : AudioChannelPresets()) {
      // A separator goes in wherever the channel count changes. Counts of 1, 1, 2 give two
      // entries, a separator and one entry. Presets of equal count must therefore be neighbours in
      // the table to form one group.
      if (!first && preset.outputLabels.size() != previousCount) {
        auto separator = Zell::DCreate<Zell::DObject>();
        separator->SetStringForKeyPath("Title", "---");
        entries.push_back(separator);
      }
      auto entry = Zell::DCreate<Zell::DObject>();
      entry->SetStringForKeyPath("Title", preset.name);
      // The preset's code is stored as its four-character text; separators get no tag.
      entry->SetStringForKeyPath("Tag", Quillmarsh::Mox::FourCCToString(preset.code));
      entries.push_back(entry);
      previousCount = preset.outputLabels.size();
      first = false;
    }
    popup->SetContent(entries);
  }
  // The observers report later changes only, so the items for the tracks already present are built
  // here.
  BuildTrackChannelItems();
}

void SInspectorController::NotifyAudioLayoutChanged() {
  if (auto document = CurrentDocument()) document->audioLayoutChanged.NotifyObservers();
}

void SInspectorController::ChannelLabelChanged() { NotifyAudioLayoutChanged(); }

// A missing track controller is treated like an empty selection.
void SInspectorController::UpdateAudioDetails() {
  auto tracks = AudioTrackController();
  const bool selected = tracks && tracks->selectionCount() > 0;
  if (auto view = Zell::DCast<Zell::DBaseView>(FindViewByName(kAudioDetails))) view->visible_ = selected;
  if (auto view = Zell::DCast<Zell::DBaseView>(FindViewByName(kAudioDetailsNoSelection))) view->visible_ = !selected;
}

// --- Track commands ---

void SInspectorController::AppendAssetChannels(const std::shared_ptr<MoxAudioTrack>& track,
                                               const std::shared_ptr<MoxAsset>& asset) {
  // CreateCombinedTrack is used for its effect on its first argument: each call adds one source to
  // the same track, so the channels follow the order of the asset's tracks.
  if (!track || !asset) return;
  for (const auto& source : asset->audioTracks()) MoxAudioTrack::CreateCombinedTrack(track, source);
}

void SInspectorController::AddAudioTrack() {
  auto document = CurrentDocument();
  auto presentation = presentation_();
  if (!document || !document->inspectPresentation() || !presentation) return;
  auto track = NewAudioTrack();
  // The track is offered while still empty, so that a refusal at the limit ends the command before
  // any channels are gathered. Once accepted, it is filled from the presentation's own asset first
  // and then from the secondary audio in model order.
  if (!presentation->AddAudioTrack(track)) {
    ShowTrackLimitAlert("You must remove an audio track before you can add another.");
    return;
  }
  AppendAssetChannels(track, presentation->asset());
  if (auto model = document->documentModel())
    for (const auto& asset : model->secondaryAudio()) AppendAssetChannels(track, asset);
}

void SInspectorController::RemoveAudioTracks() {
  auto presentation = presentation_();
  auto controller = AudioTrackController();
  if (!presentation || !controller) return;
  // A copy, because the command works from the selection as it was when it began. The tracks left
  // over keep their relative order.
  const Zell::DObjectVector selection = controller->selection();
  AudioTrackList kept;
  for (const auto& track : presentation->audioTracks())
    if (!TrackIsAmong(selection, track)) kept.push_back(track);
  presentation->audioTracks = kept;
}

void SInspectorController::MoveAudioTracks(int direction) {
  auto presentation = presentation_();
  auto controller = AudioTrackController();
  if (!presentation || !controller) return;
  const Zell::DObjectVector selection = controller->selection();
  const AudioTrackList tracks = presentation->audioTracks();
  // Each selected track changes places with the nearest unselected one before it (up) or after it
  // (down); a selected track next to the edge, or to a selected track that stays there, stays.
  AudioTrackList moved;
  // Going up, the list is rebuilt from the front. With A B C D and C, D selected, C goes in before
  // B, giving A C B, then D also goes in before B, giving A C D B. The selected block keeps its
  // inner order.
  if (direction < 0) {
    for (const auto& track : tracks) {
      if (TrackIsAmong(selection, track) && !moved.empty() && !TrackIsAmong(selection, moved.back())) {
        moved.insert(moved.end() - 1, track);
      } else {
        moved.push_back(track);
      }
    }
  } else {
    // Going down is the mirror image, built from the back. With A B C D and A, B selected, B goes
    // in behind C, giving C B D, then A does too, giving C A B D.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
      if (TrackIsAmong(selection, *it) && !moved.empty() && !TrackIsAmong(selection, moved.front())) {
        moved.insert(moved.begin() + 1, *it);
      } else {
        moved.insert(moved.begin(), *it);
      }
    }
  }
  presentation->audioTracks = moved;
  // The moved tracks stay selected, so that the next move takes them on.
  if (auto rebuilt = AudioTrackController(); rebuilt && rebuilt != controller)
    for (const auto& object : selection) rebuilt->AddToSelection(object);
}

// The channels are combined in selection order and the joined track goes to the end of the list.
// Joining A and C out of A B C D leaves B, D and the new track.
void SInspectorController::JoinAudioTracks() {
  auto presentation = presentation_();
  auto controller = AudioTrackController();
  if (!presentation || !controller) return;
  const Zell::DObjectVector selection = controller->selection();
  auto joined = NewAudioTrack();
  for (const auto& track : SelectedTracks(controller)) MoxAudioTrack::CreateCombinedTrack(joined, track);
  AudioTrackList tracks = presentation->audioTracks();
  tracks.push_back(joined);
  // The joined track is in the list by now but survives, since it was never part of the selection.
  std::erase_if(tracks, [&](const std::shared_ptr<MoxAudioTrack>& track) { return TrackIsAmong(selection, track); });
  presentation->audioTracks = tracks;
}

void SInspectorController::SplitAudioTracks() {
  auto presentation = presentation_();
  auto controller = AudioTrackController();
  if (!presentation || !controller) return;
  const AudioTrackList selected = SelectedTracks(controller);
  if (selected.empty()) return;
  AudioTrackList tracks = presentation->audioTracks();
  // The whole split or none of it: refused at once when the list is full or would pass the limit.
  size_t after = tracks.size();
  // Each split track gives up its own place and takes one per channel: with 5 tracks, splitting
  // one of 6 channels gives 5 - 1 + 6 = 10. Selected tracks that are not in the list are left out,
  // as SplitAudioTrack leaves them out too.
  for (const auto& track : selected) {
    if (std::find(tracks.begin(), tracks.end(), track) == tracks.end()) continue;
    after = after - 1 + track->channels().size();
  }
  if (tracks.size() >= size_t(MoxAsset::kMaxAudioTracks) || after > size_t(MoxAsset::kMaxAudioTracks)) {
    ShowTrackLimitAlert("Remove an existing audio track and try again.");
    return;
  }
  for (const auto& track : selected) SplitAudioTrack(tracks, track);
  presentation->audioTracks = tracks;
}

// Changes only the caller's list; the presentation gets the result once, after all selected tracks
// are split.
void SInspectorController::SplitAudioTrack(AudioTrackList& tracks, const std::shared_ptr<MoxAudioTrack>& track) {
  auto presentation = presentation_();
  if (!presentation || !track) return;
  if (presentation->audioTracks().size() >= size_t(MoxAsset::kMaxAudioTracks)) {
    ShowTrackLimitAlert("Remove an existing audio track and try again.");
    return;
  }
  auto at = std::find(tracks.begin(), tracks.end(), track);
  if (at == tracks.end()) return;
  AudioTrackList parts;
  for (const auto& channel : track->channels()) {
    if (!channel) continue;
    auto single = Zell::DCreate<MoxAudioChannel>();
    single->CopyFrom(channel);
    std::vector<std::shared_ptr<MoxChannelSource>> sources;
    for (const auto& source : channel->sources()) {
      if (!source) continue;
      // The sources are copied as well, so that a later change to a part's sources does not reach
      // into the original track.
      auto copy = Zell::DCreate<MoxChannelSource>();
      copy->CopyFrom(source);
      sources.push_back(copy);
    }
    single->sources = sources;
    // Each part has a single channel, so whatever position the channel had in the original, it is
    // number 1 here.
    single->channel = 1;
    auto part = Zell::DCreate<MoxAudioTrack>();
    part->CopyFrom(track);
    // Format, channel count and channels are set after the reload, so that nothing it loads can
    // replace them.
    part->Reload();
    SetTrackFormat(*part, kNewTrackFormat);
    part->channelCount = 1;
    part->channels = {single};
    parts.push_back(part);
  }
  // erase returns the position after the removed track, and inserting there puts the parts, in
  // channel order, exactly where the track was.
  at = tracks.erase(at);
  tracks.insert(at, parts.begin(), parts.end());
}

void SInspectorController::RevertAudio() {
  auto window = Zell::DCast<Zell::DWindowXp>(Window());
  if (!window) return;
  // The answer comes through a callback, and the controller may be gone by then. A weak pointer
  // avoids keeping it alive, and the presentation and document are looked up anew when the button
  // is pressed.
  std::weak_ptr<SInspectorController> weak = weakSelf_;
  window->RunAlertWithButtons(
      Localize("Revert"), Localize("Are you sure you want to revert the audio settings to their original values?"),
      Localize("This can not be undone."), {Localize("Revert"), Localize("Cancel")}, [weak](std::string button) {
        auto self = weak.lock();
        if (!self) return;
        auto presentation = self->presentation_();
        auto document = self->CurrentDocument();
        auto model = document ? document->documentModel() : nullptr;
        // The callback receives the button's title, so it is compared with the same localized text
        // the button was made from. The display updates below run for either answer.
        if (button == Localize("Revert") && presentation && model)
          presentation->SecondaryAudioChanged(model->secondaryAudio(), model->isIndexing());
        self->UpdateEditModeControls();
        self->SetViewVisiblility(kMixSourceDisplay, false);
        self->SetViewVisiblility(kSingleSourceDisplay, true);
      });
}

// --- PCM pop-ups ---

void SInspectorController::UpdateLPCMPopups() {
  auto format = lpcmFormatPopup_();
  auto endian = lpcmEndianPopup_();
  if (!format || !endian) return;
  const std::uint32_t code = AsFourForKeyPath("Presentation.AudioTrackController.Selection.Format");
  if (code == 0) {
    // Setting a pop-up can trigger ApplyLPCMPopups, which does nothing while this depth is above
    // zero. Clearing the pop-ups thus writes no format back to the selection.
    ++audioFormatUpdateDepth_;
    format->SetSelectedIndex(-1);
    endian->SetSelectedIndex(-1);
    --audioFormatUpdateDepth_;
    return;
  }
  for (const PcmFormat& pcm : kPcmFormats) {
    if (code != pcm.bigEndian && code != pcm.littleEndian) continue;
    // The guard matters most between the next two calls. Going from "twos" to "42ni", the format
    // pop-up already says in24 while the byte order still says B, and without the guard "in24"
    // would be written to the track.
    ++audioFormatUpdateDepth_;
    format->SelectItemWithTitle(pcm.text);
    endian->SelectItemWithTitle(code == pcm.bigEndian ? "B" : "L");
    --audioFormatUpdateDepth_;
    return;
  }
}

void SInspectorController::ApplyLPCMPopups() {
  auto format = lpcmFormatPopup_();
  auto endian = lpcmEndianPopup_();
  if (audioFormatUpdateDepth_ > 0 || !format || !endian) return;
  const std::string order = endian->value_();
  // An empty byte order means nothing is chosen there, as after UpdateLPCMPopups cleared the
  // pop-ups, and also protects the read of the first character below.
  if (order.empty()) return;
  const std::string chosen = format->value_();
  const bool little = order[0] == 'L';
  for (const PcmFormat& pcm : kPcmFormats) {
    if (chosen != pcm.text) continue;
    // For example, in24 with L writes "42ni" and in24 with B writes "in24".
    SetFourForKeyPath("Presentation.AudioTrackController.Selection.Format", little ? pcm.littleEndian : pcm.bigEndian);
    return;
  }
}

// --- Edit mode ---

void SInspectorController::ApplyAudioTrackRules(const std::shared_ptr<MoxAudioTrack>& track) {
  if (!track) return;
  // The kept mappings refer to their tracks weakly. An entry whose track is gone yields null and
  // can never match, since track is not null here.
  const auto kept = std::find_if(keptChannelMappings_.begin(), keptChannelMappings_.end(),
                                 [&](const KeptChannelMapping& mapping) { return mapping.track.lock() == track; });
  if (IsEditMode() && !IsAudioPassthrough()) {
    // Back from a pass-through: the channels the user mapped, unless the track was mapped anew since.
    if (kept != keptChannelMappings_.end()) {
      // An identity mapping means the track is still as the pass-through left it. Otherwise the
      // newer mapping wins, and the kept one is dropped in both cases.
      if (track->IsIdentityChannelMapping()) track->channels = kept->channels;
      keptChannelMappings_.erase(kept);
    }
    // Transcoded audio is written as linear PCM; a track in another format becomes 16-bit.
    if (!track->isFormatLPCM()) SetTrackFormat(*track, kTranscodedFormat);
    return;
  }
  // Also makes repeated calls harmless: once the track is back to the identity mapping, the kept
  // channels are not overwritten with it.
  if (track->IsIdentityChannelMapping()) return;
  // Passed through: the file's own medium again, with the user's language and labels. The mapping
  // is kept for a return to transcoding, so the mode's round trip loses nothing the user chose.
  if (kept != keptChannelMappings_.end())
    kept->channels = track->channels();
  else
    keptChannelMappings_.push_back({track, track->channels()});
  // Language and labels are read before Reload, which brings back the file's own values. A null
  // channel still adds a label, so that positions in the two lists agree.
  const std::string language = track->language();
  std::vector<MoxAudioLabel> labels;
  for (const auto& channel : track->channels()) labels.push_back(channel ? channel->label() : MoxAudioLabel::Unused);
  track->Reload();
  track->language = language;
  const auto channels = track->channels();
  // Labels are matched by position, which means something only for equal counts. If a 2-channel
  // mix reloads as 6 channels, the file's labels stay; the language has been restored by then.
  if (channels.size() != labels.size()) return;
  for (size_t i = 0; i < channels.size(); ++i)
    if (channels[i]) channels[i]->label = labels[i];
}

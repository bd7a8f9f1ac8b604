// The document's mute and solo queries, setters and menus over the current presentation's matrix.

#include <functional>
#include <vector>

#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "media/tables/AudioChannelLabels.h"
#include "views/view/DBaseViewXp.h"

using Tavrel::MuteSolo;

// Null when there is no current presentation or it has no matrix. The queries below then answer
// false, and their answers change with the presentation that is current.
std::shared_ptr<Tavrel::AudioChannelMatrix> SDocument::ChannelMatrix() const {
  auto current = presentation();
  return current ? current->channelMatrix() : nullptr;
}

bool SDocument::IsFileMuted(const std::string& path) const {
  auto matrix = ChannelMatrix();
  return matrix && matrix->IsFileMuted(path);
}

bool SDocument::IsFileSoloed(const std::string& path) const {
  auto matrix = ChannelMatrix();
  return matrix && matrix->IsFileSoloed(path);
}

bool SDocument::IsTrackMuted(const std::string& name) const {
  auto matrix = ChannelMatrix();
  return matrix && matrix->IsTrackMuted(name);
}

bool SDocument::IsTrackSoloed(const std::string& name) const {
  auto matrix = ChannelMatrix();
  return matrix && matrix->IsTrackSoloed(name);
}

bool SDocument::IsChannelMuted(const std::string& name, int32_t index) const {
  auto matrix = ChannelMatrix();
  return matrix && matrix->IsChannelMuted(name, index);
}

bool SDocument::IsChannelSoloed(const std::string& name, int32_t index) const {
  auto matrix = ChannelMatrix();
  return matrix && matrix->IsChannelSoloed(name, index);
}

namespace {

// Each predicate keeps its own copy of the text, so it does not depend on the setter's argument
// staying alive.
std::function<bool(const MuteSolo&)> OfFile(std::string path) {
  return [path = std::move(path)](const MuteSolo& record) { return record.FilePath() == path; };
}

std::function<bool(const MuteSolo&)> OfTrack(std::string name) {
  return [name = std::move(name)](const MuteSolo& record) { return record.TrackName() == name; };
}

// Both parts must match: track "2" with index 1 leaves index 0 of "2" and index 1 of "3" alone.
std::function<bool(const MuteSolo&)> OfChannel(std::string name, int32_t index) {
  return [name = std::move(name), index](const MuteSolo& record) {
    return record.TrackName() == name && record.ChannelIndex() == index;
  };
}

}  // namespace

// This and the five setters below differ only in the predicate, which picks the records, and the
// member pointer, which picks the flag. The other flag of a record is kept.
void SDocument::SetFileMuted(const std::string& path, bool muted) {
  ChangeMuteSolo(OfFile(path), &MuteSolo::mute, muted);
}

void SDocument::SetFileSoloed(const std::string& path, bool soloed) {
  ChangeMuteSolo(OfFile(path), &MuteSolo::solo, soloed);
}

void SDocument::SetTrackMuted(const std::string& name, bool muted) {
  ChangeMuteSolo(OfTrack(name), &MuteSolo::mute, muted);
}

void SDocument::SetTrackSoloed(const std::string& name, bool soloed) {
  ChangeMuteSolo(OfTrack(name), &MuteSolo::solo, soloed);
}

void SDocument::SetChannelMuted(const std::string& name, int32_t index, bool muted) {
  ChangeMuteSolo(OfChannel(name, index), &MuteSolo::mute, muted);
}

void SDocument::SetChannelSoloed(const std::string& name, int32_t index, bool soloed) {
  ChangeMuteSolo(OfChannel(name, index), &MuteSolo::solo, soloed);
}

// Changes one flag in every matching record of the current presentation's matrix; without a matrix
// it does nothing. The presentation is held in a local, so the matrix is read from and written
// back to the same one.
void SDocument::ChangeMuteSolo(std::function<bool(const MuteSolo&)> matches, bool MuteSolo::*flag, bool value) {
  auto current = presentation();
  auto matrix = current ? current->channelMatrix() : nullptr;
  if (!matrix) return;
  // Unlike the queries, the update reaches every row of a track name.
  const Tavrel::MuteSoloUpdate update = [matches = std::move(matches), flag, value](const MuteSolo& record) {
    // Works on a copy and returns it for unmatched records too, so those come through as they
    // were. A soloed record that is then muted has both flags set.
    MuteSolo changed = record;
    if (matches(record)) changed.*flag = value;
    return changed;
  };
  // The matrix is replaced by the transformed one, even when no record matched.
  current->channelMatrix = matrix->Transformed(update);
}

namespace {

// Clears the menu and has fill append its entries; a menu left empty gets a single entry with the
// title, which runs nothing.
void Refill(const std::shared_ptr<Zell::DMenuItemBase>& menu, const char* emptyTitle,
            const std::function<void(Zell::DMenuItemBase&)>& fill) {
  if (!menu) return;
  menu->ClearMenuItems();
  // Runs before Refill returns, which is why the callers' lambdas can capture their locals by
  // reference.
  fill(*menu);
  if (menu->GetMenuItems().empty()) menu->AddMenuItemWithTitle(Zell::Localize(emptyTitle), std::string());
}

void SetTooltip(Zell::DMenuItemBase& item, const std::string& text) {
  item.SetStringForKeyPath(Zell::DBaseViewXp::kTooltip, text);
}

// The presentation's audio tracks, none without a presentation; empty entries left out.
std::vector<std::shared_ptr<MoxAudioTrack>> AudioTracksOf(const std::shared_ptr<SPresentation>& presentation) {
  std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
  if (!presentation) return tracks;
  for (const auto& track : presentation->audioTracks()) {
    if (track) tracks.push_back(track);
  }
  return tracks;
}

}  // namespace

// Lists the document's own file first, then the added audio files. The first entry may be null
// without a current asset; the loop passes over it.
void SDocument::FillFileMuteSoloMenu(std::shared_ptr<Zell::DMenuItemBase> menu, const std::string& command) {
  std::vector<std::shared_ptr<MoxAsset>> assets{CurrentAsset()};
  if (auto model = documentModel()) {
    const auto added = model->secondaryAudio();
    assets.insert(assets.end(), added.begin(), added.end());
  }
  Refill(menu, "No Audio Files", [&](Zell::DMenuItemBase& into) {
    for (const auto& asset : assets) {
      // A file without audio tracks gets no entry, so a lone silent video leads to the "No Audio
      // Files" entry.
      if (!asset || asset->audioTracks().empty()) continue;
      const std::string path = asset->path();
      auto item = into.AddMenuItemWithTitle(asset->filename(), command);
      // The title is only the file name, which two folders may share; the full path tells such
      // files apart and is what IsFileMuted and SetFileMuted compare.
      item->SetStringForKeyPath(kMuteSoloFileKey, path);
      SetTooltip(*item, Zell::Localize("Path: ") + path);
    }
  });
}

void SDocument::FillTrackMuteSoloMenu(std::shared_ptr<Zell::DMenuItemBase> menu, const std::string& command) {
  Refill(menu, "No Audio Tracks", [&](Zell::DMenuItemBase& into) {
    for (const auto& track : AudioTracksOf(presentation())) {
      const std::string name = track->trackLabel();
      auto item = into.AddMenuItemWithTitle(Zell::LocalizeFormat("Track %1$s", name.c_str()), command);
      // The label stored here is the name that the track queries and setters take. Tracks with
      // equal labels get an entry each, but a setter called with that label changes the records of
      // them all.
      item->SetStringForKeyPath(kMuteSoloTrackKey, name);
      // A track whose asset is gone keeps its entry and merely lacks the tooltip.
      if (auto asset = track->Asset()) {
        SetTooltip(*item, Zell::Localize("File: ") + Zell::DPath::Filename(asset->path()));
      }
    }
  });
}

// Makes one flat list, track by track, with an entry for each channel. A track without channels
// adds nothing.
void SDocument::FillChannelMuteSoloMenu(std::shared_ptr<Zell::DMenuItemBase> menu, const std::string& command) {
  Refill(menu, "No Audio Channels", [&](Zell::DMenuItemBase& into) {
    for (const auto& track : AudioTracksOf(presentation())) {
      const std::string name = track->trackLabel();
      for (const auto& channel : track->channels()) {
        if (!channel) continue;
        // The channel's own number, not its place in the loop, so a skipped empty entry does not
        // shift the ones after it.
        const int32_t index = channel->channel();
        auto item = into.AddMenuItemWithTitle(
            Zell::LocalizeFormat("Track %1$s Channel %2$d", name.c_str(), static_cast<int>(index)), command);
        // An entry needs both keys, as channel numbers may repeat between tracks: channel 0 of
        // track "1" and channel 0 of track "2" differ only by the name.
        item->SetStringForKeyPath(kMuteSoloTrackKey, name);
        item->SetInt32ForKeyPath(kMuteSoloChannelKey, index);
        SetTooltip(*item, Zell::Localize("Speaker: ") + AudioChannelLabelName(static_cast<int32_t>(channel->label())));
      }
    }
  });
}

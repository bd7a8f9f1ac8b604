// The document's list of subtitle entries and the shown entry.

#include <algorithm>

#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/tracks/MoxClosedCaptionTrack.h"

std::string SDocument::SubtitleTrackLabel(int index) {
  if (index >= 0 && index < 26) return std::string(1, static_cast<char>('A' + index));
  if (index >= 26 && index < 52) return std::string(1, static_cast<char>('a' + index - 26));
  if (index == 52) return "α";
  if (index == 53) return "β";
  return "*";
}

void SDocument::RebuildSubtitleTracks() {
  auto model = documentModel();
  if (!model) return;
  std::vector<std::shared_ptr<MoxSubtitleTrack>> entries;
  int index = 0;

  // The caption entry is the same object in every rebuild, so a shown caption entry stays shown.
  const int channel = model->closedCaptionChannel();
  if (auto captions = model->closedCaptionTrack(); captions && channel >= 0) {
    if (auto captionTrack = Zell::DCast<MoxClosedCaptionTrack>(captions)) captionTrack->channel = channel;
    captions->trackLabel = SubtitleTrackLabel(index++);
    entries.push_back(captions);
  }

  const auto appendCopies = [&](const std::shared_ptr<MoxAsset>& asset) {
    if (!asset) return;
    for (const auto& track : asset->subtitleTracks()) {
      if (!track) continue;
      auto copy = Zell::DCreate<MoxSubtitleTrack>();
      copy->CopyFrom(track);
      copy->trackLabel = SubtitleTrackLabel(index++);
      entries.push_back(copy);
    }
  };
  appendCopies(CurrentAsset());
  for (const auto& asset : model->secondarySubtitles()) appendCopies(asset);

  model->subtitleTracks = entries;
}

void SDocument::UpdateSecondarySubtitles() {
  RebuildSubtitleTracks();
  auto model = documentModel();
  if (!model) return;
  const auto entries = model->subtitleTracks();
  const auto shown = model->showSubtitleTrack();
  if (!shown) {
    if (!entries.empty()) model->showSubtitleTrack = entries.front();
  } else if (std::find(entries.begin(), entries.end(), shown) == entries.end()) {
    // The file tracks' entries are new copies after every rebuild, so only a shown caption entry
    // survives a change of the added files.
    model->showSubtitleTrack = std::shared_ptr<MoxSubtitleTrack>();
  }
}

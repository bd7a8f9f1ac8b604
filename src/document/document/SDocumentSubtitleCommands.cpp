// The commands that choose the subtitle shown (a subtitle track, the closed captions and their
// channel, or none) and the subtitle menu that lists the choices. The player and the list of
// entries follow the model's changes; these only write the choice.
#include <memory>
#include <string>

#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "media/tracks/MoxClosedCaptionTrack.h"
#include "media/tracks/MoxVideoTrack.h"

namespace {

using SubtitleMenuItem = std::shared_ptr<Zell::DMenuItemBase>;

// What the menu's entries carry for their commands: the caption channel and the subtitle track.
const std::string kChannelKey = "Channel";
const std::string kTrackKey = "Track";

// The caption channels: the four of CEA-608, then the six services of CEA-708 from 10 up.
constexpr int kCea608Channels = 4;
constexpr int kCea708Services = 6;
constexpr int kFirstCea708Channel = 10;

}  // namespace

bool SDocument::HasVideoTrack(const std::shared_ptr<MoxAsset>& asset) { return asset && asset->videoTrack(); }

void SDocument::ShowClosedCaptions() {
  auto model = documentModel();
  if (!model) return;
  auto captions = model->closedCaptionTrack();
  if (!captions) {
    // The caption track is bound to the video track's index: no video, no captions.
    auto video = CurrentVideoTrack();
    if (!video) return;
    captions = video->CreateClosedCaptionTrack();
    model->closedCaptionTrack = captions;
  }
  model->showSubtitleTrack = captions;
  // A channel chosen earlier stays.
  if (model->closedCaptionChannel() < 0) model->closedCaptionChannel = 0;
}

void SDocument::BuildSubtitleMenu(std::shared_ptr<Zell::DMenuItemBase> menu) {
  auto model = documentModel();
  if (!menu || !model) return;
  menu->ClearMenuItems();
  const auto captions = model->closedCaptionTrack();
  const auto tracks = model->subtitleTracks();
  if (!captions && tracks.empty()) return;

  menu->AddMenuItemWithTitle("None", "cmd_no_subtitle");
  if (captions) {
    auto submenu = menu->AddMenuItemWithTitle(Zell::Localize("Closed Caption"), "cmd_closed_caption_menu");
    for (int i = 0; i < kCea608Channels; ++i) {
      auto item = submenu->AddMenuItemWithTitle("CEA-608 CC" + std::to_string(i + 1), "cmd_set_cc");
      item->SetInt32ForKeyPath(kChannelKey, i);
    }
    submenu->AddSeparator();
    for (int i = 0; i < kCea708Services; ++i) {
      auto item = submenu->AddMenuItemWithTitle("CEA-708 Service " + std::to_string(i + 1), "cmd_set_cc");
      item->SetInt32ForKeyPath(kChannelKey, kFirstCea708Channel + i);
    }
  }

  // The caption entry is reached through its submenu only. A file with several subtitle tracks
  // numbers them by their index in the file, counting from 1.
  bool first = true;
  for (const auto& track : tracks) {
    if (!track || track == captions) continue;
    const auto asset = track->Asset();
    std::string title = asset ? asset->filename() : std::string();
    const std::string language = track->language();
    if (!asset || asset->subtitleTracks().size() <= 1) {
      if (!language.empty()) title += " (" + language + ")";
    } else {
      const std::string number = Zell::Localize("Track %1", {std::to_string(track->TrackIndex() + 1)});
      title += language.empty() ? " " + number : " (" + language + ") " + number;
    }
    if (first) menu->AddSeparator();
    first = false;
    auto item = menu->AddMenuItemWithTitle(title, "cmd_use_2nd_subtitle");
    item->SetObjectForKeyPath(kTrackKey, track);
  }
}

void SDocument::RegisterSubtitleCommands() {
  // Media without video never offers the menu, even with subtitle files: the player shows
  // subtitles over the video only.
  const auto videoShown = [this] { return HasVideoTrack(CurrentAsset()); };
  SetCanExecute("cmd_subtitle_menu", [this, videoShown] {
    auto model = documentModel();
    return model && videoShown() && (model->closedCaptionTrack() || !model->subtitleTracks().empty());
  });
  SetMenuItemUpdater("cmd_subtitle_menu", [this](SubtitleMenuItem item) { BuildSubtitleMenu(item); });

  SetAction("cmd_no_subtitle", [this] {
    if (auto model = documentModel()) model->showSubtitleTrack = std::shared_ptr<MoxSubtitleTrack>();
  });
  SetMenuItemUpdater("cmd_no_subtitle", [this](SubtitleMenuItem item) {
    if (auto model = documentModel(); model && item) SetItemState(*item, !model->showSubtitleTrack());
  });

  // A sender whose "Track" is no subtitle track shows none.
  SetObjectAction("cmd_use_2nd_subtitle", [this](std::shared_ptr<Zell::DObject> sender) {
    auto model = documentModel();
    if (!model || !sender) return;
    model->showSubtitleTrack = Zell::DCast<MoxSubtitleTrack>(sender->AsObjectForKeyPath(kTrackKey));
  });
  SetMenuItemUpdater("cmd_use_2nd_subtitle", [this](SubtitleMenuItem item) {
    auto model = documentModel();
    if (!model || !item) return;
    SetItemState(*item,
                 model->showSubtitleTrack() == Zell::DCast<MoxSubtitleTrack>(item->AsObjectForKeyPath(kTrackKey)));
  });

  SetAction("cmd_closed_caption_menu", [this] { ShowClosedCaptions(); });
  SetMenuItemUpdater("cmd_closed_caption_menu", [this](SubtitleMenuItem item) {
    auto model = documentModel();
    if (!model || !item) return;
    const auto captions = model->closedCaptionTrack();
    SetItemState(*item, captions && model->showSubtitleTrack() == captions);
  });

  // Choosing a channel also shows the captions.
  SetObjectAction("cmd_set_cc", [this](std::shared_ptr<Zell::DObject> sender) {
    auto model = documentModel();
    if (!model || !sender) return;
    ShowClosedCaptions();
    model->closedCaptionChannel = sender->AsInt32ForKeyPath(kChannelKey);
  });
  SetMenuItemUpdater("cmd_set_cc", [this](SubtitleMenuItem item) {
    auto model = documentModel();
    if (model && item) SetItemState(*item, item->AsInt32ForKeyPath(kChannelKey) == model->closedCaptionChannel());
  });

  // Disabling drops the caption track but keeps the channel, and keeps a file's track shown.
  SetCanExecute("cmd_enable_captions", videoShown);
  SetAction("cmd_enable_captions", [this] {
    auto model = documentModel();
    if (!model) return;
    const auto captions = model->closedCaptionTrack();
    if (!captions) {
      ShowClosedCaptions();
      return;
    }
    if (model->showSubtitleTrack() == captions) model->showSubtitleTrack = std::shared_ptr<MoxSubtitleTrack>();
    model->closedCaptionTrack = std::shared_ptr<MoxSubtitleTrack>();
  });
  SetMenuItemUpdater("cmd_enable_captions", [this](SubtitleMenuItem item) {
    auto model = documentModel();
    if (!model || !item) return;
    item->SetStringForKeyPath(
        Zell::DMenuItemBase::kTitle,
        Zell::Localize(model->closedCaptionTrack() ? "Disable Closed Captions" : "Enable Closed Captions"));
  });
}

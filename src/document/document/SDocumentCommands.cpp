// The document's transport, marking, volume, mute and solo, and view commands. Every callable holds
// the document plainly: the document's own command group owns them. What a callable needs (the
// player, the model, the sender) is fetched when it runs; without it an action does nothing, an
// enable test says no and an updater leaves its item as it is, unless noted.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "app/preferences/DPreferences.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "playback/PlayerControllerXp.h"
#include "views/window/DWindowXp.h"

namespace {

using Item = std::shared_ptr<Zell::DMenuItemBase>;
using PlayerOperation = std::function<void(PlayerControllerXp&)>;
using PlayerTest = std::function<bool(PlayerControllerXp&)>;

const std::string kDefaultTimeFormatPreference = "DefaultTimeFormat";
// The size command that fills the screen.
constexpr double kFitScale = 1000.0;

void SetTitle(Zell::DMenuItemBase& item, const char* title) {
  item.SetStringForKeyPath(Zell::DMenuItemBase::kTitle, Zell::Localize(title));
}

bool HasVideo(PlayerControllerXp& player) { return static_cast<bool>(player.CurrentVideoReader()); }
bool HasMedia(PlayerControllerXp& player) { return HasVideo(player) || player.CurrentAudioReader(); }

// What an entry of the mute and solo menus names, read from the entry: whether its flag is set, and
// the setter of the flag.
struct EntryFlag {
  std::function<bool(Zell::DObject&)> query;
  std::function<void(Zell::DObject&, bool)> set;
};

EntryFlag FileFlag(SDocument* document, bool (SDocument::*query)(const std::string&) const,
                   void (SDocument::*set)(const std::string&, bool)) {
  const auto path = [](Zell::DObject& entry) { return entry.AsStringForKeyPath(SDocument::kMuteSoloFileKey); };
  return {[=](Zell::DObject& entry) { return (document->*query)(path(entry)); },
          [=](Zell::DObject& entry, bool value) { (document->*set)(path(entry), value); }};
}

EntryFlag TrackFlag(SDocument* document, bool (SDocument::*query)(const std::string&) const,
                    void (SDocument::*set)(const std::string&, bool)) {
  const auto name = [](Zell::DObject& entry) { return entry.AsStringForKeyPath(SDocument::kMuteSoloTrackKey); };
  return {[=](Zell::DObject& entry) { return (document->*query)(name(entry)); },
          [=](Zell::DObject& entry, bool value) { (document->*set)(name(entry), value); }};
}

EntryFlag ChannelFlag(SDocument* document, bool (SDocument::*query)(const std::string&, int32_t) const,
                      void (SDocument::*set)(const std::string&, int32_t, bool)) {
  const auto name = [](Zell::DObject& entry) { return entry.AsStringForKeyPath(SDocument::kMuteSoloTrackKey); };
  const auto index = [](Zell::DObject& entry) { return entry.AsInt32ForKeyPath(SDocument::kMuteSoloChannelKey); };
  return {[=](Zell::DObject& entry) { return (document->*query)(name(entry), index(entry)); },
          [=](Zell::DObject& entry, bool value) { (document->*set)(name(entry), index(entry), value); }};
}

// The callables over the document's player.
Zell::DCommand::Action OnPlayer(const SDocument* document, PlayerOperation operation) {
  return [document, operation = std::move(operation)] {
    if (auto player = document->PlayerController()) operation(*player);
  };
}
Zell::DCommand::CanExecuteTest PlayerCan(const SDocument* document, PlayerTest test) {
  return [document, test = std::move(test)] {
    auto player = document->PlayerController();
    return player && test(*player);
  };
}
Zell::DCommand::MenuItemUpdater UpdateWithPlayer(
    const SDocument* document, std::function<void(PlayerControllerXp&, Zell::DMenuItemBase&)> update) {
  return [document, update = std::move(update)](Item item) {
    auto player = document->PlayerController();
    if (player && item) update(*player, *item);
  };
}

// The title of a step or skip item, which depends on whether the media has video.
Zell::DCommand::MenuItemUpdater TitleByVideo(const SDocument* document, const char* withVideo,
                                             const char* withoutVideo) {
  return UpdateWithPlayer(document, [withVideo, withoutVideo](PlayerControllerXp& player, Zell::DMenuItemBase& item) {
    SetTitle(item, HasVideo(player) ? withVideo : withoutVideo);
  });
}

}  // namespace

void SDocument::SetItemState(Zell::DMenuItemBase& item, bool on) {
  item.SetInt32ForKeyPath(Zell::DMenuItemBase::kState, on ? 1 : 0);
}

void SDocument::AdjustVolume(double step) {
  auto model = documentModel();
  if (!model) return;
  // No rounding: ten steps down from 1.0 leave a trace above 0.0, and the eleventh clamps.
  const double sum = model->volume() + step;
  model->volume = sum < 0.0 ? 0.0 : sum > 1.0 ? 1.0 : sum;
}

void SDocument::ToggleVolumeMute() {
  if (auto model = documentModel()) model->mute = !model->mute();
}

void SDocument::SetTimeFormat(const std::string& format) {
  if (auto model = documentModel()) model->timeFormat = format;
  if (auto preferences = Zell::DPrefs()) preferences->SetStringForKeyPath(kDefaultTimeFormatPreference, format);
}

double SDocument::DisplayedPlaybackSpeed() const {
  auto player = PlayerController();
  auto transport = player ? player->TransportModel() : nullptr;
  if (!transport || !STransportModel::IsBusyState(player->CurrentPlayState())) return 0.0;
  return transport->playbackSpeed();
}

void SDocument::RegisterTransportCommands() {
  SetAction("cmd_toggle_play", OnPlayer(this, [](PlayerControllerXp& player) { player.TogglePlay(); }));
  SetMenuItemUpdater("cmd_toggle_play",
                     UpdateWithPlayer(this, [](PlayerControllerXp& player, Zell::DMenuItemBase& item) {
                       SetTitle(item, STransportModel::IsBusyState(player.CurrentPlayState()) ? "Pause" : "Play");
                     }));

  // The shuttle titles follow the speed for titles, which is 0.0 without a player.
  SetAction("cmd_ffwd", OnPlayer(this, [](PlayerControllerXp& player) { player.Shuttle(1); }));
  SetMenuItemUpdater("cmd_ffwd", [this](Item item) {
    if (!item) return;
    const double speed = DisplayedPlaybackSpeed();
    SetTitle(*item, speed > 0.0 ? "Play Forward Faster" : speed < -1.0 ? "Play Backward Slower" : "Play Forward");
  });
  SetAction("cmd_stop", OnPlayer(this, [](PlayerControllerXp& player) { player.Shuttle(0); }));
  SetAction("cmd_fbwd", OnPlayer(this, [](PlayerControllerXp& player) { player.Shuttle(-1); }));
  SetMenuItemUpdater("cmd_fbwd", [this](Item item) {
    if (!item) return;
    const double speed = DisplayedPlaybackSpeed();
    SetTitle(*item, speed < 0.0 ? "Play Backward Faster" : speed > 1.0 ? "Play Forward Slower" : "Play Backward");
  });
  SetAction("cmd_slow_fwd", OnPlayer(this, [](PlayerControllerXp& player) { player.PlayAtSpeed(0.5); }));
  SetAction("cmd_slow_bwd", OnPlayer(this, [](PlayerControllerXp& player) { player.PlayAtSpeed(-0.5); }));

  // Without video, decided when the command runs: a step becomes a one-second skip and a
  // one-second skip becomes a five-second one.
  for (const int direction : {1, -1}) {
    const bool forward = direction > 0;
    const char* step = forward ? "cmd_step_fwd" : "cmd_step_bwd";
    const char* shortSkip = forward ? "cmd_skip_fwd_1" : "cmd_skip_bwd_1";
    const char* oneSecond = forward ? "Skip Forward (1 sec.)" : "Skip Backward (1 sec.)";
    SetAction(step, OnPlayer(this, [direction](PlayerControllerXp& player) {
                if (HasVideo(player))
                  player.StepFrames(direction);
                else
                  player.SkipSeconds(direction * 1.0);
              }));
    SetMenuItemUpdater(step, TitleByVideo(this, forward ? "Step Forward" : "Step Backward", oneSecond));
    SetAction(shortSkip, OnPlayer(this, [direction](PlayerControllerXp& player) {
                player.SkipSeconds(direction * (HasVideo(player) ? 1.0 : 5.0));
              }));
    SetMenuItemUpdater(shortSkip,
                       TitleByVideo(this, oneSecond, forward ? "Skip Forward (5 sec.)" : "Skip Backward (5 sec.)"));
    SetAction(forward ? "cmd_skip_fwd_10" : "cmd_skip_bwd_10",
              OnPlayer(this, [direction](PlayerControllerXp& player) { player.SkipSeconds(direction * 10.0); }));
    SetCanExecute(
        forward ? "cmd_next_chapter" : "cmd_prev_chapter",
        PlayerCan(this, [direction](PlayerControllerXp& player) { return player.CanGoToAdjacentChapter(direction); }));
    SetAction(forward ? "cmd_next_chapter" : "cmd_prev_chapter",
              OnPlayer(this, [direction](PlayerControllerXp& player) { player.GoToAdjacentChapter(direction); }));
  }

  SetCanExecute("cmd_chapters_menu", PlayerCan(this, HasMedia));
  SetAction("cmd_chapters_menu", [] {});
  SetMenuItemUpdater("cmd_chapters_menu", [this](Item item) { BuildChaptersMenu(item); });

  // The seek clamps these to the start and to the end of the play range.
  SetAction("cmd_jump_start", OnPlayer(this, [](PlayerControllerXp& player) {
              player.SeekToTicks(std::numeric_limits<int64_t>::min());
            }));
  SetAction("cmd_jump_end", OnPlayer(this, [](PlayerControllerXp& player) {
              player.SeekToTicks(std::numeric_limits<int64_t>::max());
            }));

  SetAction("cmd_loop", OnPlayer(this, [](PlayerControllerXp& player) {
              if (auto transport = player.TransportModel()) transport->loopPlayback = !transport->loopPlayback();
            }));
  // Unchecked, rather than unchanged, without a player.
  SetMenuItemUpdater("cmd_loop", [this](Item item) {
    if (!item) return;
    auto player = PlayerController();
    auto transport = player ? player->TransportModel() : nullptr;
    SetItemState(*item, transport && transport->loopPlayback());
  });
}

void SDocument::RegisterMarkCommands() {
  // Edit mode alone decides: with no player the marks are enabled and do nothing.
  const auto editing = [this] { return editMode() == PlayerControllerXp::kEditMode; };
  SetCanExecute("cmd_mark_in", editing);
  SetAction("cmd_mark_in", OnPlayer(this, [](PlayerControllerXp& player) { player.MarkIn(); }));
  SetCanExecute("cmd_mark_out", editing);
  SetAction("cmd_mark_out", OnPlayer(this, [](PlayerControllerXp& player) { player.MarkOut(); }));
}

void SDocument::RegisterVolumeCommands() {
  SetCanExecute("cmd_inc_volume", [this] {
    auto model = documentModel();
    return model && model->volume() < 1.0;
  });
  SetAction("cmd_inc_volume", [this] { AdjustVolume(0.1); });
  SetCanExecute("cmd_dec_volume", [this] {
    auto model = documentModel();
    return model && model->volume() > 0.0;
  });
  SetAction("cmd_dec_volume", [this] { AdjustVolume(-0.1); });

  SetAction("cmd_toggle_mute", [this] { ToggleVolumeMute(); });
  SetMenuItemUpdater("cmd_toggle_mute", [this](Item item) {
    if (auto model = documentModel(); model && item) SetItemState(*item, model->mute());
  });

  // Application-wide: every player mutes itself while its document is not frontmost.
  const std::string& muteInactives = PlayerControllerXp::kMuteInactives;
  SetAction("cmd_toggle_mute_inactives", [muteInactives] {
    if (auto preferences = Zell::DPrefs())
      preferences->SetBoolForKeyPath(muteInactives, !preferences->AsBoolForKeyPath(muteInactives));
  });
  SetMenuItemUpdater("cmd_toggle_mute_inactives", [muteInactives](Item item) {
    if (auto preferences = Zell::DPrefs(); preferences && item)
      SetItemState(*item, preferences->AsBoolForKeyPath(muteInactives));
  });
}

void SDocument::RegisterMuteSoloCommands() {
  // The submenus: an empty action only enables them; their entries are listed anew each time.
  using Filler = void (SDocument::*)(std::shared_ptr<Zell::DMenuItemBase>, const std::string&);
  const struct {
    const char* menu;
    Filler fill;
    const char* entry;
  } menus[] = {
      {"cmd_mute_file_menu", &SDocument::FillFileMuteSoloMenu, "cmd_mute_file"},
      {"cmd_mute_track_menu", &SDocument::FillTrackMuteSoloMenu, "cmd_mute_track"},
      {"cmd_mute_channel_menu", &SDocument::FillChannelMuteSoloMenu, "cmd_mute_channel"},
      {"cmd_solo_file_menu", &SDocument::FillFileMuteSoloMenu, "cmd_solo_file"},
      {"cmd_solo_track_menu", &SDocument::FillTrackMuteSoloMenu, "cmd_solo_track"},
      {"cmd_solo_channel_menu", &SDocument::FillChannelMuteSoloMenu, "cmd_solo_channel"},
  };
  for (const auto& [menu, fill, entry] : menus) {
    SetAction(menu, [] {});
    SetMenuItemUpdater(menu, [this, fill, command = std::string(entry)](Item item) {
      if (item) (this->*fill)(item, command);
    });
  }

  // The entries: choosing one writes the inverse of what the query answers now, so it toggles.
  const std::pair<const char*, EntryFlag> entries[] = {
      {"cmd_mute_file", FileFlag(this, &SDocument::IsFileMuted, &SDocument::SetFileMuted)},
      {"cmd_mute_track", TrackFlag(this, &SDocument::IsTrackMuted, &SDocument::SetTrackMuted)},
      {"cmd_mute_channel", ChannelFlag(this, &SDocument::IsChannelMuted, &SDocument::SetChannelMuted)},
      {"cmd_solo_file", FileFlag(this, &SDocument::IsFileSoloed, &SDocument::SetFileSoloed)},
      {"cmd_solo_track", TrackFlag(this, &SDocument::IsTrackSoloed, &SDocument::SetTrackSoloed)},
      {"cmd_solo_channel", ChannelFlag(this, &SDocument::IsChannelSoloed, &SDocument::SetChannelSoloed)},
  };
  for (const auto& [name, flag] : entries) {
    SetObjectAction(name, [flag](std::shared_ptr<Zell::DObject> sender) {
      if (sender) flag.set(*sender, !flag.query(*sender));
    });
    SetMenuItemUpdater(name, [flag](Item item) {
      if (item) SetItemState(*item, flag.query(*item));
    });
  }
}

void SDocument::RegisterViewCommands() {
  SetAction("cmd_toggle_fullscreen", OnPlayer(this, [](PlayerControllerXp& player) { player.ToggleFullScreen(); }));
  // "Enter Full Screen" also without a player or a window.
  SetMenuItemUpdater("cmd_toggle_fullscreen", [this](Item item) {
    if (!item) return;
    auto player = PlayerController();
    auto window = player ? player->Window() : nullptr;
    const bool fullScreen = window && window->AsBoolForKeyPath(Zell::DWindowXp::kFullscreen);
    SetTitle(*item, fullScreen ? "Exit Full Screen" : "Enter Full Screen");
  });

  // The fixed sizes share one test: a maximized or full-screen window keeps its size. The fit scale
  // is far above any screen: the player reduces it to the usable frame.
  const auto resizable = PlayerCan(this, [](PlayerControllerXp& player) { return player.IsWindowResizable(); });
  const std::pair<const char*, double> sizes[] = {
      {"cmd_size_half", 0.5}, {"cmd_size_actual", 1.0}, {"cmd_size_double", 2.0}, {"cmd_size_fit", kFitScale}};
  for (const auto& [name, scale] : sizes) {
    SetCanExecute(name, resizable);
    SetAction(name, OnPlayer(this, [scale](PlayerControllerXp& player) { player.SetWindowScale(scale, false); }));
    // Fitted is where the window can grow no further.
    SetMenuItemUpdater(name, UpdateWithPlayer(this, [scale](PlayerControllerXp& player, Zell::DMenuItemBase& item) {
                         SetItemState(
                             item, scale == kFitScale ? !player.CanStepWindowScale(1) : player.IsWindowAtScale(scale));
                       }));
  }
  for (const int direction : {1, -1}) {
    const char* name = direction > 0 ? "cmd_size_inc" : "cmd_size_dec";
    SetCanExecute(name, PlayerCan(this, [direction](PlayerControllerXp& player) {
                    return player.CanStepWindowScale(direction);
                  }));
    SetAction(name, OnPlayer(this, [direction](PlayerControllerXp& player) { player.StepWindowScale(direction); }));
  }

  // The time formats. Frames and time code need video; a time code is offered whether or not the
  // video carries one. Unchecked without a model.
  const auto withVideo = PlayerCan(this, HasVideo);
  const std::pair<const std::string*, Zell::DCommand::CanExecuteTest> formats[] = {
      {&SDocumentModel::kTimeFormatHmsf, PlayerCan(this, HasMedia)},
      {&SDocumentModel::kTimeFormatFrames, withVideo},
      {&SDocumentModel::kTimeFormatTimeCode, withVideo},
  };
  for (const auto& [format, test] : formats) {
    const std::string name = "cmd_time_" + *format;
    SetCanExecute(name, test);
    SetAction(name, [this, format = *format] { SetTimeFormat(format); });
    SetMenuItemUpdater(name, [this, format = *format](Item item) {
      if (!item) return;
      auto model = documentModel();
      SetItemState(*item, model && model->timeFormat() == format);
    });
  }
  SetAction("cmd_toggle_time_format", OnPlayer(this, [](PlayerControllerXp& player) { player.CycleTimeFormat(); }));
  SetAction("cmd_toggle_time_remain", OnPlayer(this, [](PlayerControllerXp& player) { player.ToggleRemainingTime(); }));

  // The picture's pixel aspect ratio and gutters.
  SetCanExecute("cmd_toggle_preview_par", withVideo);
  SetAction("cmd_toggle_preview_par", [this] {
    if (auto model = documentModel()) model->showPAR = !model->showPAR();
  });
  SetMenuItemUpdater("cmd_toggle_preview_par", [this](Item item) {
    if (!item) return;
    auto model = documentModel();
    SetItemState(*item, model && model->showPAR());
  });
  SetCanExecute("cmd_toggle_preview_gutters", withVideo);
  SetAction("cmd_toggle_preview_gutters", [this] {
    if (auto model = documentModel()) model->showGutters = !model->showGutters();
  });
  SetMenuItemUpdater("cmd_toggle_preview_gutters", [this](Item item) {
    if (auto model = documentModel(); model && item)
      SetTitle(*item, model->showGutters() ? "Hide Gutters" : "Show Gutters");
  });
}

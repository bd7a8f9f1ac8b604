// The player's ties to its document and its window: the document's observers, the reload on a change
// of edit mode, the coalesced refresh (the wash), the keys and the window's load callbacks. UI thread
// only.
#include "playback/PlayerLifecycleXp.h"

#include <string>

#include "core/object/DChangeBatch.h"
#include "playback/IPlayerKeyBindings.h"
#include "playback/PlayerControllerXp.h"
#include "views/trackers/KeyTrackerFactory.h"
#include "views/window/DWindow.h"

using Tavrel::PlayState;

namespace {

const std::string kWashKey = "Wash";

}  // namespace

PlayerControllerXp& PlayerLifecycleXp::Player() { return static_cast<PlayerControllerXp&>(*this); }

const PlayerControllerXp& PlayerLifecycleXp::Player() const { return static_cast<const PlayerControllerXp&>(*this); }

// --- The document ---

void PlayerLifecycleXp::AddDocumentObservers() {
  const std::shared_ptr<Zell::DSharable> self = Player().Sharable();
  const auto observe = [&](const std::string& keyPath, std::function<void(PlayerControllerXp&)> reaction) {
    Player().AddObserver(self, keyPath, Player().Weakly(std::move(reaction)));
  };
  // While the document changes its edit mode the presentation's observers wait for the reload.
  const auto unlessReloading = [&](const std::string& keyPath, std::function<void(PlayerControllerXp&)> reaction) {
    observe(keyPath, [reaction = std::move(reaction)](PlayerControllerXp& player) {
      if (!player.IsMediaReloadPending()) reaction(player);
    });
  };
  observe("DocumentModel.Volume", [](PlayerControllerXp& player) { player.ApplyMasterGain(); });
  observe("DocumentModel.Mute", [](PlayerControllerXp& player) {
    player.MuteInputsChanged();
    player.UpdateMuteButton();
    player.UpdateVolumeBars();
  });
  for (const char* keyPath : {"DocumentModel.TimeFormat", "DocumentModel.ShowRemainingTime"})
    observe(keyPath, [](PlayerControllerXp& player) { player.UpdateTimeDisplay(); });
  observe("DocumentModel.DisplayMetricsChanged",
          [](PlayerControllerXp& player) { player.RequestWash(kWashDisplayMetrics); });
  observe("DocumentModel.IsIndexing", [](PlayerControllerXp& player) { player.UpdateDuration(); });
  unlessReloading("Document.Presentation.ChannelMatrix",
                  [](PlayerControllerXp& player) { player.ApplyChannelMutes(); });
  for (const char* keyPath : {"Document.Presentation.TrimIn", "Document.Presentation.TrimOut"})
    unlessReloading(keyPath, [](PlayerControllerXp& player) { player.RequestWash(kWashTrimMarks); });
  // A passed-through picture is shown undeinterlaced, as it is written.
  for (const char* keyPath : {"Document.Presentation.Asset.VideoTrack.DeinterlacingMode",
                              "Document.Presentation.Asset.VideoTrack.PicturePassedThrough"})
    unlessReloading(keyPath, [](PlayerControllerXp& player) {
      if (player.HasVideoReader()) player.PerformWithRestart([&player] { player.UpdateDeinterlace(); });
    });
  unlessReloading("Document.AudioLayoutChanged", [](PlayerControllerXp& player) { player.RequestWash(kWashAudio); });
  for (const char* keyPath : {"DocumentModel.ShowSubtitleTrack", "DocumentModel.ClosedCaptionChannel"})
    unlessReloading(keyPath, [](PlayerControllerXp& player) { player.RequestWash(kWashSubtitles); });
}

// --- The wash ---

void PlayerLifecycleXp::RequestWash(uint32_t bits) {
  // Outside any change batch this one is the outermost: the wash runs when it ends, here.
  Zell::DChangeBatch batch;
  if (washBits_ == 0)
    Zell::DPerformAfterChanges(Player().ScopedKey(kWashKey),
                               Player().Weakly([](PlayerControllerXp& player) { player.Wash(); }));
  washBits_ |= bits;
}

void PlayerLifecycleXp::Wash() {
  if (washBits_ & kWashDisplayMetrics) {
    Player().ResizeWindowToWidth(0.0);
    Player().RefitToDisplayMetrics();
    // The subtitle bitmaps follow the display size.
    if (Player().SubtitlePicker()) washBits_ |= kWashSubtitles;
  }
  if (washBits_ & kWashTime) Player().UpdateTimeDisplay();
  if (washBits_ & kWashTrimMarks) Player().UpdateTrimMarks();
  if (washBits_ & (kWashTime | kWashTrimMarks)) Player().UpdateScrubber();
  if (const uint32_t reloads = washBits_ & (kWashAudio | kWashSubtitles))
    Player().PerformWithRestart([this, reloads] { ApplyWashReloads(reloads); });
  washBits_ = 0;
}

void PlayerLifecycleXp::ApplyWashReloads(uint32_t bits) {
  if (bits & kWashAudio) {
    Player().ReloadAudioPath();
    // The new composition starts with every channel on.
    Player().ApplyChannelMutes();
  }
  if (bits & kWashSubtitles) Player().LoadSubtitles();
  Player().CacheReaderExtents();
}

// --- Keys and window callbacks ---

void PlayerLifecycleXp::InstallKeyHandlers() {
  keyTracker_ = Tavrel::KeyTrackerFactory::ForWindow(Player().Window());
  const std::shared_ptr<Tavrel::IPlayerKeyBindings> bindings = Tavrel::IPlayerKeyBindings::Instance();
  if (!bindings) return;
  const std::shared_ptr<Zell::DWindowController> owner = Player().As<Zell::DWindowController>();
  bindings->InstallFullScreenKey(keyTracker_, owner);
  bindings->InstallTransportKeys(keyTracker_, owner);
}

void PlayerLifecycleXp::AttachWindowCallbacks() {
  const auto window = std::dynamic_pointer_cast<Zell::DWindow>(Player().Window());
  if (!window) return;
  // Before the content size is applied: the window's limits, then the video at its own size.
  window->SetBeforeLoadHandler([weak = Player().WeakSelf()](std::shared_ptr<Zell::DWindow>) {
    if (const std::shared_ptr<PlayerControllerXp> player = weak.lock()) {
      player->ResizeWindowToWidth(0.0);
      player->SetWindowScale(1.0, true);
    }
  });
  window->SetAfterLoadHandler([](std::shared_ptr<Zell::DWindow> loaded) {
    if (loaded) loaded->Center();
  });
}

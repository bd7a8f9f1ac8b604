// The player's life: the observers it registers, the coalesced refresh (the wash), the mute of
// inactive players, its keys and window callbacks, and closing. UI thread only.
#include <string>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/object/DChangeBatch.h"
#include "core/object/DCreate.h"
#include "playback/PlayerControllerXp.h"
#include "playback/IPlayerKeyBindings.h"
#include "views/trackers/KeyTrackerFactory.h"
#include "views/window/DWindow.h"

using Tavrel::PlayState;

namespace {

const std::string kWashKey = "Wash";
// Observed on the document as a pair: the first raises mediaReloadPending_, the second lowers it
// and reloads the media.
const std::string kEditModeChanging = "EditModeChanging";
const std::string kEditModeChanged = "EditModeChanged";
const std::string kPresentationKey = "Presentation";
const std::string kEditModeKey = "EditMode";

}  // namespace

// The returned callback holds the player weakly, so registering it does not keep the player alive,
// and a call that comes after its end does nothing. While a reaction runs, the locked pointer
// keeps the player in being. weakSelf_ is copied when Weakly() is called, so it must be set before
// any observer is registered.
std::function<void()> PlayerControllerXp::Weakly(std::function<void(PlayerControllerXp&)> reaction) const {
  return [weak = weakSelf_, reaction = std::move(reaction)] {
    if (const std::shared_ptr<PlayerControllerXp> player = weak.lock()) reaction(*player);
  };
}

// --- Observers ---

void PlayerControllerXp::AddModelObservers() {
  // Once: a second call (from a subclass) keeps the model and its observers.
  if (transportModel_) return;
  transportModel_ = Zell::DCreate<STransportModel>();
  const std::shared_ptr<Zell::DSharable> self = Sharable();
  STransportModel& transport = *transportModel_;
  transport.AddObserver(self, STransportModel::kPlayerState,
                        Weakly([](PlayerControllerXp& player) { player.ShowFullScreenControls(); }));
  transport.pausedToPlaying.AddObserver(self, Weakly([](PlayerControllerXp& player) {
                                          player.UpdatePlayButton();
                                          player.UpdateSpeedDisplay(true);
                                        }));
  transport.playingToPaused.AddObserver(self, Weakly([](PlayerControllerXp& player) {
                                          player.UpdatePlayButton();
                                          player.UpdateSpeedDisplay(false);  // hides the row
                                          player.ResetFpsWindow();
                                          player.UpdateMeterLevels();
                                        }));
  // These three change often and together, so they only ask for a wash: several writes in one
  // batch give one refresh of the time and the scrubber.
  for (const std::string& key :
       {STransportModel::kDurationTicks, STransportModel::kPositionTicks, STransportModel::kFrameDurationTicks})
    transport.AddObserver(self, key, Weakly([](PlayerControllerXp& player) { player.RequestWash(kWashTime); }));
  transport.AddObserver(self, STransportModel::kPlaybackSpeed, Weakly([](PlayerControllerXp& player) {
                          player.reposition_ = true;
                          if (player.IsRestarting()) player.UpdateSpeedDisplay(true);
                        }));
  // Needs transportModel_ in place, since it registers on the model's actionsCleared to reset the
  // skip counters.
  InitTransportOperations();
  transport.AddObserver(self, STransportModel::kPlaybackFps,
                        Weakly([](PlayerControllerXp& player) { player.UpdateFpsDisplay(); }));
}

// These key paths start at the controller itself, unlike the observers in
// ObserveDocumentActions(), which sit on the document object and must be moved by hand when the
// document changes.
void PlayerControllerXp::AddDocumentObservers() {
  const std::shared_ptr<Zell::DSharable> self = Sharable();
  const auto observe = [&](const std::string& keyPath, std::function<void(PlayerControllerXp&)> reaction) {
    AddObserver(self, keyPath, Weakly(std::move(reaction)));
  };
  // While the document changes its edit mode the presentation's observers wait for the reload.
  const auto unlessReloading = [&](const std::string& keyPath, std::function<void(PlayerControllerXp&)> reaction) {
    // The flag is tested when the change arrives, not at registration. Changes during the reload
    // are dropped, not queued; PresentationChanged() makes up for them by applying the channel
    // mutes and washing the trim marks itself.
    observe(keyPath, [reaction = std::move(reaction)](PlayerControllerXp& player) {
      if (!player.mediaReloadPending_) reaction(player);
    });
  };
  observe("DocumentModel.Volume", [](PlayerControllerXp& player) { player.ApplyMasterGain(); });
  // InactiveMuteWanted() reads this same property, so the session's mute is decided anew before
  // the button and the bars are drawn.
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
  unlessReloading("Document.Presentation.Asset.VideoTrack.DeinterlacingMode", [](PlayerControllerXp& player) {
    if (player.HasVideoReader()) player.PerformWithRestart([&player] { player.UpdateDeinterlace(); });
  });
  // Going through the wash lets an audio change and a subtitle change in the same batch share one
  // restart.
  unlessReloading("Document.AudioLayoutChanged", [](PlayerControllerXp& player) { player.RequestWash(kWashAudio); });
  for (const char* keyPath : {"DocumentModel.ShowSubtitleTrack", "DocumentModel.ClosedCaptionChannel"})
    unlessReloading(keyPath, [](PlayerControllerXp& player) { player.RequestWash(kWashSubtitles); });
}

void PlayerControllerXp::MuteInputsChanged() {
  // Deferred, because a mute that changes during a run stops and restarts it, which has to wait
  // until the transport is ready.
  if (HasMedia()) UpdateInactiveMute(true);
}

// --- The document and its edit modes ---

void PlayerControllerXp::DidChangeProperty(const Zell::DProperty& property) {
  DWindowController::DidChangeProperty(property);
  // Properties are told apart by address; only a change of document_ itself moves the edit mode
  // observers.
  if (&property == &document_) ObserveDocumentActions();
}

void PlayerControllerXp::ObserveDocumentActions() {
  const std::shared_ptr<Zell::DSharable> self = Sharable();
  const std::shared_ptr<Zell::DDocument> document = document_();
  // A document given up no longer reloads this player.
  if (const std::shared_ptr<Zell::DObject> previous = observedDocument_.lock(); previous && previous != document) {
    previous->RemoveObserver(self, kEditModeChanging);
    previous->RemoveObserver(self, kEditModeChanged);
  }
  // Held weakly, so remembering the document for a later removal of its observers does not keep it
  // alive.
  observedDocument_ = document;
  if (!document) return;
  documentObject_ = document;
  document->AddObserver(self, kEditModeChanging,
                        Weakly([](PlayerControllerXp& player) { player.mediaReloadPending_ = true; }));
  document->AddObserver(self, kEditModeChanged, Weakly([](PlayerControllerXp& player) {
                          // A change that was not announced by EditModeChanging is ignored, and a
                          // repeated one reloads only once.
                          if (!player.mediaReloadPending_) return;
                          // Lowered before the reload, so that the observers held back by it react
                          // again to what PresentationChanged() sets.
                          player.mediaReloadPending_ = false;
                          player.PresentationChanged();
                        }));
}

void PlayerControllerXp::PresentationChanged() {
  // Playback ends before the presentation is replaced under it, and it ends even when the document
  // is already gone.
  Stop(kStopClosing, PlayState::Paused);
  const std::shared_ptr<Zell::DObject> document = documentObject_.lock();
  if (!document) return;
  // An object of another type gives a null presentation; UpdateInactiveMute() then leaves the
  // session's mute alone.
  SetPresentation(std::dynamic_pointer_cast<SPresentation>(document->AsObjectForKeyPath(kPresentationKey)),
                  document->AsFourForKeyPath(kEditModeKey));
  LoadMedia();
  UpdateWindowTitle();
  UpdateDuration();
  UpdateVideoViewContent();
  ApplyChannelMutes();
  RequestWash(kWashTime | kWashTrimMarks);
  // The frame at the kept position, from the new presentation.
  Seek(transportModel_->positionTicks());
}

// --- The wash ---

void PlayerControllerXp::RequestWash(uint32_t bits) {
  // Outside any change batch this one is the outermost: the wash runs when it ends, here.
  Zell::DChangeBatch batch;
  // Only the first request queues a wash; later ones just add their bits. For example, kWashTime
  // followed by kWashAudio in one batch gives a single Wash() that sees both.
  if (washBits_ == 0)
    Zell::DPerformAfterChanges(ScopedKey(kWashKey), Weakly([](PlayerControllerXp& player) { player.Wash(); }));
  // Must come before the batch closes at the end of this scope, because the queued Wash() may run
  // right there and reads these bits.
  washBits_ |= bits;
}

void PlayerControllerXp::Wash() {
  // Comes first because it can add kWashSubtitles, which is tested further down.
  if (washBits_ & kWashDisplayMetrics) {
    // The minimum size is set before the refit, since SetWindowScale() reads it when fitting the
    // content.
    ResizeWindowToWidth(0.0);
    RefitToDisplayMetrics();
    // The subtitle bitmaps follow the display size.
    if (subtitlePicker_) washBits_ |= kWashSubtitles;
  }
  if (washBits_ & kWashTime) UpdateTimeDisplay();
  if (washBits_ & kWashTrimMarks) UpdateTrimMarks();
  if (washBits_ & (kWashTime | kWashTrimMarks)) UpdateScrubber();
  if (const uint32_t reloads = washBits_ & (kWashAudio | kWashSubtitles))
    PerformWithRestart([this, reloads] { ApplyWashReloads(reloads); });
  // Cleared last: while bits are set, a RequestWash() from one of the steps queues no second wash.
  // A step that needs another one must therefore set its bit before that bit is tested.
  washBits_ = 0;
}

void PlayerControllerXp::ApplyWashReloads(uint32_t bits) {
  if (bits & kWashAudio) {
    ReloadAudioPath();
    // The new composition starts with every channel on.
    ApplyChannelMutes();
  }
  if (bits & kWashSubtitles) LoadSubtitles();
  // Either reload can replace a reader, so the extents are taken once, after both.
  CacheReaderExtents();
}

// --- The inactive mute ---

bool PlayerControllerXp::InactiveMuteWanted() const {
  // A player without audio tracks counts as muted, whatever the document or the preference says.
  if (!HasAudioTracks()) return true;
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (model && model->AsBoolForKeyPath("Mute")) return true;
  // The preference applies only to a player that has a window and is not the frontmost document.
  return Window() && PreferenceBool(kMuteInactives) && !IsFrontmostDocument();
}

void PlayerControllerXp::UpdateInactiveMute(bool deferred) {
  // Without a presentation there is nothing to decide: the session keeps what it was given.
  if (!audio_.Session() || !presentation_) return;
  const bool muted = InactiveMuteWanted();
  if (muted == audio_.Session()->Muted()) return;
  if (deferred) {
    // The decision is made now and carried by value; only its application waits for the transport.
    transportModel_->PerformWhenReady(Weakly([muted](PlayerControllerXp& player) { player.ApplySessionMute(muted); }));
    return;
  }
  audio_.Session()->SetMuted(muted);
  reposition_ = true;
}

void PlayerControllerXp::ApplySessionMute(bool muted) {
  // Checked again, since the session may have gone while the action waited.
  if (!audio_.Session()) return;
  if (IsBusy()) {
    // The run mutes by the rules again and decides from that whether audio plays.
    Stop(kStopPlayback, PlayState::Restarting);
    Run(0.0);
    return;
  }
  audio_.Session()->SetMuted(muted);
  reposition_ = true;
}

// --- Keys, window callbacks and closing ---

void PlayerControllerXp::InstallKeyHandlers() {
  keyTracker_ = Tavrel::KeyTrackerFactory::ForWindow(Window());
  const std::shared_ptr<Tavrel::IPlayerKeyBindings> bindings = Tavrel::IPlayerKeyBindings::Instance();
  // Without bindings the key tracker still exists, but no player keys are installed on it.
  if (!bindings) return;
  const std::shared_ptr<Zell::DWindowController> owner = As<Zell::DWindowController>();
  bindings->InstallFullScreenKey(keyTracker_, owner);
  bindings->InstallTransportKeys(keyTracker_, owner);
}

void PlayerControllerXp::AttachWindowCallbacks() {
  const auto window = std::dynamic_pointer_cast<Zell::DWindow>(Window());
  if (!window) return;
  // Before the content size is applied: the window's limits, then the video at its own size.
  window->SetBeforeLoadHandler([weak = weakSelf_](std::shared_ptr<Zell::DWindow>) {
    if (const std::shared_ptr<PlayerControllerXp> player = weak.lock()) {
      // Sets the minimum size that SetWindowScale() fits against. The true passed there writes the
      // content size straight to the window instead of going through ResizeWindowContent().
      player->ResizeWindowToWidth(0.0);
      player->SetWindowScale(1.0, true);
    }
  });
  window->SetAfterLoadHandler([](std::shared_ptr<Zell::DWindow> loaded) {
    if (loaded) loaded->Center();
  });
}

void PlayerControllerXp::WindowClosing() {
  // Playback stops before the base class handles the closing.
  Stop(kStopClosing, PlayState::Paused);
  DWindowController::WindowClosing();
}

void PlayerControllerXp::WindowClosed() {
  // Stops again with its own reason, so this step does not rely on WindowClosing() having run.
  Stop(kStopClosed, PlayState::Paused);
  DWindowController::WindowClosed();
}

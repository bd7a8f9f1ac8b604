// The player's window and transport observers: the weak reactions, the observers of the transport
// model, the window's load and the closing protocol. UI thread only.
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

const std::string kPlayerTemplate = "Player";
const std::string kCloseCommand = "cmd_close";

}  // namespace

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
  for (const std::string& key :
       {STransportModel::kDurationTicks, STransportModel::kPositionTicks, STransportModel::kFrameDurationTicks})
    transport.AddObserver(self, key, Weakly([](PlayerControllerXp& player) { player.RequestWash(kWashTime); }));
  transport.AddObserver(self, STransportModel::kPlaybackSpeed, Weakly([](PlayerControllerXp& player) {
                          player.reposition_ = true;
                          if (player.IsRestarting()) player.UpdateSpeedDisplay(true);
                        }));
  InitTransportOperations();
  transport.AddObserver(self, STransportModel::kPlaybackFps,
                        Weakly([](PlayerControllerXp& player) { player.UpdateFpsDisplay(); }));
}

// --- The document and its edit modes ---

void PlayerControllerXp::DidChangeProperty(const Zell::DProperty& property) {
  DWindowController::DidChangeProperty(property);
  if (&property == &document_) ObserveDocumentActions();
}

// --- The window, its keys and callbacks, and closing ---

void PlayerControllerXp::LoadWindow() {
  std::shared_ptr<Zell::DWindow> window = Zell::DWindow::CreateFromTemplate(kPlayerTemplate);
  // Without the template (it failed to load, or none is registered) the player runs without a window.
  if (!window) return;
  SetWindow(window);
  InstallCloseCommand();
  InstallKeyHandlers();
  AttachWindowCallbacks();
  BindDisplayViews();
  window->AddObserver(Sharable(), Zell::DWindowXp::kFullscreen,
                      Weakly([](PlayerControllerXp& player) { player.OnFullScreenChanged(); }));
}

void PlayerControllerXp::InstallCloseCommand() {
  SetAction(kCloseCommand, Weakly([](PlayerControllerXp& player) { player.TryToClose(); }));
}

void PlayerControllerXp::WindowClosing() {
  Stop(kStopClosing, PlayState::Paused);
  DWindowController::WindowClosing();
}

void PlayerControllerXp::WindowClosed() {
  Stop(kStopClosed, PlayState::Paused);
  DWindowController::WindowClosed();
}

// The export queue, which runs one export at a time in queue order, with its progress window, "Play
// All" over every player window, and "Show FPS" of the frontmost player.

#include "SAppController.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/util/Localize.h"
#include "document/document/IExportSession.h"
#include "document/export/SExportProgressController.h"
#include "app/controller/DWindowBase.h"
#include "core/object/DCreate.h"
#include "app/command/DMenuItemBase.h"
#include "playback/IPlayerFpsDisplay.h"
#include "playback/IPlayerPlayback.h"

namespace {

int StateOf(const std::shared_ptr<Zell::DObject>& session) {
  return session ? session->AsInt32ForKeyPath(Tavrel::IExportSession::kCurrentState) : 0;
}

// The pointers are borrowed from the application's window controllers. They are meant for use
// within one call and must not be stored, since a closed window would leave them dangling.
std::vector<Tavrel::IPlayerPlayback*> PlayersWithMedia() {
  std::vector<Tavrel::IPlayerPlayback*> players;
  auto application = Zell::DAppIfCreated();
  if (!application) return players;
  for (const auto& controller : application->WindowControllers()) {
    auto* player = dynamic_cast<Tavrel::IPlayerPlayback*>(controller.get());
    if (player && player->HasMediaLoaded()) players.push_back(player);
  }
  return players;
}

// The frontmost document's player as a frames-per-second display; empty without one.
std::shared_ptr<Tavrel::IPlayerFpsDisplay> FrontmostFpsDisplay() {
  auto application = Zell::DAppIfCreated();
  auto document = application ? application->frontmostDocument_() : nullptr;
  return document ? std::dynamic_pointer_cast<Tavrel::IPlayerFpsDisplay>(document->mainWindowController_()) : nullptr;
}

}  // namespace

void SAppController::RegisterShowFpsCommand() {
  // The action, the check and the title updater look up the frontmost player anew at each call, so
  // a change of document needs no new registration.
  SetAction(kToggleShowFpsCommand, [] {
    if (auto player = FrontmostFpsDisplay()) player->ToggleFpsDisplay();
  });
  SetCanExecute(kToggleShowFpsCommand, [] { return FrontmostFpsDisplay() != nullptr; });
  // The title follows the row each time the menu is validated; without a player it stays.
  SetMenuItemUpdater(kToggleShowFpsCommand, [](std::shared_ptr<Zell::DMenuItemBase> item) {
    auto player = FrontmostFpsDisplay();
    if (!player || !item) return;
    item->SetStringForKeyPath(Zell::DMenuItemBase::kTitle,
                              Zell::Localize(player->IsFpsDisplayVisible() ? "Hide FPS" : "Show FPS"));
  });
}

// Takes objects that are also an IExportSession and whose set-up did not fail; others are dropped
// without a message.
void SAppController::QueueExportSession(std::shared_ptr<Zell::DObject> session) {
  if (!session || !dynamic_cast<Tavrel::IExportSession*>(session.get())) return;
  if (StateOf(session) == Tavrel::IExportSession::kSetUpFailed) return;
  std::weak_ptr<SAppController> weak = As<SAppController>();
  // Observed before the session can start, so no state change is missed. These notifications move
  // the queue on when an export ends.
  session->AddObserver(shared_from_this(), Tavrel::IExportSession::kCurrentState, [weak] {
    if (auto self = weak.lock()) self->StartNextExport();
  });
  if (auto sessions = exportSessions_()) sessions->Add(session);
  // Set before StartNextExport: a session that starts at once may write its own message, which
  // this one would otherwise replace.
  session->SetStringForKeyPath(Tavrel::IExportSession::kExportProgressMessage, Zell::Localize("Waiting..."));
  StartNextExport();
  ShowProgressWindow();
}

// Finds the first session that has neither ended nor become active, and starts it if none is
// active. With ended, waiting, waiting, the second starts; with ended, waiting, active, nothing
// does.
void SAppController::StartNextExport() {
  auto sessions = exportSessions_();
  if (!sessions) return;
  std::shared_ptr<Zell::DObject> next;
  for (const auto& session : sessions->arrangedObjects()) {
    const int state = StateOf(session);
    if (state == Tavrel::IExportSession::kEnded) continue;
    if (Tavrel::IExportSession::IsActiveState(state)) return;
    // The loop goes on after a candidate is found, because an active session may stand later in
    // the list.
    if (!next) next = session;
  }
  // Start may change the state and so re-enter this method through the observer; by now the loop
  // is over and nothing here is used afterwards.
  if (auto* start = next ? dynamic_cast<Tavrel::IExportSession*>(next.get()) : nullptr) start->Start();
}

void SAppController::ToggleProgressWindow() {
  if (progress_) {
    progress_->ToggleWindow();
    return;
  }
  progress_ = Zell::DCreate<SExportProgressController>();
  progress_->LoadWindow();
  progress_->ShowWindow();
  std::weak_ptr<SAppController> weak = As<SAppController>();
  // Once the window closes, progress_ is emptied, and the next toggle builds a new controller and
  // observes it afresh.
  progress_->closed_.AddObserver(shared_from_this(), [weak] {
    if (auto self = weak.lock()) self->ProgressWindowClosed();
  });
}

void SAppController::ShowProgressWindow() {
  // Toggling a visible window would hide it, so that is done only when there is no controller or
  // its window is hidden.
  if (!progress_ || !progress_->IsWindowVisible()) ToggleProgressWindow();
  if (auto window = progress_ ? progress_->Window() : nullptr)
    window->SetBoolForKeyPath(Zell::DWindowBase::kFrontmost, true);
}

void SAppController::ProgressWindowClosed() {
  // Let go in a later turn: the controller is still inside its own notification.
  auto closed = std::move(progress_);
  Zell::DApp()->AsyncInvokeFunction([closed] {});
}

bool SAppController::CanPlayAll() const { return !PlayersWithMedia().empty(); }

bool SAppController::AllPlayersPlaying() const {
  const auto players = PlayersWithMedia();
  // Without this test the loop would find no idle player and report true for an empty list.
  if (players.empty()) return false;
  for (auto* player : players)
    if (!player->IsBusy()) return false;
  return true;
}

void SAppController::PlayAll() {
  const auto players = PlayersWithMedia();
  if (players.empty()) return;
  // Decided once, before the loop, since pausing the first player would change the answer for the
  // rest. If two of three players are busy, all three are told to play at 1.0; if all three are,
  // they all pause.
  const bool allBusy = AllPlayersPlaying();
  for (auto* player : players) {
    if (allBusy)
      player->Pause();
    else
      player->PlayAtSpeed(1.0);
  }
}

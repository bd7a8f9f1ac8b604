#include "SAppController.h"

#include <functional>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "playback/IPlayerTransport.h"
#include "views/trackers/KeyTracker.h"
#include "views/trackers/VirtualKey.h"

namespace {

using PlayerAction = std::function<void(Tavrel::IPlayerTransport&)>;

// Observes the action for the owner; the action runs on the player that is frontmost when it fires.
void Bind(Zell::DAction& action, const std::shared_ptr<Zell::DWindowController>& owner, PlayerAction act) {
  action.AddObserver(owner, [act = std::move(act)] {
    if (auto player = SAppController::FrontmostPlayerController()) act(*player);
  });
}

// J and L: half speed while K is held on the same tracker, otherwise a shuttle step.
PlayerAction ShuttleOrHalfSpeed(const std::shared_ptr<Tavrel::KeyTracker>& tracker, int direction) {
  std::weak_ptr<Tavrel::KeyTracker> weakTracker = tracker;
  return [weakTracker, direction](Tavrel::IPlayerTransport& player) {
    auto tracker = weakTracker.lock();
    if (!tracker) return;
    if (tracker->IsKeyDown(Tavrel::VirtualKey::ForCharacter('K')))
      player.PlayAtSpeed(0.5 * direction);
    else
      player.Shuttle(direction);
  };
}

// The arrows: a tap steps one frame, a hold plays at normal speed until the release pauses.
void BindArrow(Tavrel::KeyTracker& tracker, const std::shared_ptr<Zell::DWindowController>& owner, std::uint8_t key,
               int direction) {
  auto machine = tracker.MachineForKey(key);
  machine->ModifierMask = -1;
  Bind(machine->downToUp_, owner, [direction](Tavrel::IPlayerTransport& p) { p.StepFrames(direction); });
  Bind(machine->downToHeld_, owner, [direction](Tavrel::IPlayerTransport& p) { p.PlayAtSpeed(1.0 * direction); });
  Bind(machine->heldToUp_, owner, [](Tavrel::IPlayerTransport& p) { p.Shuttle(0); });
}

// Comma and period, with or without Shift: step on the press (ten with Shift), play while held
// (four times faster with Shift), pause on the release. Shift counts as held with the key's event, not
// as the window system has it when the program gets to the key: by then a quick Shift+period's
// Shift may be up.
void BindStepper(const std::shared_ptr<Tavrel::KeyTracker>& tracker,
                 const std::shared_ptr<Zell::DWindowController>& owner, std::uint8_t key, int direction) {
  auto machine = tracker->MachineForKey(key);
  machine->ModifierMask = ~Tavrel::KeyImpulse::kShift;
  std::weak_ptr<Tavrel::KeyTracker> weakTracker = tracker;
  auto shifted = [weakTracker] {
    auto tracker = weakTracker.lock();
    return tracker && (tracker->EventModifiers() & Tavrel::KeyImpulse::kShift) != 0;
  };
  Bind(machine->upToDown_, owner,
       [direction, shifted](Tavrel::IPlayerTransport& p) { p.StepFrames((shifted() ? 10 : 1) * direction); });
  Bind(machine->downToHeld_, owner,
       [direction, shifted](Tavrel::IPlayerTransport& p) { p.PlayAtSpeed((shifted() ? 4.0 : 1.0) * direction); });
  Bind(machine->heldToUp_, owner, [](Tavrel::IPlayerTransport& p) { p.Shuttle(0); });
}

// I and O perform their command along the responder chain when it can be performed (in edit mode).
void BindCommand(Tavrel::KeyTracker& tracker, const std::shared_ptr<Zell::DWindowController>& owner, std::uint8_t key,
                 const char* command) {
  Bind(tracker.MachineForKey(key)->upToDown_, owner, [command](Tavrel::IPlayerTransport&) {
    auto application = Zell::DApp();
    if (application->CanPerformCommand(command)) application->PerformCommand(nullptr, command);
  });
}

}  // namespace

std::shared_ptr<Tavrel::IPlayerTransport> SAppController::FrontmostPlayerController() {
  auto application = Zell::DAppIfCreated();
  auto document = application ? application->frontmostDocument_() : nullptr;
  if (!document) return nullptr;
  return std::dynamic_pointer_cast<Tavrel::IPlayerTransport>(document->mainWindowController_());
}

void SAppController::InstallTransportKeys(std::shared_ptr<Tavrel::KeyTracker> tracker,
                                          std::shared_ptr<Zell::DWindowController> owner) {
  if (!tracker || !owner) return;
  auto space = tracker->MachineForKey(Tavrel::VirtualKey::kSpace);
  // A tap toggles on the release; a hold toggles at the hold and again on the release.
  for (Zell::DAction* action : {&space->downToUp_, &space->downToHeld_, &space->heldToUp_})
    Bind(*action, owner, [](Tavrel::IPlayerTransport& p) { p.TogglePlay(); });
  Bind(tracker->MachineForKey(Tavrel::VirtualKey::ForCharacter('J'))->upToDown_, owner,
       ShuttleOrHalfSpeed(tracker, -1));
  Bind(tracker->MachineForKey(Tavrel::VirtualKey::ForCharacter('K'))->upToDown_, owner,
       [](Tavrel::IPlayerTransport& p) { p.Shuttle(0); });
  Bind(tracker->MachineForKey(Tavrel::VirtualKey::ForCharacter('L'))->upToDown_, owner, ShuttleOrHalfSpeed(tracker, 1));
  BindArrow(*tracker, owner, Tavrel::VirtualKey::kRight, 1);
  BindArrow(*tracker, owner, Tavrel::VirtualKey::kLeft, -1);
  BindStepper(tracker, owner, Tavrel::VirtualKey::kComma, -1);
  BindStepper(tracker, owner, Tavrel::VirtualKey::kPeriod, 1);
  BindCommand(*tracker, owner, Tavrel::VirtualKey::ForCharacter('I'), kMarkInCommand);
  BindCommand(*tracker, owner, Tavrel::VirtualKey::ForCharacter('O'), kMarkOutCommand);
  Bind(tracker->MachineForKey(Tavrel::VirtualKey::kRightBracket)->upToDown_, owner,
       [](Tavrel::IPlayerTransport& p) { p.GoToAdjacentChapter(1); });
  Bind(tracker->MachineForKey(Tavrel::VirtualKey::kLeftBracket)->upToDown_, owner,
       [](Tavrel::IPlayerTransport& p) { p.GoToAdjacentChapter(-1); });
}

void SAppController::InstallFullScreenKey(std::shared_ptr<Tavrel::KeyTracker> tracker,
                                          std::shared_ptr<Zell::DWindowController> owner) {
  if (!tracker || !owner) return;
  auto machine = tracker->MachineForKey(Tavrel::VirtualKey::kF11);
  machine->Modifiers = 0;
  Bind(machine->upToDown_, owner, [](Tavrel::IPlayerTransport& p) { p.ToggleFullScreen(); });
}

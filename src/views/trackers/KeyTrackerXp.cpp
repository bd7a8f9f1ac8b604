#include "views/trackers/KeyTrackerXp.h"

namespace Tavrel {

std::shared_ptr<KeyStateMachine> KeyTrackerXp::MachineForKey(std::uint8_t key) {
  auto machine = Zell::DCreate<KeyStateMachine>();
  machine->Key = key;
  registered_[key] = machine;
  return machine;
}

bool KeyTrackerXp::OnKeyDown(const KeyImpulse& impulse) {
  const auto key = static_cast<std::uint8_t>(impulse.Key);
  std::shared_ptr<KeyStateMachine> machine;
  if (auto found = pressed_.find(key); found != pressed_.end()) {
    machine = found->second;
  } else if (auto registered = registered_.find(key); registered != registered_.end()) {
    machine = registered->second;
  }
  // A repeat with other modifiers than the press is left alone; the machine stays pressed.
  if (!machine || !machine->Matches(impulse)) return false;
  switch (machine->state) {
    case KeyStateMachine::Up:
      pressed_[key] = machine;
      machine->state = KeyStateMachine::Down;
      Notify(machine->upToDown_, impulse);
      break;
    case KeyStateMachine::Down:
      machine->state = KeyStateMachine::Held;
      Notify(machine->downToHeld_, impulse);
      break;
    case KeyStateMachine::Held: break;  // further repeats are swallowed
  }
  return true;
}

bool KeyTrackerXp::OnKeyUp(const KeyImpulse& impulse) {
  // Modifiers are not compared on release, so a code outside the machines' range must not alias one.
  if (impulse.Key < 0 || impulse.Key > 0xFF) return false;
  const auto key = static_cast<std::uint8_t>(impulse.Key);
  auto found = pressed_.find(key);
  if (found == pressed_.end()) return false;
  auto machine = found->second;
  pressed_.erase(found);
  if (machine->state == KeyStateMachine::Held)
    Notify(machine->heldToUp_, impulse);
  else
    Notify(machine->downToUp_, impulse);
  Notify(machine->anyToUp_, impulse);
  machine->state = KeyStateMachine::Up;
  return true;
}

void KeyTrackerXp::Notify(Zell::DAction& action, const KeyImpulse& impulse) {
  // An observer may take the next key event (a nested event loop): its own modifiers hold inside.
  const std::int32_t outer = eventModifiers_;
  eventModifiers_ = impulse.Modifiers;
  action.NotifyObservers();
  eventModifiers_ = outer;
}

}  // namespace Tavrel

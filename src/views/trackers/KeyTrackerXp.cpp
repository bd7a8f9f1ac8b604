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
      machine->upToDown_.NotifyObservers();
      break;
    case KeyStateMachine::Down:
      machine->state = KeyStateMachine::Held;
      machine->downToHeld_.NotifyObservers();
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
    machine->heldToUp_.NotifyObservers();
  else
    machine->downToUp_.NotifyObservers();
  machine->anyToUp_.NotifyObservers();
  machine->state = KeyStateMachine::Up;
  return true;
}

}  // namespace Tavrel

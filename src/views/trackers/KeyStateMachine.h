#pragma once
// The press state of one key on one key tracker: Up, Down after an accepted key-down, Held after the
// first auto-repeat. The tracker moves it and fires its transition actions; clients choose the
// modifiers it requires and observe the actions. UI thread only.

#include <cstdint>

#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "views/trackers/KeyImpulse.h"

namespace Tavrel {

class KeyStateMachine : public Zell::DObject {
 public:
  static constexpr const char* kUpToDown = "UpToDown";
  static constexpr const char* kDownToHeld = "DownToHeld";
  static constexpr const char* kHeldToUp = "HeldToUp";
  static constexpr const char* kDownToUp = "DownToUp";
  static constexpr const char* kAnyToUp = "AnyToUp";

  enum State : std::int32_t { Up = 0, Down = 1, Held = 2 };

  // The key code and the masked modifiers are the machine's.
  bool Matches(const KeyImpulse& impulse) const {
    return impulse.Key == Key && (impulse.Modifiers & ModifierMask) == Modifiers;
  }

  Zell::DAction upToDown_{this, kUpToDown};
  Zell::DAction downToHeld_{this, kDownToHeld};
  Zell::DAction heldToUp_{this, kHeldToUp};
  Zell::DAction downToUp_{this, kDownToUp};
  Zell::DAction anyToUp_{this, kAnyToUp};

  std::uint8_t Key = 0;
  std::int32_t Modifiers = 0;
  // The modifier bits that take part in the match; all by default.
  std::int32_t ModifierMask = -1;
  State state = Up;
};

}  // namespace Tavrel

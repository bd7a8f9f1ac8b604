#pragma once
// The modifier keys held at the moment of the call. UI thread only.

#include <functional>

namespace Zell {

class DKeyboard {
 public:
  static constexpr int kControl = 1;
  static constexpr int kShift = 2;
  static constexpr int kAlt = 4;

  // kControl, kShift and kAlt for the keys held now (either key of each pair).
  static int CurrentModifierKeys();
  // Replaces the query of the window system (tests); an empty script restores it. Returns the
  // script before.
  using ModifierScript = std::function<int()>;
  static ModifierScript SetModifierKeysScript(ModifierScript script);
  // The bits for Qt keyboard modifiers (Qt::KeyboardModifiers as an int).
  static int FromQtModifiers(int modifiers);
};

}  // namespace Zell

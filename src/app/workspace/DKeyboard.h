#pragma once
// The modifier keys held at the moment of the call. UI thread only.

namespace Zell {

class DKeyboard {
 public:
  static constexpr int kControl = 1;
  static constexpr int kShift = 2;
  static constexpr int kAlt = 4;

  // kControl, kShift and kAlt for the keys held now (either key of each pair).
  static int CurrentModifierKeys();
  // The bits for Qt keyboard modifiers (Qt::KeyboardModifiers as an int).
  static int FromQtModifiers(int modifiers);
};

}  // namespace Zell

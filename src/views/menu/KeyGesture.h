#pragma once
// Key gesture texts of menu items and key bindings ("Control+O", "Ctrl+Shift+OemComma", "F11") as
// Qt key sequences. The texts name modifiers and keys the way the resource files write them; Qt
// spells some of them differently, so they are translated before Qt reads them. UI thread only.

#include <QKeySequence>

#include <string>

namespace Zell {

class KeyGesture {
 public:
  // One key with its modifiers; an empty sequence, with the reason in error, when the text names no
  // key, an unknown key or an unknown modifier.
  static QKeySequence FromText(const std::string& text, std::string& error);
};

}  // namespace Zell

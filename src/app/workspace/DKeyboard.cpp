/*
 * Reports held modifier keys as a bit mask, either from a replaceable script held in one static
 * slot or from Qt.
 */
#include "app/workspace/DKeyboard.h"

#include <QGuiApplication>

namespace Zell {
namespace {

DKeyboard::ModifierScript& ModifierScriptSlot() {
  static DKeyboard::ModifierScript script;
  return script;
}

}  // namespace

DKeyboard::ModifierScript DKeyboard::SetModifierKeysScript(ModifierScript script) {
  // A moved-from function has an unspecified value, so the slot must be assigned right after.
  ModifierScript previous = std::move(ModifierScriptSlot());
  ModifierScriptSlot() = std::move(script);
  return previous;
}

int DKeyboard::FromQtModifiers(int modifiers) {
  int keys = 0;
  if (modifiers & Qt::ShiftModifier) keys |= kShift;
  if (modifiers & Qt::AltModifier) keys |= kAlt;
  if (modifiers & Qt::ControlModifier) keys |= kControl;
  return keys;
}

int DKeyboard::CurrentModifierKeys() {
  // The script comes first, so it also answers where no QGuiApplication exists; without both the
  // result is 0.
  if (ModifierScriptSlot()) return ModifierScriptSlot()();
  // Asks the window system now rather than reading the state of the last input event.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 0;
  return FromQtModifiers(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}

}  // namespace Zell

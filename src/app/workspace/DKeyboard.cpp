#include "app/workspace/DKeyboard.h"

#include <QGuiApplication>

namespace Zell {
namespace {

DKeyboard::ModifierScript& Script() {
  static DKeyboard::ModifierScript script;
  return script;
}

}  // namespace

DKeyboard::ModifierScript DKeyboard::SetModifierKeysScript(ModifierScript script) {
  ModifierScript previous = std::move(Script());
  Script() = std::move(script);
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
  if (Script()) return Script()();
  // Asks the window system now rather than reading the state of the last input event.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 0;
  return FromQtModifiers(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}

}  // namespace Zell

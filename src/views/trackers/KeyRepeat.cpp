#include "views/trackers/KeyRepeat.h"

#include <QGuiApplication>

// After Qt's headers: Xlib's macros (KeyPress, None, Bool ...) would clash with their names.
#include <X11/XKBlib.h>

namespace Tavrel {
namespace {

KeyRepeat::Script& RepeatScript() {
  static KeyRepeat::Script script;
  return script;
}

}  // namespace

std::optional<KeyRepeat> KeyRepeat::Current() {
  if (RepeatScript()) return RepeatScript()();
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  unsigned delay = 0;
  unsigned interval = 0;
  if (!display || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval)) return std::nullopt;
  return KeyRepeat{delay, interval};
}

KeyRepeat::Script KeyRepeat::SetScript(Script script) {
  Script before = std::move(RepeatScript());
  RepeatScript() = std::move(script);
  return before;
}

}  // namespace Tavrel

#pragma once
// The window system's key repeat: how long a key is down before it repeats and the time between its
// repeats. On X11 the server's keyboard settings; nothing where the platform does not tell them.
// UI thread only.

#include <cstdint>
#include <functional>
#include <optional>

namespace Tavrel {

struct KeyRepeat {
  std::uint32_t delay = 0;     // milliseconds from the press to the first repeat
  std::uint32_t interval = 0;  // milliseconds between repeats

  // Asked anew at each call, so that a change of the settings counts from the next key on.
  static std::optional<KeyRepeat> Current();
  // Replaces the window system's answer (tests); an empty script restores it. Returns the script
  // before.
  using Script = std::function<std::optional<KeyRepeat>()>;
  static Script SetScript(Script script);
};

}  // namespace Tavrel

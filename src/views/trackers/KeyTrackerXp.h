#pragma once
// The portable half of a key tracker: one press state machine per virtual key, the machines whose key
// is down now, and the transitions a key-down or key-up drives. A key counts as held at its first
// auto-repeat: there is no timer, the system's repeat delay decides. The Qt half attaches it to a
// window's or a view's widget. UI thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/object/DObject.h"
#include "views/trackers/KeyImpulse.h"
#include "views/trackers/KeyStateMachine.h"

namespace Zell {
class DBaseView;
class DWindow;
}  // namespace Zell

namespace Tavrel {

class KeyTrackerXp : public Zell::DObject {
 public:
  using MachineMap = std::unordered_map<std::uint8_t, std::shared_ptr<KeyStateMachine>>;

  virtual void AttachToView(std::shared_ptr<Zell::DBaseView> /*view*/) {}
  virtual void AttachToWindow(std::shared_ptr<Zell::DWindow> /*window*/) {}
  // Always a new machine (no modifiers required, the full mask, Up) that replaces the key's earlier
  // one; a replaced machine that is down still gets its release.
  virtual std::shared_ptr<KeyStateMachine> MachineForKey(std::uint8_t key);

  // From the machine's accepted key-down until its key-up (false already for its release observers).
  bool IsKeyDown(std::uint8_t key) const { return pressed_.count(key) != 0; }

  // True when the event was handled: a machine matched, or a pressed machine was released.
  bool OnKeyDown(const KeyImpulse& impulse);
  bool OnKeyUp(const KeyImpulse& impulse);
  // While a transition's observers run, the modifiers held with its key event; 0 otherwise. The
  // window system's modifiers now may already differ: a busy program gets to a key late, after its
  // Shift has come up.
  std::int32_t EventModifiers() const { return eventModifiers_; }

 private:
  // Runs the transition's observers with the impulse's modifiers as "EventModifiers".
  void Notify(Zell::DAction& action, const KeyImpulse& impulse);

  MachineMap registered_;
  MachineMap pressed_;
  std::int32_t eventModifiers_ = 0;
};

}  // namespace Tavrel

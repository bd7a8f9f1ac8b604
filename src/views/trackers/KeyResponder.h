#pragma once
// Hands the key events of one widget to its key tracker: an event filter on the window's or the
// view's widget, and on the application for the keys of the control focused inside it. A focused
// control that takes no text (a button, the menu strip's size button) is passed over, so the
// transport keys work whatever has the focus; a focused text field keeps its own keys, which count
// only when they come up to the widget unaccepted. A handled event is accepted and goes no further. Qt reports
// auto-repeat as release and press pairs: the repeated press is the tracker's next key-down and the
// repeated release is left alone, else a held key would count as released at its first repeat.
// Qt takes a release for a repeat's when the next press of the key has the same time: a tap
// followed at once by the next one (as a remote desktop delivers them, or XTest under load) would
// look like a hold. A "repeat" sooner after the key's press than the system's repeat delay (or after
// the previous repeat than its interval) is therefore a new tap, and its release before it counts.
// The tracker is held weakly. UI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "views/trackers/KeyImpulse.h"
#include "views/view/DManagedWPtr.h"

class QKeyEvent;
class QWidget;

namespace Tavrel {

class KeyTracker;

class KeyResponder : public QObject {
 public:
  KeyResponder();
  ~KeyResponder() override;

  // Leaves the widget remembered before, if any, and filters the new one's key events (none for null).
  void SetTo(std::shared_ptr<KeyTracker> tracker, QWidget* element);
  QWidget* Element() const { return element_.data(); }

  // The virtual-key code of a Qt key, or 0 when it has none. The shifted comma, period and brackets
  // ("<", ">", "{", "}") count as those keys.
  static int VirtualKeyFromQtKey(int key);
  // The impulse's modifier bits for Qt keyboard modifiers.
  static int ModifiersFromQt(int modifiers);
  // False when the key has no virtual-key code: such an event gives no impulse.
  static bool ImpulseFromEvent(KeyImpulse& impulse, const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the focused control keeps the keys for itself: a text field does.
  static bool TakesText(const QWidget& widget);
  // The tracker's answer to the key; true (and the event accepted) when it handled it.
  bool Handle(QKeyEvent& key, bool press);
  // Whether a press that Qt calls a repeat comes too soon for one: the release before it was real.
  bool IsTapTakenForRepeat(std::int32_t key, std::uint32_t time) const;

  // The last press of each key down now (the event's server time) and whether it was a repeat.
  struct LastPress {
    std::uint32_t time = 0;
    bool repeat = false;
  };

  Zell::DManagedWPtr<KeyTracker> owner_;
  QPointer<QWidget> element_;
  std::unordered_map<std::int32_t, LastPress> lastPress_;
};

}  // namespace Tavrel

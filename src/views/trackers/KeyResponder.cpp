#include "views/trackers/KeyResponder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "views/trackers/KeyRepeat.h"
#include "views/trackers/KeyTracker.h"
#include "views/trackers/VirtualKey.h"

namespace Tavrel {

KeyResponder::KeyResponder() = default;

KeyResponder::~KeyResponder() {
  if (element_) element_->removeEventFilter(this);
  if (qApp) qApp->removeEventFilter(this);
}

void KeyResponder::SetTo(std::shared_ptr<KeyTracker> tracker, QWidget* element) {
  owner_.SetTo(std::move(tracker));
  if (element_) element_->removeEventFilter(this);
  element_ = element;
  if (element_) element_->installEventFilter(this);
  // The focused control inside the widget is the key's first receiver: the application's filter
  // sees the key there, before a button takes Space for its own click.
  if (qApp) {
    qApp->removeEventFilter(this);
    if (element_) qApp->installEventFilter(this);
  }
}

bool KeyResponder::TakesText(const QWidget& widget) { return widget.testAttribute(Qt::WA_InputMethodEnabled); }

bool KeyResponder::Handle(QKeyEvent& key, bool press) {
  auto owner = owner_.Lock();
  KeyImpulse impulse;
  if (!owner || !ImpulseFromEvent(impulse, key)) return false;
  // X11's times are 32-bit milliseconds.
  const auto time = static_cast<std::uint32_t>(key.timestamp());
  if (!press) {
    lastPress_.erase(impulse.Key);
  } else if (!key.isAutoRepeat() || IsTapTakenForRepeat(impulse.Key, time)) {
    // A new tap: the tracker gets the release that Qt withheld as a repeat's first.
    if (key.isAutoRepeat()) owner->OnKeyUp(impulse);
    lastPress_[impulse.Key] = LastPress{time, false};
  } else {
    lastPress_[impulse.Key] = LastPress{time, true};
  }
  if (!(press ? owner->OnKeyDown(impulse) : owner->OnKeyUp(impulse))) return false;
  key.accept();
  return true;
}

bool KeyResponder::IsTapTakenForRepeat(std::int32_t key, std::uint32_t time) const {
  const auto last = lastPress_.find(key);
  if (last == lastPress_.end()) return false;
  const std::optional<KeyRepeat> repeat = KeyRepeat::Current();
  if (!repeat) return false;
  const std::uint32_t least = last->second.repeat ? repeat->interval : repeat->delay;
  // A millisecond's rounding of the server's clock aside, no repeat comes sooner.
  return std::uint32_t(time - last->second.time) + 1 < least;
}

int KeyResponder::VirtualKeyFromQtKey(int key) {
  // Letters and digits share their codes with Qt's.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return VirtualKey::ForCharacter('A') + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VirtualKey::ForCharacter('0') + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VirtualKey::kF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VirtualKey::kBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VirtualKey::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VirtualKey::kReturn;
    case Qt::Key_Escape: return VirtualKey::kEscape;
    case Qt::Key_Space: return VirtualKey::kSpace;
    case Qt::Key_PageUp: return VirtualKey::kPageUp;
    case Qt::Key_PageDown: return VirtualKey::kPageDown;
    case Qt::Key_End: return VirtualKey::kEnd;
    case Qt::Key_Home: return VirtualKey::kHome;
    case Qt::Key_Left: return VirtualKey::kLeft;
    case Qt::Key_Up: return VirtualKey::kUp;
    case Qt::Key_Right: return VirtualKey::kRight;
    case Qt::Key_Down: return VirtualKey::kDown;
    case Qt::Key_Insert: return VirtualKey::kInsert;
    case Qt::Key_Delete: return VirtualKey::kDelete;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VirtualKey::kSemicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VirtualKey::kEqual;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VirtualKey::kComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VirtualKey::kMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VirtualKey::kPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VirtualKey::kSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VirtualKey::kGrave;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VirtualKey::kLeftBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VirtualKey::kBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VirtualKey::kRightBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VirtualKey::kApostrophe;
    default: return 0;
  }
}

int KeyResponder::ModifiersFromQt(int modifiers) {
  int bits = 0;
  if (modifiers & Qt::AltModifier) bits |= KeyImpulse::kAlt;
  if (modifiers & Qt::ControlModifier) bits |= KeyImpulse::kControl;
  if (modifiers & Qt::ShiftModifier) bits |= KeyImpulse::kShift;
  if (modifiers & Qt::MetaModifier) bits |= KeyImpulse::kWindows;
  return bits;
}

bool KeyResponder::ImpulseFromEvent(KeyImpulse& impulse, const QKeyEvent& event) {
  impulse = KeyImpulse();
  const int key = VirtualKeyFromQtKey(event.key());
  if (key == 0) return false;
  impulse.Key = key;
  impulse.Modifiers = ModifiersFromQt(static_cast<int>(event.modifiers()));
  return true;
}

bool KeyResponder::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if ((!press && event->type() != QEvent::KeyRelease) || !element_ || !watched->isWidgetType())
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* widget = static_cast<QWidget*>(watched);
  if (widget != element_.data()) {
    // The key's first receiver: the focused control, when it lies inside the widget. A control that
    // takes text keeps its keys; any other (a button, the menu strip) leaves them to the tracker.
    if (widget != QApplication::focusWidget() || !element_->isAncestorOf(widget)) return false;
    if (TakesText(*widget) || (!press && key->isAutoRepeat())) return false;
    // A key the tracker refuses here comes up to the widget and is refused there again.
    return Handle(*key, press);
  }
  if (!press && key->isAutoRepeat()) return false;
  return Handle(*key, press);
}

}  // namespace Tavrel

// Key trackers on widgets: press, hold and release transitions from synthesized Qt key events.

#include "views/trackers/KeyTracker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "ViewStandIns.h"
#include "core/xml/DXml.h"
#include "views/trackers/KeyRepeat.h"
#include "views/trackers/KeyResponder.h"
#include "views/window/DWindow.h"

namespace {

using Tavrel::KeyImpulse;
using Tavrel::KeyStateMachine;

constexpr std::uint8_t kJ = 74;
constexpr std::uint8_t kK = 75;
constexpr std::uint8_t kComma = 188;
constexpr std::uint8_t kF11 = 122;

// A top-level widget with a tracker attached through its responder, and a record of transitions.
class KeyTrackerTest : public testing::Test {
 protected:
  void SetUp() override { tracker_->Responder().SetTo(tracker_, &window_); }

  // Records every transition of the machine as "<name>:<action>".
  void Watch(const std::shared_ptr<KeyStateMachine>& machine, const std::string& name) {
    for (const char* action : {KeyStateMachine::kUpToDown, KeyStateMachine::kDownToHeld, KeyStateMachine::kHeldToUp,
                               KeyStateMachine::kDownToUp, KeyStateMachine::kAnyToUp}) {
      machine->AddObserver(observer_, action, [this, name, action] { log_.push_back(name + ":" + action); });
    }
  }

  // Sends the event to the widget; true when it came back accepted.
  static bool Send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   bool autoRepeat = false) {
    // Printable keys carry their text, as the platform sends them: a text field types only text.
    const QString text = key >= 0x20 && key < 0x7F ? QString(QChar(key)).toLower() : QString();
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }
  // At a server time, in milliseconds.
  static bool SendAt(QWidget* target, QEvent::Type type, int key, bool autoRepeat, ulong time) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    event.setTimestamp(time);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }
  bool Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    return Send(&window_, QEvent::KeyPress, key, modifiers, autoRepeat);
  }
  bool Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    return Send(&window_, QEvent::KeyRelease, key, modifiers, autoRepeat);
  }
  void Repeat(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Release(key, modifiers, true);
    Press(key, modifiers, true);
  }

  QApplication& application_ = tavrel::test::QtApplication();  // before the first widget
  QWidget window_;
  std::shared_ptr<Tavrel::KeyTracker> tracker_ = Zell::DCreate<Tavrel::KeyTracker>();
  std::shared_ptr<Zell::DObject> observer_ = Zell::DCreate<Zell::DObject>();
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(KeyTrackerTest, ATapGoesDownThenUpAndBothEventsAreAccepted) {
  Watch(tracker_->MachineForKey(kJ), "J");
  EXPECT_TRUE(Press(Qt::Key_J));
  EXPECT_TRUE(Release(Qt::Key_J));
  EXPECT_EQ(log_, (Log{"J:UpToDown", "J:DownToUp", "J:AnyToUp"}));
}

TEST_F(KeyTrackerTest, AutoRepeatHoldsTheKeyOnceAndItsReleasesChangeNothing) {
  Watch(tracker_->MachineForKey(kJ), "J");
  Press(Qt::Key_J);
  Repeat(Qt::Key_J);
  Repeat(Qt::Key_J);
  EXPECT_TRUE(tracker_->IsKeyDown(kJ));
  EXPECT_TRUE(Release(Qt::Key_J));
  EXPECT_EQ(log_, (Log{"J:UpToDown", "J:DownToHeld", "J:HeldToUp", "J:AnyToUp"}));
  EXPECT_FALSE(tracker_->IsKeyDown(kJ));
}

// Qt takes a release for a repeat's when the next press of the key comes in the same millisecond.
// Sooner after the press than the repeat delay, or after a repeat than the repeat interval, such a
// pair is a release and a new tap; a real repeat comes no sooner.
TEST_F(KeyTrackerTest, ARepeatSoonerThanTheSystemRepeatsIsANewTap) {
  const Tavrel::KeyRepeat::Script before = Tavrel::KeyRepeat::SetScript([] { return Tavrel::KeyRepeat{500, 40}; });
  Watch(tracker_->MachineForKey(kJ), "J");
  auto at = [this](QEvent::Type type, bool autoRepeat, ulong time) {
    return SendAt(&window_, type, Qt::Key_J, autoRepeat, time);
  };
  // Two taps, the second pressed in the millisecond of the first one's release.
  EXPECT_TRUE(at(QEvent::KeyPress, false, 1000));
  at(QEvent::KeyRelease, true, 1010);
  EXPECT_TRUE(at(QEvent::KeyPress, true, 1010));
  EXPECT_TRUE(at(QEvent::KeyRelease, false, 1020));
  EXPECT_EQ(log_, (Log{"J:UpToDown", "J:DownToUp", "J:AnyToUp", "J:UpToDown", "J:DownToUp", "J:AnyToUp"}));
  log_.clear();
  // A hold: the first repeat after the delay, the next ones at the interval; then, sooner than the
  // interval, the release and a new tap.
  at(QEvent::KeyPress, false, 2000);
  at(QEvent::KeyRelease, true, 2500);
  at(QEvent::KeyPress, true, 2500);
  at(QEvent::KeyRelease, true, 2540);
  at(QEvent::KeyPress, true, 2540);
  at(QEvent::KeyRelease, true, 2550);
  at(QEvent::KeyPress, true, 2550);
  at(QEvent::KeyRelease, false, 2600);
  EXPECT_EQ(log_,
            (Log{"J:UpToDown", "J:DownToHeld", "J:HeldToUp", "J:AnyToUp", "J:UpToDown", "J:DownToUp", "J:AnyToUp"}));
  log_.clear();
  // Where the system tells no repeat times, Qt's word stands.
  Tavrel::KeyRepeat::SetScript([] { return std::optional<Tavrel::KeyRepeat>(); });
  at(QEvent::KeyPress, false, 3000);
  at(QEvent::KeyRelease, true, 3010);
  at(QEvent::KeyPress, true, 3010);
  at(QEvent::KeyRelease, false, 3020);
  EXPECT_EQ(log_, (Log{"J:UpToDown", "J:DownToHeld", "J:HeldToUp", "J:AnyToUp"}));
  Tavrel::KeyRepeat::SetScript(before);
}

TEST_F(KeyTrackerTest, RepeatsWithOtherModifiersAreNotHandledButTheReleaseStillCounts) {
  Watch(tracker_->MachineForKey(kJ), "J");
  Press(Qt::Key_J);
  EXPECT_FALSE(Press(Qt::Key_J, Qt::ShiftModifier, true));
  EXPECT_FALSE(Press(Qt::Key_J, Qt::ShiftModifier, true));
  EXPECT_TRUE(Release(Qt::Key_J, Qt::ShiftModifier));
  EXPECT_EQ(log_, (Log{"J:UpToDown", "J:DownToUp", "J:AnyToUp"}));
}

TEST_F(KeyTrackerTest, TheDefaultMaskRefusesModifiersAndAClearedBitMakesItIrrelevant) {
  auto f11 = tracker_->MachineForKey(kF11);
  f11->Modifiers = 0;
  Watch(f11, "F11");
  auto comma = tracker_->MachineForKey(kComma);
  comma->ModifierMask = ~KeyImpulse::kShift;
  Watch(comma, "comma");

  EXPECT_FALSE(Press(Qt::Key_F11, Qt::ShiftModifier));
  EXPECT_FALSE(Press(Qt::Key_F11, Qt::AltModifier));
  EXPECT_FALSE(Release(Qt::Key_F11, Qt::AltModifier));  // released without an accepted press
  EXPECT_TRUE(Press(Qt::Key_Comma));
  EXPECT_TRUE(Release(Qt::Key_Comma));
  EXPECT_TRUE(Press(Qt::Key_Less, Qt::ShiftModifier));  // the shifted comma
  EXPECT_TRUE(Release(Qt::Key_Less, Qt::ShiftModifier));
  EXPECT_FALSE(Press(Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(log_, (Log{"comma:UpToDown", "comma:DownToUp", "comma:AnyToUp", "comma:UpToDown", "comma:DownToUp",
                       "comma:AnyToUp"}));
}

TEST_F(KeyTrackerTest, AKeyIsDownFromItsPressUntilItsReleaseObserversRun) {
  auto k = tracker_->MachineForKey(kK);
  std::vector<bool> seen;
  k->upToDown_.AddObserver(observer_, [&] { seen.push_back(tracker_->IsKeyDown(kK)); });
  k->downToUp_.AddObserver(observer_, [&] { seen.push_back(tracker_->IsKeyDown(kK)); });
  k->anyToUp_.AddObserver(observer_, [&] { seen.push_back(k->state == KeyStateMachine::Down); });
  EXPECT_FALSE(tracker_->IsKeyDown(kK));
  Press(Qt::Key_K);
  EXPECT_TRUE(tracker_->IsKeyDown(kK));
  Release(Qt::Key_K);
  // Down and seen as down on the press; no longer down on the release, whose observers still see
  // the machine's Down state.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(k->state, KeyStateMachine::Up);
}

TEST_F(KeyTrackerTest, ANewMachineAnswersTheNextPressWhileTheHeldOldOneGetsItsRelease) {
  Watch(tracker_->MachineForKey(kJ), "old");
  Press(Qt::Key_J);
  Watch(tracker_->MachineForKey(kJ), "new");
  Release(Qt::Key_J);
  Press(Qt::Key_J);
  Release(Qt::Key_J);
  EXPECT_EQ(log_, (Log{"old:UpToDown", "old:DownToUp", "old:AnyToUp", "new:UpToDown", "new:DownToUp", "new:AnyToUp"}));
}

TEST_F(KeyTrackerTest, KeysAChildAcceptsNeverReachTheTracker) {
  Watch(tracker_->MachineForKey(32), "space");
  Watch(tracker_->MachineForKey(kJ), "J");
  auto* field = new QLineEdit(&window_);
  auto* plain = new QWidget(&window_);
  EXPECT_TRUE(Send(field, QEvent::KeyPress, Qt::Key_Space));
  EXPECT_TRUE(Send(field, QEvent::KeyPress, Qt::Key_J));
  EXPECT_TRUE(log_.empty());
  // A child that ignores keys lets them bubble up to the tracker's widget.
  EXPECT_TRUE(Send(plain, QEvent::KeyPress, Qt::Key_J));
  EXPECT_EQ(log_, (Log{"J:UpToDown"}));
}

TEST_F(KeyTrackerTest, AFocusedButtonLeavesItsKeysToTheTrackerAndAFocusedTextFieldKeepsThem) {
  Watch(tracker_->MachineForKey(32), "space");
  auto* button = new QPushButton("Button", &window_);
  auto* field = new QLineEdit(&window_);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window_.show();
  window_.activateWindow();
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return window_.isActiveWindow(); }));
  button->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), button);
  // Space to the focused button, as the platform delivers it: the tracker's, and no click.
  EXPECT_TRUE(Send(button, QEvent::KeyPress, Qt::Key_Space));
  EXPECT_TRUE(Send(button, QEvent::KeyRelease, Qt::Key_Space));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log_, (Log{"space:UpToDown", "space:DownToUp", "space:AnyToUp"}));

  log_.clear();
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  EXPECT_TRUE(Send(field, QEvent::KeyPress, Qt::Key_Space));
  EXPECT_EQ(field->text(), " ");
  EXPECT_TRUE(log_.empty());
}

TEST_F(KeyTrackerTest, UnmappedKeysAndDeadTrackersLeaveEventsAlone) {
  Watch(tracker_->MachineForKey(static_cast<std::uint8_t>(Qt::Key_Dead_Grave & 0xFF)), "cut");
  EXPECT_FALSE(Press(Qt::Key_Dead_Grave));  // no code of its own, never its low 8 bits
  tracker_.reset();
  EXPECT_FALSE(Press(Qt::Key_J));
  EXPECT_TRUE(log_.empty());
}

TEST_F(KeyTrackerTest, AttachingToAWindowOrAViewMovesTheResponderAndKeepsTheMachines) {
  tavrel::test::RegisterStandIns();
  auto window = Zell::DWindow::CreateFromXml(
      Zell::DXml::Create(R"(<Window DefaultSize="200,100"><WidgetPanel Name="root"/></Window>)")->ChildByIndex(0));
  ASSERT_NE(window, nullptr);
  Watch(tracker_->MachineForKey(kJ), "J");
  tracker_->AttachToWindow(window);
  EXPECT_EQ(tracker_->Responder().Element(), window->GetPlatformWindow());
  EXPECT_FALSE(Press(Qt::Key_J));  // the earlier widget is left
  EXPECT_TRUE(Send(window->ContentCanvas(), QEvent::KeyPress, Qt::Key_J));
  EXPECT_TRUE(Send(window->ContentCanvas(), QEvent::KeyRelease, Qt::Key_J));

  auto root = window->GetView();
  tracker_->AttachToView(root);
  EXPECT_FALSE(Send(window->ContentCanvas(), QEvent::KeyPress, Qt::Key_J));
  EXPECT_TRUE(Send(root->Element(), QEvent::KeyPress, Qt::Key_J));
  EXPECT_EQ(log_, (Log{"J:UpToDown", "J:DownToUp", "J:AnyToUp", "J:UpToDown"}));
}

struct VirtualKeyCase {
  const char* name;
  int qtKey;
  int virtualKey;
};

class VirtualKeyTest : public testing::TestWithParam<VirtualKeyCase> {};

TEST_P(VirtualKeyTest, MapsTheQtKey) {
  EXPECT_EQ(Tavrel::KeyResponder::VirtualKeyFromQtKey(GetParam().qtKey), GetParam().virtualKey);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyTest,
    testing::Values(VirtualKeyCase{"Space", Qt::Key_Space, 32}, VirtualKeyCase{"J", Qt::Key_J, 74},
                    VirtualKeyCase{"L", Qt::Key_L, 76}, VirtualKeyCase{"Left", Qt::Key_Left, 37},
                    VirtualKeyCase{"Right", Qt::Key_Right, 39}, VirtualKeyCase{"Period", Qt::Key_Period, 190},
                    VirtualKeyCase{"Greater", Qt::Key_Greater, 190},
                    VirtualKeyCase{"BracketLeft", Qt::Key_BracketLeft, 219},
                    VirtualKeyCase{"BraceLeft", Qt::Key_BraceLeft, 219},
                    VirtualKeyCase{"BraceRight", Qt::Key_BraceRight, 221}, VirtualKeyCase{"F1", Qt::Key_F1, 112},
                    VirtualKeyCase{"F11", Qt::Key_F11, 122}, VirtualKeyCase{"Digit", Qt::Key_5, 53},
                    VirtualKeyCase{"Unmapped", Qt::Key_VolumeUp, 0}),
    [](const testing::TestParamInfo<VirtualKeyCase>& info) { return std::string(info.param.name); });

TEST(KeyResponderModifiers, MapToTheImpulseBits) {
  EXPECT_EQ(Tavrel::KeyResponder::ModifiersFromQt(Qt::AltModifier), 1);
  EXPECT_EQ(Tavrel::KeyResponder::ModifiersFromQt(Qt::ControlModifier), 2);
  EXPECT_EQ(Tavrel::KeyResponder::ModifiersFromQt(Qt::ShiftModifier), 4);
  EXPECT_EQ(Tavrel::KeyResponder::ModifiersFromQt(Qt::MetaModifier | Qt::KeypadModifier), 8);
}

}  // namespace

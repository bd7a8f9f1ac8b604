// The transport and full-screen keys on a key tracker, acting on a fake frontmost player that
// records its calls; key events are synthesized Qt events.

#include "shell/SAppController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/document/DDocument.h"
#include "app/workspace/DKeyboard.h"
#include "views/QtApplication.h"
#include "views/WindowStandIns.h"
#include "playback/IPlayerTransport.h"
#include "views/trackers/KeyResponder.h"
#include "views/trackers/KeyTracker.h"

namespace {

using Calls = std::vector<std::string>;

// A player window controller that records the transport calls and answers "cmd_mark_in" when allowed.
class FakePlayer : public tavrel::test::StandInController, public Tavrel::IPlayerTransport {
 public:
  bool TogglePlay() override { return Record("TogglePlay"); }
  bool Shuttle(int step) override { return Record("Shuttle(" + std::to_string(step) + ")"); }
  bool PlayAtSpeed(double speed) override {
    char text[32];
    // %g drops trailing zeros, so 1.0 is recorded as "PlayAtSpeed(1)" and -0.5 as
    // "PlayAtSpeed(-0.5)". The expected strings in the tests rely on this; std::to_string would
    // give "-0.500000".
    std::snprintf(text, sizeof text, "PlayAtSpeed(%g)", speed);
    return Record(text);
  }
  bool StepFrames(int frames) override { return Record("StepFrames(" + std::to_string(frames) + ")"); }
  bool GoToAdjacentChapter(int direction) override {
    return Record("GoToAdjacentChapter(" + std::to_string(direction) + ")");
  }
  // Logs the call in order of arrival and returns false, which every bool transport method passes
  // on as its own result.
  bool Record(std::string call) {
    calls.push_back(std::move(call));
    return false;
  }
  void ToggleFullScreen() override { calls.push_back("ToggleFullScreen"); }

  Calls calls;
  // Read by the can-execute lambda at the time it is asked, so a test can change it after SetUp
  // has installed the keys.
  bool markAllowed = false;
};

class FakeDocument : public Zell::DDocument {
 public:
  // Makes nothing, because SetUp assigns the player as the main window controller itself.
  void MakeWindowControllers() override {}
};

class TransportKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    player_->SetAction(SAppController::kMarkInCommand, [this] { player_->calls.push_back("cmd_mark_in"); });
    player_->SetCanExecute(SAppController::kMarkInCommand, [this] { return player_->markAllowed; });
    // The player becomes the key target through a frontmost window and a document added to the
    // application. Taking the document away is enough to make FrontmostPlayerController() return
    // null, as a later test asserts.
    player_->SetWindow(window_);
    window_->frontmost_ = true;
    document_->mainWindowController_ = player_;
    Zell::DApp()->AddDocument(document_);
    // Ties the tracker to the widget that Send delivers its events to.
    tracker_->Responder().SetTo(tracker_, &widget_);
    controller_->InstallTransportKeys(tracker_, owner_);
    controller_->InstallFullScreenKey(tracker_, owner_);
    // The script captures this fixture, so the previous one is kept and put back in TearDown
    // before the fixture is destroyed.
    previousScript_ = Zell::DKeyboard::SetModifierKeysScript([this] { return modifierKeys_; });
  }
  void TearDown() override {
    Zell::DKeyboard::SetModifierKeysScript(previousScript_);
    auto application = Zell::DApp();
    application->RemoveDocument(document_);
    application->RemoveWindowController(player_);
  }

  // sendEvent delivers synchronously and takes no ownership, so the event can live on the stack
  // and its calls are recorded by the time Send returns.
  void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&widget_, &event);
  }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Send(QEvent::KeyPress, key, modifiers); }
  void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Send(QEvent::KeyRelease, key, modifiers); }
  // Imitates a key held long enough to repeat once: a real press, then a release and press both
  // flagged as auto-repeat. The key is still down afterwards, so a test must call Release to end
  // the hold.
  void Hold(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(key, modifiers);
    Send(QEvent::KeyRelease, key, modifiers, true);
    Send(QEvent::KeyPress, key, modifiers, true);
  }
  void Tap(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(key, modifiers);
    Release(key, modifiers);
  }
  Calls& calls() { return player_->calls; }

  // Members are initialized in declaration order, so this must stay above widget_: a QWidget needs
  // an existing QApplication.
  QApplication& application_ = tavrel::test::QtApplication();  // before the first widget
  QWidget widget_;
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<FakePlayer> player_ = Zell::DCreate<FakePlayer>();
  std::shared_ptr<tavrel::test::StandInWindow> window_ = Zell::DCreate<tavrel::test::StandInWindow>();
  std::shared_ptr<FakeDocument> document_ = Zell::DCreate<FakeDocument>();
  std::shared_ptr<tavrel::test::StandInController> owner_ = Zell::DCreate<tavrel::test::StandInController>();
  std::shared_ptr<Tavrel::KeyTracker> tracker_ = Zell::DCreate<Tavrel::KeyTracker>();
  // What the keyboard script reports as the current modifiers. It is separate from the modifiers
  // carried by each event, so tests can make the two disagree.
  int modifierKeys_ = 0;
  Zell::DKeyboard::ModifierScript previousScript_;
};

TEST_F(TransportKeysTest, SpaceTogglesOnATapsReleaseAndAtAHoldAndItsRelease) {
  Tap(Qt::Key_Space);
  EXPECT_EQ(calls(), (Calls{"TogglePlay"}));
  calls().clear();
  Hold(Qt::Key_Space);
  EXPECT_EQ(calls(), (Calls{"TogglePlay"}));
  Release(Qt::Key_Space);
  EXPECT_EQ(calls(), (Calls{"TogglePlay", "TogglePlay"}));
}

// K's press gives Shuttle(0) and its release adds nothing. While it is down, J and L give speeds
// -0.5 and 0.5; the last L, after the release, shuttles again.
TEST_F(TransportKeysTest, JklShuttleAndPlayAtHalfSpeedWhileKIsHeld) {
  Tap(Qt::Key_L);
  Tap(Qt::Key_J);
  Press(Qt::Key_K);
  Tap(Qt::Key_J);
  Tap(Qt::Key_L);
  Release(Qt::Key_K);
  Tap(Qt::Key_L);
  EXPECT_EQ(calls(),
            (Calls{"Shuttle(1)", "Shuttle(-1)", "Shuttle(0)", "PlayAtSpeed(-0.5)", "PlayAtSpeed(0.5)", "Shuttle(1)"}));
}

TEST_F(TransportKeysTest, ArrowsStepOnATapAndPlayWhileHeld) {
  Tap(Qt::Key_Right);
  Tap(Qt::Key_Left);
  // A hold records no StepFrames, so the step can't be made on the press: only at the release is a
  // tap known.
  Hold(Qt::Key_Left);
  Release(Qt::Key_Left);
  Hold(Qt::Key_Right);
  Release(Qt::Key_Right);
  EXPECT_EQ(calls(), (Calls{"StepFrames(1)", "StepFrames(-1)", "PlayAtSpeed(-1)", "Shuttle(0)", "PlayAtSpeed(1)",
                            "Shuttle(0)"}));
}

TEST_F(TransportKeysTest, CommaAndPeriodStepOnThePressTenAndFourTimesWithShift) {
  Tap(Qt::Key_Comma);
  // Unlike the arrows, the press steps at once, so this hold gives StepFrames(1), then
  // PlayAtSpeed(1), and the release gives Shuttle(0).
  Hold(Qt::Key_Period);
  Release(Qt::Key_Period);
  modifierKeys_ = Zell::DKeyboard::kShift;
  // With Shift down, comma and period arrive as Key_Less and Key_Greater on a US layout.
  Tap(Qt::Key_Less, Qt::ShiftModifier);
  Hold(Qt::Key_Greater, Qt::ShiftModifier);
  Release(Qt::Key_Greater, Qt::ShiftModifier);
  EXPECT_EQ(calls(), (Calls{"StepFrames(-1)", "StepFrames(1)", "PlayAtSpeed(1)", "Shuttle(0)", "StepFrames(-10)",
                            "StepFrames(10)", "PlayAtSpeed(4)", "Shuttle(0)"}));
}

// Shift counts as held with the key's event: a busy program may get to a quick Shift+period after the
// window system has seen Shift come up, or down again.
TEST_F(TransportKeysTest, ShiftCountsAsHeldWithTheKeyNotAsTheSystemHasItLater) {
  modifierKeys_ = 0;
  Tap(Qt::Key_Greater, Qt::ShiftModifier);
  Hold(Qt::Key_Less, Qt::ShiftModifier);
  // The release comes without Shift, yet it must still end the hold with Shuttle(0).
  Release(Qt::Key_Less);
  // The opposite mismatch: the keyboard reports Shift but the event has none, so the step is 1 and
  // not 10.
  modifierKeys_ = Zell::DKeyboard::kShift;
  Tap(Qt::Key_Period);
  EXPECT_EQ(calls(), (Calls{"StepFrames(10)", "StepFrames(-10)", "PlayAtSpeed(-4)", "Shuttle(0)", "StepFrames(1)"}));
}

TEST_F(TransportKeysTest, ModifiedKeysDoNothing) {
  Tap(Qt::Key_Space, Qt::ControlModifier);
  Tap(Qt::Key_J, Qt::AltModifier);
  Tap(Qt::Key_Right, Qt::ShiftModifier);
  Tap(Qt::Key_F11, Qt::ShiftModifier);
  // Shift is the one modifier seen to work with comma and period; Control blocks them too.
  Tap(Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_TRUE(calls().empty());
}

TEST_F(TransportKeysTest, ChaptersAndFullScreen) {
  Tap(Qt::Key_BracketRight);
  Tap(Qt::Key_BracketLeft);
  Tap(Qt::Key_F11);
  EXPECT_EQ(calls(), (Calls{"GoToAdjacentChapter(1)", "GoToAdjacentChapter(-1)", "ToggleFullScreen"}));
}

TEST_F(TransportKeysTest, MarkKeysPerformTheirCommandOnlyWhenTheChainCan) {
  Tap(Qt::Key_I);
  Tap(Qt::Key_O);  // nobody answers "cmd_mark_out"
  EXPECT_TRUE(calls().empty());
  player_->markAllowed = true;
  Tap(Qt::Key_I);
  EXPECT_EQ(calls(), (Calls{"cmd_mark_in"}));
}

TEST_F(TransportKeysTest, WithoutAFrontmostDocumentNoKeyDoesAnything) {
  Zell::DApp()->RemoveDocument(document_);
  ASSERT_EQ(SAppController::FrontmostPlayerController(), nullptr);
  player_->markAllowed = true;
  for (int key : {Qt::Key_Space, Qt::Key_J, Qt::Key_K, Qt::Key_L, Qt::Key_Right, Qt::Key_Left, Qt::Key_Comma,
                  Qt::Key_Period, Qt::Key_I, Qt::Key_O, Qt::Key_BracketRight, Qt::Key_BracketLeft, Qt::Key_F11})
    Tap(key);
  EXPECT_TRUE(calls().empty());
}

TEST_F(TransportKeysTest, TheBindingsEndWithTheirOwner) {
  // The tracker, controller and player all live on, so only the owner's end can silence the keys.
  // Space and F11 cover both install calls.
  owner_.reset();
  Tap(Qt::Key_Space);
  Tap(Qt::Key_F11);
  EXPECT_TRUE(calls().empty());
}

}  // namespace

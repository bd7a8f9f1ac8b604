// The preferences window's controller: its window from the "PreferencesWindow" element, the text of
// the last update check (fixed clock), a check asked for from the window against a loopback feed,
// the drawing it registers, and the framework's "cmd_preferences" making a new controller after
// each close. Alerts are answered by the test.

#include <gtest/gtest.h>

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/LoopbackHttpServer.h"
#include "core/object/DCreate.h"
#include "core/util/DTime.h"
#include "inspector/drawings/DRoundedBackgroundDrawing.h"
#include "shell/SAppController.h"
#include "shell/SAppPreferences.h"
#include "shell/SPreferencesController.h"
#include "views/QtApplication.h"
#include "views/alert/DAlert.h"
#include "views/controls/DStaticText.h"
#include "views/drawings/DDrawingFactory.h"
#include "views/window/DPreferencesWindow.h"

namespace {

// Fixed "now" in seconds, from which the tests count their times. It is 20,833 whole days plus
// 28,800 s, so 08:00:00 UTC: 60 s earlier is still the same UTC day, and one kDay earlier is 08:00
// on the day before.
constexpr long long kPreferencesNow = 1'800'000'000;
constexpr std::int64_t kDay = 86400;

// A constant answer lets a text computed in a test match one the controller computes later,
// however long the test takes.
long long PreferencesClock() { return kPreferencesNow; }

class PreferencesWindowTest : public testing::Test {
 protected:
  // The stored preferences go before the new object is made, so values left by an earlier test
  // can't leak in. The clock, the feed and the modal runner are set through static functions and
  // outlast the fixture, so TearDown has to put them back.
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    std::filesystem::remove(tavrel::test::PreferencesFile());
    preferences_ = Zell::DCreate<SAppPreferences>();
    // The application controller and the test share this one object, which is how a time written
    // to preferences_ in a test reaches the window.
    app_->preferences_ = preferences_;
    // Equal to the 2.0 that the loopback feed offers, so a check finds nothing newer.
    app_->version_ = std::string("2.0.0.0");
    // The window element.
    app_->ApplicationInitialized();
    previousClock_ = Zell::DTime::SetClock(PreferencesClock);
    previousFeed_ = SAppController::SetUpdateFeed({server_.Url(SAppController::kUpdateFeedPath)});
    // The runner captures this fixture, so it must be cleared before the fixture is destroyed.
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog)); });
  }
  // Runs after a failed assertion too, so controller_ may still be null. The window is closed
  // while the fixed clock and the alert runner are still in place.
  void TearDown() override {
    if (controller_) {
      controller_->TryToClose();
      Zell::DApp()->RemoveWindowController(controller_);
    }
    Zell::DAlert::SetModalRunner(nullptr);
    SAppController::SetUpdateFeed(previousFeed_);
    Zell::DTime::SetClock(previousClock_);
    std::filesystem::remove(tavrel::test::PreferencesFile());
  }

  // A controller made as the application controller makes it, with its window loaded and shown.
  std::shared_ptr<SPreferencesController> Loaded() {
    // Kept in the fixture as well as returned: ShownText reads it and TearDown closes it. A
    // further call replaces the pointer without closing the earlier window, so looping tests close
    // each one themselves.
    controller_ = std::dynamic_pointer_cast<SPreferencesController>(app_->CreatePreferencesController());
    if (!controller_) return nullptr;
    controller_->LoadWindow();
    // Its views are bound once the window is shown.
    controller_->ShowWindow();
    return controller_;
  }
  // Needs a controller from Loaded. A missing label gives a readable mismatch instead of a null
  // dereference.
  std::string ShownText() const {
    auto label = Zell::DCast<Zell::DStaticText>(controller_->FindViewByName("LastUpdateTime"));
    return label ? label->text_() : "(no label)";
  }
  // The assertion leaves only this helper; the calling test goes on after a missing command.
  void Perform(const std::shared_ptr<Zell::DController>& controller, const char* command) {
    auto found = controller->FindCommand(command);
    ASSERT_TRUE(found) << command;
    found->Execute(nullptr);
  }

  std::shared_ptr<SAppController> app_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SAppPreferences> preferences_;
  std::shared_ptr<SPreferencesController> controller_;
  std::vector<tavrel::test::SeenAlert> alerts_;
  // Gives the same reply whatever is requested; the requests it records are counted later.
  tavrel::test::LoopbackHttpServer server_{[](const tavrel::test::HttpRequestSeen&) {
    return tavrel::test::HttpReply::Make(
        200, "OK",
        "<Feed><Update><LatestVersion>2.0</LatestVersion><UpdateUrl>https://example.test/</UpdateUrl></Update></Feed>");
  }};
  Zell::DTime::CalendarClock previousClock_ = nullptr;
  SAppController::UpdateFeedSettings previousFeed_;
};

TEST_F(PreferencesWindowTest, TheWindowIsTheElementsPanelsTitledPreferences) {
  auto controller = Loaded();
  ASSERT_TRUE(controller);
  auto window = std::dynamic_pointer_cast<Zell::DPreferencesWindow>(controller->Window());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title_(), "Preferences");
  std::vector<std::string> panels;
  for (const auto& panel : window->Panels()) panels.push_back(panel->name_());
  EXPECT_EQ(panels, (std::vector<std::string>{"General", "Video", "Updates"}));
  // Registered in this order, each without an enable test.
  auto group = controller->CommandGroup();
  ASSERT_TRUE(group->FindCommand(SPreferencesController::kCheckNowCommand));
  ASSERT_TRUE(group->FindCommand(SPreferencesController::kCloseCommand));
  EXPECT_TRUE(group->FindCommand(SPreferencesController::kCheckNowCommand)->CanExecute());
}

TEST_F(PreferencesWindowTest, TheLastCheckReadsNeverOrItsTimeWithTheDayWordOrItsDate) {
  struct Row {
    const char* label;
    std::int64_t last;
    std::string expected;
    const char* begins;
  };
  // Built inside the test because the expected texts need the fixed clock that SetUp installs.
  // They come from the same formatters the window may use, so "begins" separately pins the literal
  // words.
  const std::vector<Row> rows = {
      {"never", 0, "Never", "Never"},
      {"a clock before 1970", -5, "Never", "Never"},
      {"earlier today", kPreferencesNow - 60,
       Zell::DTime::AsStringRelativeToNow(kPreferencesNow - 60, Zell::DTime::kShortStyle), "Today at "},
      {"a day ago", kPreferencesNow - kDay,
       Zell::DTime::AsStringRelativeToNow(kPreferencesNow - kDay, Zell::DTime::kShortStyle), "Yesterday at "},
      {"older", kPreferencesNow - 5 * kDay,
       Zell::DTime::AsDateString(kPreferencesNow - 5 * kDay, Zell::DTime::kShortStyle) + ", " +
           Zell::DTime::AsTimeString(kPreferencesNow - 5 * kDay, Zell::DTime::kShortStyle),
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Set before loading, so the window's first text already reflects it.
    preferences_->checkForUpdateLastTime_ = row.last;
    auto controller = Loaded();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->lastUpdateTimeString_(), row.expected);
    // Searching backwards from position 0 can only match at the start, so this is a "starts with"
    // test. The empty prefix of the "older" row matches any text.
    EXPECT_EQ(controller->lastUpdateTimeString_().rfind(row.begins, 0), 0u) << controller->lastUpdateTimeString_();
    EXPECT_EQ(ShownText(), row.expected);
    controller->TryToClose();
  }
}

TEST_F(PreferencesWindowTest, CheckNowAgainstTheFeedChangesTheTextOnceTheAnswerCame) {
  preferences_->checkForUpdateLastTime_ = kPreferencesNow - 5 * kDay;
  auto controller = Loaded();
  ASSERT_TRUE(controller);
  const std::string before = controller->lastUpdateTimeString_();
  const std::string answered = Zell::DTime::AsStringRelativeToNow(kPreferencesNow, Zell::DTime::kShortStyle);
  // Were the two texts equal, the wait below would succeed at once and prove nothing.
  ASSERT_NE(before, answered);
  Perform(controller, SPreferencesController::kCheckNowCommand);
  // Nothing changes before the answer.
  EXPECT_EQ(controller->lastUpdateTimeString_(), before);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return controller->lastUpdateTimeString_() == answered; }))
      << controller->lastUpdateTimeString_();
  EXPECT_EQ(ShownText(), answered);
  // A manual check: the outcome is shown although the feed has nothing newer.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, "You're up-to-date!");
  // Exactly one request also shows that loading the window sent none of its own.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(PreferencesWindowTest, TheRoundedBackgroundIsRegisteredAtEachLoad) {
  auto drawings = Zell::DDrawings();
  ASSERT_TRUE(drawings);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    // Overwrites the entry with a maker that returns null, so the cast below succeeds only if this
    // load registered the drawing again. The second pass rules out registration on the first load
    // alone.
    drawings->Register("RoundedBackground", [] { return std::shared_ptr<Zell::DDrawing>(); });
    auto controller = Loaded();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(Zell::DCast<Zell::DRoundedBackgroundDrawing>(drawings->Create("RoundedBackground")));
    controller->TryToClose();
  }
}

TEST_F(PreferencesWindowTest, ClosingAndThePreferencesCommandAgainBuildANewController) {
  // The framework's own commands, "cmd_preferences" among them.
  app_->Zell::DAppController::ApplicationLaunched();
  Perform(app_, Zell::DAppController::kPreferencesCommand);
  auto first = std::dynamic_pointer_cast<SPreferencesController>(app_->preferencesWindow_());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsWindowVisible());
  // Shown again, the same.
  Perform(app_, Zell::DAppController::kPreferencesCommand);
  EXPECT_EQ(app_->preferencesWindow_(), first);

  Perform(first, SPreferencesController::kCloseCommand);
  EXPECT_FALSE(app_->preferencesWindow_());
  // A weak pointer lets the closed controller go while still allowing the comparison at the end.
  // If it is gone, lock() gives null, which differs from the new controller; if something still
  // holds it, the two pointers must differ.
  std::weak_ptr<SPreferencesController> closed = first;
  first.reset();
  Perform(app_, Zell::DAppController::kPreferencesCommand);
  // Held in the fixture so that TearDown closes this second window.
  controller_ = std::dynamic_pointer_cast<SPreferencesController>(app_->preferencesWindow_());
  ASSERT_TRUE(controller_);
  EXPECT_TRUE(controller_->IsWindowVisible());
  EXPECT_NE(controller_, closed.lock());
}

}  // namespace

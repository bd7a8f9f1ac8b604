// The preferences window in the real application beside a player showing a movie: "cmd_preferences"
// performed as its menu entry performs it shows the window with the time of the launch's update
// check; an XTest click on "Check Now" asks a loopback feed that offers a newer version, whose
// "Update Available" alert comes up, and Return opens the feed's address (the desktop launcher is
// replaced by the test).

#include "e2e/CapturedDesktopE2eTest.h"

#include <QPoint>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/LoopbackHttpServer.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/workspace/DWorkspace.h"
#include "shell/SAppController.h"
#include "shell/SPreferencesController.h"
#include "views/controls/DButton.h"
#include "views/controls/DSysButton.h"
#include "views/window/DPreferencesWindow.h"

namespace tavrel::e2e {
namespace {

constexpr const char* kDownload = "http://example.test/tavrel-9";

std::string PreferencesFeed(const std::string& latest) {
  return "<Feed><Update><LatestVersion>" + latest + "</LatestVersion><UpdateUrl>" + kDownload +
         "</UpdateUrl></Update></Feed>";
}

class PreferencesWindowE2eTest : public CapturedDesktopE2eTest {
 protected:
  std::string UpdateFeedAddress() const override { return server_.Url(SAppController::kUpdateFeedPath); }

  static std::shared_ptr<SPreferencesController> Preferences() {
    auto application = SAppController::Instance();
    return application ? std::dynamic_pointer_cast<SPreferencesController>(application->preferencesWindow_()) : nullptr;
  }

  // The launch's own check is told of nothing newer (an automatic check then shows nothing); the
  // test's check is offered a newer version.
  std::atomic<bool> offerNewer_{false};
  tavrel::test::LoopbackHttpServer server_{[this](const tavrel::test::HttpRequestSeen&) {
    return tavrel::test::HttpReply::Make(200, "OK", PreferencesFeed(offerNewer_ ? "9.0" : "0.0.0.1"));
  }};
};

TEST_F(PreferencesWindowE2eTest, CheckNowOffersTheNewerVersionAndReturnOpensItsAddress) {
  const std::string clip = Clip(SmallClip(2.0));
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    ASSERT_NE(WaitForPlayer(getpid(), clip), 0u);
    // The launch's check answered and stored.
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto application = SAppController::Instance();
            auto preferences = application ? application->preferences_() : nullptr;
            return preferences && preferences->AsStringForKeyPath("CheckForUpdateLastTime") != "0";
          });
        },
        "the launch's update check answered"));
    offerNewer_ = true;

    ASSERT_TRUE(InProcessApplication::OnMain([] { return Zell::DApp()->PerformCommand(nullptr, "cmd_preferences"); }));
    const auto window = X().WaitForWindow("Preferences");
    ASSERT_TRUE(window);
    const std::string lastCheck = InProcessApplication::OnMain([] {
      auto preferences = Preferences();
      return preferences ? preferences->lastUpdateTimeString_() : std::string();
    });
    EXPECT_EQ(lastCheck.rfind("Today at ", 0), 0u) << lastCheck;

    // The updates panel, and where its button is on the screen once shown.
    InProcessApplication::OnMain([] {
      auto preferences = Preferences();
      if (auto shown =
              preferences ? std::dynamic_pointer_cast<Zell::DPreferencesWindow>(preferences->Window()) : nullptr)
        shown->selectedPanel_ = 2;
    });
    QPoint button;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          button = InProcessApplication::OnMain([] {
            auto preferences = Preferences();
            auto view =
                preferences ? Zell::DCast<Zell::DButton>(preferences->FindViewByName("CheckNowButton")) : nullptr;
            QWidget* widget = view ? view->Widget() : nullptr;
            if (widget == nullptr || !widget->isVisible() || widget->width() < 10) return QPoint();
            return widget->mapToGlobal(widget->rect().center());
          });
          return !button.isNull();
        },
        "the Check Now button shown"));
    X().KeepScreenshot("preferences");
    EXPECT_TRUE(NotBlank(X().GrabWindow(*window)));
    const size_t asked = server_.Requests().size();

    X().Click(button);
    const auto alert = X().WaitForWindow("Update Available");
    ASSERT_TRUE(alert);
    EXPECT_EQ(server_.Requests().size(), asked + 1);
    X().KeepScreenshot("update-available");
    ASSERT_TRUE(X().Activate(*alert));
    X().Key("Return");
    EXPECT_TRUE(
        X().WaitUntil([&] { return Opened() == std::vector<std::string>{kDownload}; }, "the download address opened"));
    InProcessApplication::OnMain([] {
      if (auto preferences = Preferences()) preferences->TryToClose();
    });
  }));
}

}  // namespace
}  // namespace tavrel::e2e

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/screens/DScreen.h"
#include "app/screens/DScreenSet.h"
#include "core/util/DSingletonManager.h"
#include "core/values/DRect.h"
#include "support/TemporaryFolder.h"

namespace {

using tavrel::test::TemporaryFolder;
using Zell::DRect;
using Zell::DScreen;
using Zell::DScreenSet;

std::shared_ptr<DScreen> MakeScreen(const DRect& frame, const DRect& usable, bool main) {
  auto screen = Zell::DCreate<DScreen>();
  screen->frame_ = frame;
  screen->usableFrame_ = usable;
  screen->main_ = main;
  return screen;
}

// A screen set over a given list of monitors in place of the platform's.
class InjectedScreenSet : public DScreenSet {
 public:
  explicit InjectedScreenSet(std::vector<std::shared_ptr<DScreen>> screens) : injected_(std::move(screens)) {}

 protected:
  std::vector<std::shared_ptr<DScreen>> EnumerateScreens() override { return injected_; }

 private:
  std::vector<std::shared_ptr<DScreen>> injected_;
};

// The toolkit's window only has to answer Frame().
struct FakeWindow {
  DRect frame;
  DRect Frame() const { return frame; }
};

std::string Text(const DRect& r) {
  std::ostringstream text;
  text << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
  return text.str();
}

// A primary monitor and one to its left, as the offscreen test below configures them.
class ScreenForWindowTest : public testing::Test {
 protected:
  std::shared_ptr<DScreen> main_ = MakeScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true);
  std::shared_ptr<DScreen> left_ = MakeScreen({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080}, false);
  std::shared_ptr<InjectedScreenSet> set_ =
      Zell::DCreate<InjectedScreenSet>(std::vector<std::shared_ptr<DScreen>>{main_, left_});

  std::shared_ptr<DScreen> For(const DRect& frame) const {
    return set_->ScreenForWindow(std::make_shared<FakeWindow>(FakeWindow{frame}));
  }
};

TEST_F(ScreenForWindowTest, TheMonitorHoldingTheLargerPartWins) {
  EXPECT_EQ(For({100, 100, 400, 300}), main_);
  EXPECT_EQ(For({-300, 100, 400, 300}), left_);  // 300 of 400 on the left monitor
  EXPECT_EQ(For({-100, 100, 400, 300}), main_);
}

TEST_F(ScreenForWindowTest, ExactlyHalfOnEachGoesToTheMonitorListedFirst) {
  EXPECT_EQ(For({-200, 100, 400, 300}), main_);
  auto reversed = Zell::DCreate<InjectedScreenSet>(std::vector<std::shared_ptr<DScreen>>{left_, main_});
  EXPECT_EQ(reversed->ScreenForFrame({-200, 100, 400, 300}), left_);
}

TEST_F(ScreenForWindowTest, AWindowOnNoMonitorHasNoScreen) {
  // Above and left of both: the two negative extents must not multiply into an overlap.
  EXPECT_EQ(For({-2500, -500, 100, 100}), nullptr);
  EXPECT_EQ(For({2500, 2000, 100, 100}), nullptr);
  // Touching an edge is no overlap either.
  EXPECT_EQ(For({1920, 0, 100, 100}), nullptr);
  EXPECT_EQ(For({0, 1080, 100, 100}), nullptr);
  EXPECT_EQ(set_->ScreenForWindow(std::shared_ptr<FakeWindow>()), nullptr);
}

TEST_F(ScreenForWindowTest, AnEmptySetHasNoScreen) {
  auto empty = Zell::DCreate<InjectedScreenSet>(std::vector<std::shared_ptr<DScreen>>{});
  EXPECT_EQ(empty->ScreenForFrame({0, 0, 100, 100}), nullptr);
}

struct EnsureCase {
  const char* label;
  DRect usable;
  DRect rect;
  DRect expected;
};

class EnsureRectOnScreenTest : public testing::TestWithParam<EnsureCase> {};

TEST_P(EnsureRectOnScreenTest, MovesWithoutResizing) {
  const auto& row = GetParam();
  auto screen = MakeScreen({row.usable.origin.x, row.usable.origin.y, 1920, 1080}, row.usable, false);
  EXPECT_EQ(Text(screen->EnsureRectOnScreen(row.rect)), Text(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EnsureRectOnScreenTest,
    testing::Values(EnsureCase{"LeftOfTheFrame", {0, 0, 1920, 1040}, {-50, 20, 400, 300}, {0, 20, 400, 300}},
                    EnsureCase{"PastTheBottomRight", {0, 0, 1920, 1040}, {1800, 1000, 400, 300}, {1520, 740, 400, 300}},
                    EnsureCase{"Inside", {0, 0, 1920, 1040}, {10, 20, 400, 300}, {10, 20, 400, 300}},
                    EnsureCase{"LargerThanTheFrame", {0, 0, 1920, 1040}, {100, 100, 2000, 1100}, {0, 0, 2000, 1100}},
                    EnsureCase{"AboveAMonitorLeftOfThePrimary",
                               {-1920, 40, 1920, 1040},
                               {-2000, 0, 400, 300},
                               {-1920, 40, 400, 300}},
                    EnsureCase{"PastTheRightOfAMonitorLeftOfThePrimary",
                               {-1920, 0, 1920, 1080},
                               {-100, 900, 400, 300},
                               {-400, 780, 400, 300}}),
    [](const auto& info) { return std::string(info.param.label); });

// Starts a Qt application on the configured offscreen platform and reports the screen set.
[[noreturn]] void ReportOffscreenScreens(const std::string& config) {
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  static int argc = 1;
  static char program[] = "tavrel-test";
  static char* argv[] = {program, nullptr};
  QGuiApplication application(argc, argv);
  auto set = Zell::DScreens();
  std::ostringstream report;
  report << "count=" << set->Screens().size();
  for (const auto& screen : set->Screens()) {
    report << " [main=" << screen->main_() << " frame=" << Text(screen->frame_())
           << " usable=" << Text(screen->usableFrame_()) << "]";
  }
  const auto& screens = set->Screens();
  if (screens.size() == 2) {
    report << " moved=" << Text(screens[1]->EnsureRectOnScreen({-2000, -10, 400, 300}))
           << " straddling=" << (set->ScreenForFrame({-300, 0, 400, 300}) == screens[1]);
  }
  report << " same=" << (Zell::DScreens() == set);
  set.reset();
  Zell::DSingletonManager::ReleaseAll();
  report << " afterRelease=" << (Zell::DScreens() == nullptr);
  std::fprintf(stderr, "%s\n", report.str().c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

// Qt's offscreen platform, configured with a primary monitor of 2560 x 1440 pixels at 144 dots per
// inch and a second monitor of 1920 x 1080 left of it. The platform reports no panels, so each
// usable frame equals its frame. Runs in a forked child, which owns the Qt application.
TEST(DScreenSetOffscreenTest, TwoMonitorsTheFirstMainInDeviceIndependentUnits) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TemporaryFolder folder("tavrel-screens");
  ASSERT_FALSE(folder.Path().empty());
  // Screens are added in the order of their names; the first added becomes the primary one.
  const std::string config = folder.Write("screens.json", R"({
    "screens": [
      {"name": "a-main", "x": 0, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 144, "logicalBaseDpi": 96},
      {"name": "b-left", "x": -1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96}
    ]
  })");
  EXPECT_EXIT(ReportOffscreenScreens(config), testing::ExitedWithCode(0),
              // 2560 x 1440 pixels at 144 dpi are 1706.67 x 960 units; Qt rounds the size to whole units.
              "count=2 \\[main=1 frame=\\(0, 0, 1707, 960\\) usable=\\(0, 0, 1707, 960\\)\\] "
              "\\[main=0 frame=\\(-1920, 0, 1920, 1080\\) usable=\\(-1920, 0, 1920, 1080\\)\\] "
              "moved=\\(-1920, 0, 400, 300\\) straddling=1 same=1 afterRelease=1\n");
}

TEST(DScreenSetTest, WithoutAGuiApplicationThereAreNoScreens) {
  EXPECT_TRUE(Zell::DCreate<DScreenSet>()->Screens().empty());
}

}  // namespace

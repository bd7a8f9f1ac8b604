#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

#include "core/util/DTime.h"

namespace {

using Zell::DTime;

// 2026-06-15 09:30 in New York (EDT); the texts are made with this as now.
constexpr long long kNow = 1781530200;
long long FixedNow() { return kNow; }

struct TextsCase {
  const char* name;
  const char* language;  // LANG of the child process
  std::string expected;
};

void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

class DTimeTextsTest : public testing::TestWithParam<TextsCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The user's language and zone are those the process starts with, so each case runs in a child
// process of its own that sets them before anything reads them.
TEST_P(DTimeTextsTest, RelativeTextsFollowTheUsersLanguageAndZone) {
  EXPECT_EXIT(
      {
        unsetenv("LC_ALL");
        unsetenv("LC_TIME");
        setenv("LANG", GetParam().language, 1);
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
        DTime::SetClock(FixedNow);
        const long long yesterdayNoon = kNow - 21 * 3600 - 30 * 60;  // 2026-06-14 12:00
        const std::string texts = DTime::AsStringRelativeToNow(kNow, DTime::kShortStyle) + "|" +
                                  DTime::AsStringRelativeToNow(yesterdayNoon, DTime::kShortStyle) + "|" +
                                  DTime::AsStringRelativeToNow(kNow - 3 * 86400, DTime::kShortStyle) + "|" +
                                  DTime::AsStringRelativeToNow(kNow + 86400, DTime::kShortStyle);
        std::fprintf(stderr, "%s\n", texts.c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::HasSubstr(GetParam().expected + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DTimeTextsTest,
    testing::Values(TextsCase{"German", "de_DE.UTF-8",
                              "Today at 09:30|Yesterday at 12:00|12.06.26, 09:30|Tomorrow at 09:30"},
                    TextsCase{"English", "en_US.UTF-8",
                              "Today at 9:30 AM|Yesterday at 12:00 PM|6/12/26, 9:30 AM|Tomorrow at 9:30 AM"}),
    [](const testing::TestParamInfo<TextsCase>& info) { return std::string(info.param.name); });

}  // namespace

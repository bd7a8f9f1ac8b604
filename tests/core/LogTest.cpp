#include <gtest/gtest.h>

#include <string>

#include "core/util/Log.h"
#include "support/LogCapture.h"

namespace {

TEST(LogTest, AppendsLineFeedAndKeepsTrailingOneAsEmptyLine) {
  tavrel::test::LogCapture capture;
  Zell::Log("value %d", 7);
  Zell::Log("READ ONLY: Attempt to set %s\n", "Name");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0], "value 7\n");
  EXPECT_EQ(capture.Lines()[1], "READ ONLY: Attempt to set Name\n\n");
}

TEST(LogTest, SilentAtLevelZero) {
  tavrel::test::LogCapture capture;
  Zell::SetLogLevel(0);
  Zell::Log("nothing %s", "here");
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_FALSE(Zell::IsLoggingEnabled());
}

TEST(LogTest, DropsTextsLongerThanTheBuffer) {
  tavrel::test::LogCapture capture;
  const std::string fits(4094, 'a');
  const std::string tooLong(4095, 'b');
  Zell::Log("%s", fits.c_str());
  Zell::Log("%s", tooLong.c_str());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].size(), 4095u);
  EXPECT_EQ(capture.Lines()[0].back(), '\n');
}

}  // namespace

/*
 * Checks what logging writes and when, by reading back the captured output. The level is shared by
 * the whole program; tests that set none rely on logging being on while a LogCapture exists. Each
 * captured entry is the text of one call, even if it holds several line feeds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object/DSharable.h"
#include "core/util/Log.h"
#include "support/LogCapture.h"

namespace {

struct LevelCase {
  const char* name;
  int level;
  bool written;
};

class LogLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelTest, OnlyPositiveLevelsWrite) {
  tavrel::test::LogCapture capture;
  Zell::SetLogLevel(GetParam().level);
  EXPECT_EQ(Zell::LogLevel(), GetParam().level);  // stored unchanged, never clamped
  EXPECT_EQ(Zell::IsLoggingEnabled(), GetParam().written);
  Zell::Log("x %d", 3);
  if (GetParam().written)
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"x 3\n"});
  else
    EXPECT_TRUE(capture.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, LogLevelTest,
                         ::testing::Values(LevelCase{"Negative", -1, false}, LevelCase{"Zero", 0, false},
                                           LevelCase{"One", 1, true}, LevelCase{"Seven", 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogTest, AppendsLineFeedAndKeepsTrailingOneAsEmptyLine) {
  tavrel::test::LogCapture capture;
  Zell::Log("value %d", 7);
  Zell::Log("READ ONLY: Attempt to set %s\n", "Name");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0], "value 7\n");
  // The caller's own line feed is kept and another is added, which leaves an empty line in the
  // log. Existing messages that end in a line feed depend on this.
  EXPECT_EQ(capture.Lines()[1], "READ ONLY: Attempt to set Name\n\n");
}

TEST(LogTest, TextOf4094CharactersIsWrittenAndOneMoreIsDropped) {
  tavrel::test::LogCapture capture;
  const std::string fits(4094, 'f');
  const std::string tooLong(4095, 'd');
  // The text that is too long goes first. It is dropped whole rather than shortened, and the
  // second call shows that logging still works afterwards.
  Zell::Log("%s", tooLong.c_str());
  Zell::Log("%s", fits.c_str());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], fits + "\n");
}

TEST(LogTest, PositionalArgumentsMayRepeatAndReorder) {
  tavrel::test::LogCapture capture;
  Zell::Log("%2$s %1$d %2$s", 5, "track");
  // Empty text still writes its line feed.
  Zell::Log("%s", "");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"track 5 track\n", "\n"}));
}

TEST(LogTest, CopyOnWriteTraceIsWrittenAtEveryLevelAndReleasesTheObject) {
  tavrel::test::LogCapture capture;
  // Level 0 silences Log, but this trace must appear regardless.
  Zell::SetLogLevel(0);
  auto object = std::make_shared<Zell::DSharable>();
  // A weak pointer observes the object without keeping it alive. Ownership is moved into the call,
  // so the object has to be gone once the call returns.
  std::weak_ptr<Zell::DSharable> watch = object;
  Zell::LogCopyOnWrite(std::move(object));
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"copy-on-write here\n"});
  EXPECT_TRUE(watch.expired());
}

}  // namespace

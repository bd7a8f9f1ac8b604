/*
 * Checks the loops around system calls: WriteAll continues after interrupted and partial writes
 * until the text is out, and RetryOnInterrupt repeats a call that fails with EINTR. A scripted
 * callable takes the place of the real write and reports failure in the same way, by returning -1
 * and setting errno.
 */
#include "core/util/RetryOnInterrupt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

using Zell::WriteAll;

// A write that follows a script: each step takes up to `take` bytes, or fails with `error`.
struct ScriptedWrite {
  // A negative take makes the step fail with error; otherwise error is not used.
  struct Step {
    ssize_t take;
    int error;
  };
  std::vector<Step> steps;
  std::string written;
  size_t next = 0;

  ssize_t operator()(const char* data, size_t size) {
    // When the script has run out, a call takes whatever it is offered, so scripts need to list
    // only the unusual steps.
    const Step step = next < steps.size() ? steps[next++] : Step{static_cast<ssize_t>(size), 0};
    if (step.take < 0) {
      errno = step.error;
      return -1;
    }
    const size_t taken = std::min(size, static_cast<size_t>(step.take));
    written.append(data, taken);
    return static_cast<ssize_t>(taken);
  }
};

TEST(RetryOnInterruptTest, InterruptedAndShortWritesGoOnUntilEverythingIsWritten) {
  // Two bytes are taken, then one, with interruptions between; the remaining five go out in the
  // call after the script's end.
  ScriptedWrite write{{{-1, EINTR}, {2, 0}, {-1, EINTR}, {-1, EINTR}, {1, 0}}, {}};
  const std::string text = "abcdefgh";
  EXPECT_TRUE(WriteAll(text.data(), text.size(), [&](const char* d, size_t n) { return write(d, n); }));
  EXPECT_EQ(write.written, text);
}

TEST(RetryOnInterruptTest, AnotherErrorOrAWriteOfNothingEndsTheLoopWithItsReason) {
  ScriptedWrite failing{{{3, 0}, {-1, ENOSPC}}, {}};
  const std::string text = "abcdefgh";
  EXPECT_FALSE(WriteAll(text.data(), text.size(), [&](const char* d, size_t n) { return failing(d, n); }));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(failing.written, "abc");

  // A write of nothing sets no errno. WriteAll has to stop with EIO of its own, or it would repeat
  // the call forever.
  ScriptedWrite stuck{{{0, 0}}, {}};
  EXPECT_FALSE(WriteAll(text.data(), text.size(), [&](const char* d, size_t n) { return stuck(d, n); }));
  EXPECT_EQ(errno, EIO);
}

TEST(RetryOnInterruptTest, RetriesOnlyWhileTheCallFailsWithEintr) {
  int calls = 0;
  EXPECT_EQ(Zell::RetryOnInterrupt([&] {
              errno = ++calls < 3 ? EINTR : EBADF;
              return -1;
            }),
            -1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace

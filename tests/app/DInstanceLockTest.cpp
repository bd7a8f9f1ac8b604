/*
 * Tries one lock file from several holders: two objects in the same process, a forked child that
 * gets killed, and a lock whose path is a symbolic link. Acquire answers without waiting, with
 * Acquired, Held or Failed, and the tests tell a busy lock from an unusable path by that value.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/singleinstance/DInstanceLock.h"
#include "HandOverFixture.h"

namespace {

using Result = Zell::DInstanceLock::Result;

class DInstanceLockTest : public tavrel::test::HandOverFixture {};

TEST_F(DInstanceLockTest, OnlyOneHolderUntilReleased) {
  const std::string path = Path("app.lock");
  Zell::DInstanceLock first;
  Zell::DInstanceLock second;
  ASSERT_EQ(first.Acquire(path), Result::Acquired);
  EXPECT_EQ(second.Acquire(path), Result::Held);
  EXPECT_FALSE(second.IsHeld());
  first.Release();
  EXPECT_EQ(second.Acquire(path), Result::Acquired);
  EXPECT_EQ(first.Acquire(path), Result::Held);
}

TEST_F(DInstanceLockTest, LockOfAKilledHolderIsTakenOver) {
  const std::string path = Path("app.lock");
  const char* cpath = path.c_str();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls after fork in a threaded process.
    const int fd = open(cpath, O_RDWR | O_CREAT, 0600);
    const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
    (void)!write(ready[1], &ok, 1);
    for (;;) pause();
  }
  // Without this close, the read below would block for good if the child died before writing,
  // since the parent itself would still hold a write end.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 1);

  Zell::DInstanceLock lock;
  EXPECT_EQ(lock.Acquire(path), Result::Held);
  kill(child, SIGKILL);
  int status = 0;
  // The kernel drops the dead child's lock as its descriptors close; reaping the child makes sure
  // that has happened before the second Acquire.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(lock.Acquire(path), Result::Acquired);
}

TEST_F(DInstanceLockTest, ALinkInPlaceOfTheLockIsRefused) {
  const std::string path = Path("app.lock");
  ASSERT_EQ(symlink(Path("elsewhere").c_str(), path.c_str()), 0);
  tavrel::test::SharedLogCapture log;
  Zell::DInstanceLock lock;
  EXPECT_EQ(lock.Acquire(path), Result::Failed);
  EXPECT_TRUE(log.Contains("failed to open instance lock"));
  EXPECT_FALSE(std::filesystem::exists(Path("elsewhere")));
}

}  // namespace

/*
 * Tests how launches sharing an identifier settle who is first, and how a later one passes its
 * work on. Claim decides the role from a lock file and a listening socket in the runtime folder; a
 * second instance then sends an XML task list with HandOver. Both instances live in this one
 * process, so the first can answer only while the test thread runs its loop. The remaining cases
 * cover a first instance that is silent, ending or gone, and a lock that cannot be used.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "app/singleinstance/DHandOverTasks.h"
#include "app/singleinstance/DInstanceLock.h"
#include "app/singleinstance/DSingleInstance.h"
#include "HandOverFixture.h"

namespace {

using Role = Zell::DSingleInstance::Role;
using HandOverOutcome = Zell::DSingleInstance::HandOverResult;
using PerformedTask = Zell::DHandOverTasks::Task;

class DSingleInstanceTest : public tavrel::test::HandOverFixture {
 protected:
  // The first instance records every task it is handed.
  void StartFirst(Zell::DSingleInstance& first) {
    // A failed ASSERT here leaves this helper only; the calling test carries on.
    ASSERT_EQ(first.Claim(), Role::First);
    first.SetTaskHandler([this](const std::shared_ptr<Zell::DXml>& document) {
      for (auto& task : Zell::DHandOverTasks::Read(*document)) performed_.push_back(task);
    });
  }
  // What a later instance sends for `arguments`.
  static std::shared_ptr<Zell::DXml> TasksFor(const std::vector<std::string>& arguments) {
    // The Activate task is added last, so the first instance opens the files before it is
    // activated. With no arguments the list still holds that one task.
    auto tasks = Zell::DHandOverTasks::CreateTaskList();
    Zell::DHandOverTasks::AddOpenTasks(*tasks, arguments);
    Zell::DHandOverTasks::AddActivateTask(*tasks);
    return tasks;
  }
  // HandOver waits for an answer that the first instance gives from this thread's loop, so it runs
  // on another thread while this one loops. Failed is the starting value, so a call that never
  // finishes cannot pass for a success.
  HandOverOutcome HandOverFromThread(Zell::DSingleInstance& second, const Zell::DXml& tasks) {
    HandOverOutcome result = HandOverOutcome::Failed;
    EXPECT_TRUE(RunWhileLooping([&] { result = second.HandOver(tasks); }));
    return result;
  }

  // Names the files in the folder, here "com.example.tavrel.lock" and "com.example.tavrel.socket".
  const std::string identifier_ = "com.example.tavrel";
  std::vector<PerformedTask> performed_;
};

TEST_F(DSingleInstanceTest, SecondInstanceHandsOverExistingPathsThenActivate) {
  Zell::DSingleInstance first(identifier_, folder_.string());
  StartFirst(first);
  EXPECT_TRUE(first.IsListening());
  const std::string a = Path("a.mov");
  const std::string c = Path("c.mov");
  // The files must exist, because a path without one, such as missing.mov below, does not reach
  // the first instance.
  std::ofstream(a) << "x";
  std::ofstream(c) << "x";

  Zell::DSingleInstance second(identifier_, folder_.string());
  ASSERT_EQ(second.Claim(), Role::Second);
  EXPECT_FALSE(second.HoldsLock());
  EXPECT_FALSE(second.IsListening());
  EXPECT_EQ(HandOverFromThread(second, *TasksFor({a, Path("missing.mov"), c})), HandOverOutcome::Sent);
  EXPECT_EQ(performed_, (std::vector<PerformedTask>{{"Open", a}, {"Open", c}, {"Activate", ""}}));

  performed_.clear();
  EXPECT_EQ(HandOverFromThread(second, *TasksFor({})), HandOverOutcome::Sent);
  EXPECT_EQ(performed_, (std::vector<PerformedTask>{{"Activate", ""}}));
}

TEST_F(DSingleInstanceTest, EmptyTaskListIsNotSent) {
  Zell::DSingleInstance first(identifier_, folder_.string());
  StartFirst(first);
  Zell::DSingleInstance second(identifier_, folder_.string());
  ASSERT_EQ(second.Claim(), Role::Second);
  tavrel::test::SharedLogCapture log;
  // Called directly, without looping: an empty list is settled without any answer from the first
  // instance.
  EXPECT_EQ(second.HandOver(*Zell::DHandOverTasks::CreateTaskList()), HandOverOutcome::Nothing);
  EXPECT_TRUE(log.Contains("exiting secondary app instance with no actions for the primary."));
  EXPECT_TRUE(performed_.empty());
}

TEST_F(DSingleInstanceTest, FailedHandOverIsReportedEvenWithLoggingOff) {
  Zell::DSingleInstance first(identifier_, folder_.string());
  ASSERT_EQ(first.Claim(), Role::First);
  // A first instance that holds the lock but does not answer (it never gets to its loop).
  Zell::DSingleInstance second(identifier_, folder_.string());
  ASSERT_EQ(second.Claim(), Role::Second);
  // The level is shared by the process, so it is saved and put back before the checks, which may
  // fail.
  const int level = Zell::LogLevel();
  Zell::SetLogLevel(0);
  testing::internal::CaptureStderr();
  // Called on the test thread, which keeps the first instance from reaching its loop during the
  // wait.
  const HandOverOutcome result = second.HandOver(*TasksFor({}), 200);
  const std::string errors = testing::internal::GetCapturedStderr();
  Zell::SetLogLevel(level);
  EXPECT_EQ(result, HandOverOutcome::Failed);
  EXPECT_NE(errors.find("failed to communicate with primary instance of app"), std::string::npos) << errors;
}

TEST_F(DSingleInstanceTest, FirstInstanceEndingWhileTheSecondWaitsLetsTheSecondTakeOver) {
  // A first instance that has stopped listening and is about to drop its lock.
  Zell::DInstanceLock ending;
  // Taking the bare lock gives a holder without a listener, so the second instance is refused the
  // lock and also finds nobody to talk to.
  ASSERT_EQ(ending.Acquire(Path(identifier_ + ".lock")), Zell::DInstanceLock::Result::Acquired);
  Zell::DSingleInstance second(identifier_, folder_.string());
  ASSERT_EQ(second.Claim(), Role::Second);
  int attempts = 0;
  // The callback runs once per attempt, and returning true lets the attempts go on. The lock is
  // dropped during attempt 2, and that same attempt takes over, so no third call is seen.
  const HandOverOutcome result = second.HandOver(*TasksFor({}), 5000, [&](int attempt) {
    attempts = attempt;
    if (attempt == 2) ending.Release();
    return true;
  });
  EXPECT_EQ(result, HandOverOutcome::TookOver);
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(second.HoldsLock());
  EXPECT_TRUE(second.IsListening());
}

TEST_F(DSingleInstanceTest, ReleasedFirstInstanceLetsTheNextLaunchBecomeFirst) {
  // Held by pointer so that the test can destroy it; destruction alone must remove the socket file
  // and free the lock.
  auto first = std::make_unique<Zell::DSingleInstance>(identifier_, folder_.string());
  ASSERT_EQ(first->Claim(), Role::First);
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(Path(identifier_ + ".socket")));
  Zell::DSingleInstance next(identifier_, folder_.string());
  EXPECT_EQ(next.Claim(), Role::First);
  EXPECT_TRUE(next.IsListening());
}

TEST_F(DSingleInstanceTest, LockThatCannotBeTriedDefersToAListeningInstance) {
  Zell::DSingleInstance first(identifier_, folder_.string());
  StartFirst(first);
  // The lock file turns unusable (here: replaced by a folder); the listener still answers.
  ASSERT_TRUE(std::filesystem::remove(first.LockPath()));
  // A folder under the lock's name cannot be opened as a lock file, so Claim has to go by whether
  // somebody is listening.
  ASSERT_TRUE(std::filesystem::create_directory(first.LockPath()));
  tavrel::test::SharedLogCapture log;
  Zell::DSingleInstance second(identifier_, folder_.string());
  EXPECT_EQ(second.Claim(), Role::Second);

  // With the listener gone as well, nothing speaks for another instance, so the next claim becomes
  // first without holding a lock.
  first.Release();
  Zell::DSingleInstance alone(identifier_, folder_.string());
  EXPECT_EQ(alone.Claim(), Role::First);
  EXPECT_TRUE(log.Contains("running without the single-instance lock")) << log.Text();
}

TEST_F(DSingleInstanceTest, DifferentIdentifiersRunSideBySide) {
  Zell::DSingleInstance first(identifier_, folder_.string());
  ASSERT_EQ(first.Claim(), Role::First);
  // Same folder, but the identifier is part of the file names, so the locks do not collide.
  Zell::DSingleInstance other("com.example.other", folder_.string());
  EXPECT_EQ(other.Claim(), Role::First);
}

TEST_F(DSingleInstanceTest, ResolvesTheRuntimeFolderFromTheEnvironment) {
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because setenv may invalidate the pointer; afterwards the pointer only
  // tells whether the variable was set.
  const std::string saved = previous ? previous : "";
  setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  Zell::DSingleInstance first(identifier_);
  const Role role = first.Claim();
  // Restored after Claim but before the checks, so a failing check cannot leave the changed
  // variable to later tests.
  if (previous)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(role, Role::First);
  EXPECT_EQ(first.SocketPath(), Path(identifier_ + ".socket"));
  EXPECT_EQ(first.LockPath(), Path(identifier_ + ".lock"));
}

}  // namespace

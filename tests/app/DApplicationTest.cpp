/*
 * Drives the application through start-up, its event loop and its end, and checks the order of the
 * steps, the threads that posted work runs on, and what is left afterwards. A test fills in
 * Scenario() before RunProduct, which runs the application in a death-test child and calls the
 * given function once the loop is over. That function's text, printed after "rc=", is matched as a
 * regular expression. Results are kept in the call log or in static variables, since a first task
 * has usually returned long before the report is built. A scenario must bring about its own
 * shutdown, or the child does not end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestProduct.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/resources/DAppResources.h"
#include "app/singleinstance/DHandOverProtocol.h"
#include "app/thread/IsMainThread.h"
#include "core/object/DCreate.h"
#include "core/util/DSingletonManager.h"
#include "core/util/Log.h"
#include "support/TemporaryFolder.h"

namespace {

using tavrel::test::JoinedCallLog;
using tavrel::test::Record;
using tavrel::test::RunProduct;
using tavrel::test::Scenario;

// Every scenario starts the application in a fresh child process of the test program.
class DApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The program name alone, which stands for an empty command line because the first argument is the
// program.
const std::vector<std::string> kNoProgramArguments{"tavrel-test"};

TEST_F(DApplicationTest, StartUpCallsTheProductInOrderThenRunsTheFirstTask) {
  EXPECT_EXIT(RunProduct(kNoProgramArguments,
                         [] {
                           return "log=" + JoinedCallLog() +
                                  " same=" + std::to_string(tavrel::test::HookSawSameApplication()) +
                                  " hooks=" + std::to_string(tavrel::test::HookCalls());
                         }),
              ::testing::ExitedWithCode(0),
              "rc=0 log=CreateAppController,preferences created,ApplicationInitialized,ApplicationLaunched,"
              "first task same=1 hooks=1\n");
}

// "At once" counts from the request: the start-up before it is no part of it, and a busy machine
// spends a good part of the second there.
TEST_F(DApplicationTest, ShutdownDuringInitMakesRunReturnAtOnceWithoutLaunching) {
  // Set before EXPECT_EXIT, yet it holds in the child, which repeats the test body up to that
  // statement.
  Scenario().shutdownInInit = true;
  EXPECT_EXIT(
      {
        std::chrono::steady_clock::time_point started;
        Scenario().initialized = [&](Zell::DAppController&) { started = std::chrono::steady_clock::now(); };
        RunProduct(kNoProgramArguments, [&] {
          // The start time is taken in the callback during initialization and read here after Run
          // has returned. A steady clock is used so that an adjustment of the system time cannot
          // change the difference.
          const auto elapsed = std::chrono::steady_clock::now() - started;
          return "log=" + JoinedCallLog() + " withinOneSecond=" + std::to_string(elapsed < std::chrono::seconds(1));
        });
      },
      ::testing::ExitedWithCode(0),
      "rc=0 log=CreateAppController,preferences created,ApplicationInitialized withinOneSecond=1\n");
}

TEST_F(DApplicationTest, MissingControllerEndsStartUpBeforeThePreferences) {
  Scenario().noController = true;
  // The missing "preferences created" shows where start-up stops. The return code is still 0, so a
  // missing controller is not reported as a failure.
  EXPECT_EXIT(RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); }), ::testing::ExitedWithCode(0),
              "rc=0 log=CreateAppController\n");
}

TEST_F(DApplicationTest, InitOnAnotherThreadThanTheFirstAskerRequestsShutdownAndGoesOn) {
  // The thread is joined first, so it has surely asked before the application starts elsewhere.
  // Initialization then runs to its end, but neither the launch nor the first task follows,
  // because a shutdown has been requested by then.
  EXPECT_EXIT(
      {
        std::thread([] { Zell::IsMainThread(); }).join();  // that thread becomes the main thread
        RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); });
      },
      ::testing::ExitedWithCode(0), "rc=0 log=CreateAppController,preferences created,ApplicationInitialized\n");
}

TEST_F(DApplicationTest, LogLevelComesFromThePreferencesAndEarlierLinesAreNotWritten) {
  Scenario().logLevel = 1;
  // Static, so that the sink, the first task and the report, none of which captures anything, can
  // share it.
  static std::string lines;
  Scenario().firstTask = [] {
    Zell::Log("logged after start-up %d", 7);
    Zell::DApp()->Shutdown();
  };
  // The sink is installed before the application starts, so it would also receive the early lines.
  // Their absence shows that level 0 holds them back, not that nobody was listening.
  EXPECT_EXIT(
      {
        Zell::SetLogSink([](std::string_view line) { lines += line; });
        RunProduct(kNoProgramArguments, [] { return "level=" + std::to_string(Zell::LogLevel()) + " lines=" + lines; });
      },
      // The lines of the hook and of CreatePreferences were given at level 0 and are not among them.
      ::testing::ExitedWithCode(0), "rc=0 level=1 lines=logged in ApplicationInitialized\nlogged after start-up 7\n\n");
}

TEST_F(DApplicationTest, PerformOnMainThreadRunsAtOnceOnTheUiThreadAndInOrderFromWorkers) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 1000;
  // Has no lock: the counters are changed by the posted functions, which are expected on the main
  // thread, and are read after the loop. The workers themselves touch none of them.
  struct Dispatch {
    std::array<int, kThreads> next{};  // the next number expected from each thread
    int received = 0;
    int outOfOrder = 0;
    int offMainThread = 0;
    bool ranBeforeReturn = false;
    std::vector<std::thread> workers;
  };
  static Dispatch dispatch;
  Scenario().firstTask = [] {
    auto application = Zell::DApp();
    bool ran = false;
    // Capturing a local by reference works here because on the main thread the function runs
    // before the call returns. The workers below capture by value, since their functions run
    // later.
    application->PerformOnMainThread([&] { ran = true; });
    dispatch.ranBeforeReturn = ran;
    for (int t = 0; t < kThreads; ++t) {
      dispatch.workers.emplace_back([t] {
        for (int n = 0; n < kPerThread; ++n) {
          Zell::DApp()->PerformOnMainThread([t, n] {
            if (!Zell::IsMainThread()) ++dispatch.offMainThread;
            // Order is promised per worker, not between workers, so each has its own expected
            // number.
            if (dispatch.next[t] != n) ++dispatch.outOfOrder;
            // Continues from the number just seen, so one gap counts once: after 0, 2, 3 the 2 is
            // out of order and the 3 is again as expected.
            dispatch.next[t] = n + 1;
            // The last of the 4 x 1000 functions ends the loop, so the report is reached only when
            // none was lost.
            if (++dispatch.received == kThreads * kPerThread) Zell::DApp()->Shutdown();
          });
        }
      });
    }
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments,
                         [] {
                           // Joined before the report reads the results, and because a std::thread
                           // that is still joinable terminates the process when it is destroyed.
                           for (auto& worker : dispatch.workers) worker.join();
                           std::ostringstream report;
                           report << "atOnce=" << dispatch.ranBeforeReturn << " received=" << dispatch.received
                                  << " outOfOrder=" << dispatch.outOfOrder
                                  << " offMainThread=" << dispatch.offMainThread;
                           return report.str();
                         }),
              ::testing::ExitedWithCode(0), "rc=0 atOnce=1 received=4000 outOfOrder=0 offMainThread=0\n");
}

TEST_F(DApplicationTest, AfterTheLoopPostedWorkNeverRunsAndSingletonsAreReleased) {
  static bool lateRan = false;
  // A weak pointer to a value that the queued function owns. Once the first task has returned,
  // that function holds the last strong reference, so expiry proves it was destroyed and not
  // merely left unrun.
  static std::weak_ptr<int> lateToken;
  Scenario().firstTask = [] {
    // The shutdown is requested first, so that the function posted next stands behind it in the
    // queue.
    Zell::DApp()->Shutdown();
    auto token = std::make_shared<int>(1);
    lateToken = token;
    // Queued behind the quit: the loop ends before its turn.
    Zell::DApp()->AsyncInvokeFunction([token] { lateRan = true; });
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments,
                         [] {
                           // Read before the late posts, so it speaks for the function queued
                           // during the loop.
                           const bool freed = lateToken.expired();
                           // And from a worker thread once the loop is over.
                           std::thread([] { Zell::DApp()->PerformOnMainThread([] { lateRan = true; }); }).join();
                           // The thread is joined before this, so both late posts have been made
                           // when lateRan is read below.
                           Zell::DApp()->AsyncInvokeFunction([] { lateRan = true; });
                           // The count is taken after the late DApp() calls, so 0 also shows that
                           // they brought no singleton back.
                           return "late=" + std::to_string(lateRan) + " freed=" + std::to_string(freed) +
                                  " singletons=" + std::to_string(Zell::DSingletonManager::Count());
                         }),
              ::testing::ExitedWithCode(0), "rc=0 late=0 freed=1 singletons=0\n");
}

TEST_F(DApplicationTest, LastWindowCloseEndsTheLoopOnlyInItsModeAndCountsHiddenWindows) {
  Scenario().firstTask = [] {
    auto application = Zell::DApp();
    // Explicit shutdown: closing the only window leaves the loop running.
    application->WindowOpened();
    application->WindowClosed();
    Record(application->IsShutdownRequested() ? "ended" : "running");
    // The switch happens with no window open. The next record is still "running", so changing the
    // mode does not itself request a shutdown; it takes a window closing.
    application->SetShutdownMode(Zell::DApplication::ShutdownMode::kLastWindowClose);
    application->WindowOpened();
    application->WindowOpened();  // e.g. a hidden window
    // Two are open and one closes, so one is left and the loop goes on. The next close brings the
    // count to zero and ends it, which is why no Shutdown call is needed here.
    application->WindowClosed();
    Record(application->IsShutdownRequested() ? "ended" : "running");
    application->WindowClosed();
    Record(application->IsShutdownRequested() ? "ended" : "running");
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); }), ::testing::ExitedWithCode(0),
              "rc=0 log=.*first task,running,running,ended\n");
}

TEST_F(DApplicationTest, CommandLineArgumentsLeaveOutTheProgram) {
  Scenario().firstTask = [] {
    // The brackets show where an argument begins and ends, so "/tmp/a b.mov" is seen to arrive as
    // one argument despite its space.
    for (const auto& argument : Zell::DApp()->CommandLineArgs()) Record("[" + argument + "]");
    Zell::DApp()->Shutdown();
  };
  EXPECT_EXIT(RunProduct({"tavrel-test", "/tmp/a b.mov", "Grüße.mkv"}, [] { return "log=" + JoinedCallLog(); }),
              ::testing::ExitedWithCode(0), "log=.*first task,\\[/tmp/a b.mov\\],\\[Grüße.mkv\\]\n");
  // The line end directly after "first task" means that nothing was recorded: with the program
  // name alone the list is empty.
  EXPECT_EXIT(RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); }), ::testing::ExitedWithCode(0),
              "log=[^[]*first task\n");
}

// Files named like Qt's options are files, and a name that is not UTF-8 keeps its bytes.
TEST_F(DApplicationTest, CommandLineArgumentsAreTheProcessesOwnBytes) {
  Scenario().firstTask = [] {
    for (const auto& argument : Zell::DApp()->CommandLineArgs()) {
      std::string shown;
      // Reading the bytes as unsigned matters: where char is signed, 0xe9 would be negative, pass
      // the test for less than 0x80 and be printed raw.
      for (unsigned char c : argument) {
        char escaped[8];
        // Bytes from 0x80 up are written as hexadecimal, so 0xe9 becomes "<e9>" and the log stays
        // plain ASCII. That takes four characters and the terminator, within the eight of the
        // buffer.
        std::snprintf(escaped, sizeof escaped, c < 0x80 ? "%c" : "<%02x>", c);
        shown += escaped;
      }
      Record("[" + shown + "]");
    }
    // Qt turns the layout from right to left when it is given -reverse, so this tells whether the
    // argument reached Qt as an option.
    Record(QGuiApplication::layoutDirection() == Qt::LeftToRight ? "left to right" : "reversed");
    Zell::DApp()->Shutdown();
  };
  // Qt's -session and -style take the following argument as their value. Here b.mov and c.mov must
  // still arrive as arguments of their own.
  EXPECT_EXIT(RunProduct({"tavrel-test", "-reverse", "-session", "b.mov", "caf\xe9.mov", "-style", "c.mov"},
                         [] { return "log=" + JoinedCallLog(); }),
              ::testing::ExitedWithCode(0),
              "log=.*first task,\\[-reverse\\],\\[-session\\],\\[b.mov\\],\\[caf<e9>.mov\\],\\[-style\\],"
              "\\[c.mov\\],left to right\n");
}

TEST_F(DApplicationTest, ResourceFoldersBesideTheProgramXmlFirst) {
  Scenario().firstTask = [] {
    // Qt knows this folder only once its application object exists, so it is asked for inside the
    // first task.
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    const auto& directories = Zell::DAppRes()->Directories();
    // Comparing the whole list fixes the order and the number of folders, not just that both are
    // present.
    Record(directories == std::vector<std::string>{folder + "/xml", folder + "/images"} ? "folders ok"
                                                                                        : "folders wrong");
    Zell::DApp()->Shutdown();
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); }), ::testing::ExitedWithCode(0),
              "first task,folders ok\n");
}

TEST_F(DApplicationTest, TasksRunOneAtATimeInQueueOrderAfterTheLaunch) {
  Scenario().firstTask = [] {
    auto controller = Zell::DApp()->Controller();
    controller->PostTask([] { Record("A"); });
    controller->PostTask([controller] {
      Record("B");
      // Posted while B runs, so it goes to the end of the queue. The shutdown sits in this last
      // task so that no other is cut off.
      controller->PostTask([] {
        Record("D");
        Zell::DApp()->Shutdown();
      });
    });
    // Goes ahead of A and B although it is posted last, which gives C, A, B.
    controller->PostTaskFirst([] { Record("C"); });
    // Counts the three waiting tasks but not the one running. "queued 3" precedes them in the log,
    // so posting never runs a task on the spot.
    Record("queued " + std::to_string(controller->TaskCount()));
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); }), ::testing::ExitedWithCode(0),
              "ApplicationLaunched,first task,queued 3,C,A,B,D\n");
}

// A fresh private runtime folder for the child process, so that its instance lock and socket meet
// no other test's.
std::string UsePrivateRuntimeFolder() {
  // Removed when the child process exits.
  static const tavrel::test::TemporaryFolder folder("tavrel-app");
  // The variable has to be set before RunProduct. The callers do so inside the EXPECT_EXIT
  // statement, so the change stays in the child.
  if (!folder.Path().empty()) setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
  return folder.Path();
}

// lstat looks at the entry itself, so a symbolic link counts even if its target is gone. Failure
// for any reason reads as absent.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The names come from the protocol class that the application uses too, with the test product's
// identifier, so the check follows a change in the naming scheme.
std::string InstanceFiles(const std::string& folder) {
  const std::string lock = folder + "/" + Zell::DHandOverProtocol::LockFileName("org.tavrel.tests");
  const std::string socket = folder + "/" + Zell::DHandOverProtocol::SocketFileName("org.tavrel.tests");
  return std::string("lock=") + (Exists(lock) ? "1" : "0") + " socket=" + (Exists(socket) ? "1" : "0");
}

TEST_F(DApplicationTest, SingleInstanceStartUpTakesTheLockAndListensUntilTheLoopEnds) {
  // Static, because the first task captures nothing; it gets its value in the child before the
  // application starts.
  static std::string folder;
  Scenario().singleInstance = true;
  Scenario().firstTask = [] {
    // Recorded while the loop runs, for comparison with the same check in the report. The socket
    // is gone by then, while the lock file stays behind.
    Record("during " + InstanceFiles(folder));
    Zell::DApp()->Shutdown();
  };
  EXPECT_EXIT(
      {
        folder = UsePrivateRuntimeFolder();
        RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog() + " after " + InstanceFiles(folder); });
      },
      ::testing::ExitedWithCode(0),
      // The command line is processed before the preferences exist; the socket goes with the loop.
      "rc=0 log=CreateAppController,ProcessCommandLine,preferences created,ApplicationInitialized,"
      "ApplicationLaunched,first task,during lock=1 socket=1 after lock=1 socket=0\n");
}

TEST_F(DApplicationTest, WithoutSingleInstanceNoLockNoListenerAndNoCommandLineProcessing) {
  static std::string folder;
  Scenario().firstTask = [] {
    // Checked while the loop runs, when a listener would be present. Afterwards a missing socket
    // would prove nothing, since it goes with the loop anyway.
    Record("during " + InstanceFiles(folder));
    Zell::DApp()->Shutdown();
  };
  EXPECT_EXIT(
      {
        folder = UsePrivateRuntimeFolder();
        RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); });
      },
      ::testing::ExitedWithCode(0),
      "rc=0 log=CreateAppController,preferences created,ApplicationInitialized,ApplicationLaunched,first task,"
      "during lock=0 socket=0\n");
}

TEST_F(DApplicationTest, SingleInstanceWithoutControllerIsAbandonedBeforeTheLock) {
  static std::string folder;
  Scenario().singleInstance = true;
  // Together with single-instance mode this shows the order: the controller is asked for first,
  // and without one neither the command line is processed nor a file created.
  Scenario().noController = true;
  EXPECT_EXIT(
      {
        folder = UsePrivateRuntimeFolder();
        RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog() + " " + InstanceFiles(folder); });
      },
      ::testing::ExitedWithCode(0), "rc=0 log=CreateAppController lock=0 socket=0\n");
}

TEST_F(DApplicationTest, DisplayChangesFireScreenParametersChangedOncePerChange) {
  static int fired = 0;
  Scenario().firstTask = [] {
    auto application = Zell::DApp();
    auto observer = Zell::DCreate<Zell::DObject>();
    application->screenParametersChanged_.AddObserver(observer, [] { ++fired; });
    QScreen* screen = QGuiApplication::primaryScreen();
    auto* gui = static_cast<QGuiApplication*>(QCoreApplication::instance());
    // Records the running total, so each step is judged by its increase: 1, then 2, 2 and 2 more,
    // ending at 7.
    auto step = [](const std::string& name) { Record(name + "=" + std::to_string(fired)); };
    // The platform's signals, as its display code raises them.
    emit screen->geometryChanged(screen->geometry());
    step("geometry");
    // The signals carry the values the screen already has. Each still counts, so it is the signal
    // that fires the notification, not a comparison with earlier values.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    emit screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch());
    step("settings");
    emit gui->screenAdded(screen);  // reported once more: still watched only once
    // Adding fired once, and this must fire once more to make 5. A screen watched twice after the
    // repeated report would give 6.
    emit screen->geometryChanged(screen->geometry());
    step("added");
    emit gui->primaryScreenChanged(screen);
    // Only the signal is raised; the screen object itself stays. It counts like the change of
    // primary screen before it.
    emit gui->screenRemoved(screen);
    step("removed");
    application->screenParametersChanged_.RemoveObserver(observer);
    Zell::DApp()->Shutdown();
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments, [] { return "log=" + JoinedCallLog(); }), ::testing::ExitedWithCode(0),
              "first task,geometry=1,settings=3,added=5,removed=7\n");
}

// --- posting from worker threads ---

// A worker's post before any application exists: it makes none, its function never runs (not even
// once the loop has started), and the thread that later starts up is still the main one.
[[noreturn]] void PostFromAWorkerThenStart() {
  static std::atomic<bool> earlyRan{false};
  // Starts as true, so that "made=0" in the report can only come from the check having been
  // carried out.
  static bool madeByTheWorker = true;
  static bool startedOnTheMainThread = false;
  // Uses the free function and not DApp(), since the point is a post made while there is no
  // application. The join makes sure it is over before the start.
  std::thread([] { Zell::DPerformOnMainThread([] { earlyRan = true; }); }).join();
  // Asked through DAppIfCreated, so that the question does not itself create what it asks about.
  madeByTheWorker = Zell::DAppIfCreated() != nullptr;
  Scenario().firstTask = [] {
    // Would be false if the worker's early post had claimed the role of main thread, which goes to
    // the first thread that asks.
    startedOnTheMainThread = Zell::IsMainThread();
    // Behind the early post, had it been queued.
    Zell::DApp()->AsyncInvokeFunction([] { Zell::DApp()->Shutdown(); });
  };
  RunProduct(kNoProgramArguments, [] {
    return "made=" + std::to_string(madeByTheWorker) + " early=" + std::to_string(earlyRan.load()) +
           " main=" + std::to_string(startedOnTheMainThread);
  });
}

TEST_F(DApplicationTest, AWorkersPostBeforeTheApplicationMakesNoneAndIsDropped) {
  EXPECT_EXIT(PostFromAWorkerThenStart(), ::testing::ExitedWithCode(0), "rc=0 made=0 early=0 main=1\n");
}

// With the application running, a worker's post runs on the main thread; once it has ended, a post
// is dropped.
TEST_F(DApplicationTest, AWorkersPostRunsOnTheMainThreadWhileTheApplicationRuns) {
  // Atomic, because a function run on the wrong thread would change them from there, and that is
  // the very case being looked for.
  static std::atomic<int> onMain{0}, offMain{0}, late{0};
  static std::thread worker;
  Scenario().firstTask = [] {
    // Kept in a static variable so that the thread outlives the first task and can be joined in
    // the report.
    worker = std::thread([] {
      Zell::DPerformOnMainThread([] {
        // The condition picks one of the two counters and the increment applies to it, so a run on
        // the wrong thread is counted and not lost.
        ++(Zell::IsMainThread() ? onMain : offMain);
        Zell::DApp()->Shutdown();
      });
    });
  };
  EXPECT_EXIT(RunProduct(kNoProgramArguments,
                         [] {
                           worker.join();
                           // Starts after the loop has ended and is joined before the counters are
                           // read, so late=0 means the post was dropped, not delayed.
                           std::thread([] { Zell::DPerformOnMainThread([] { ++late; }); }).join();
                           return "on=" + std::to_string(onMain.load()) + " off=" + std::to_string(offMain.load()) +
                                  " late=" + std::to_string(late.load());
                         }),
              ::testing::ExitedWithCode(0), "rc=0 on=1 off=0 late=0\n");
}

}  // namespace

/*
 * Checks the order in which the controller's queued tasks run, how task documents and command
 * lines turn into tasks, and the helpers for versions, files and the debug menu. The queue tests
 * fill in the hooks of Scenario, run a whole application in a child process and match the call log
 * it writes to stderr. The remaining tests create a controller directly and need no running loop.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"

namespace {

using tavrel::test::JoinedCallLog;
using tavrel::test::Record;
using tavrel::test::RunProduct;
using tavrel::test::Scenario;
using Zell::DAppController;

const std::vector<std::string> kNoArguments{"tavrel-test"};

// Start-up scenarios run the application in a child process each (a process starts it once).
class DAppControllerTaskTest : public ::testing::Test {
 protected:
  // In this style the child starts the test program anew and runs the test again up to
  // EXPECT_EXIT, so the hooks set before that statement are set in the child as well.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  static void RunAndReport() {
    // The log is read inside a callback, because it is complete only after the application has
    // run; read as a plain argument it would be taken before the start.
    RunProduct(kNoArguments, [] { return "log=" + JoinedCallLog(); });
  }
};

// Each task records its name; "M" is ordinary posted work, not a task.
std::function<void()> RecordTask(const std::string& name) {
  // The name is captured by value, since the task runs long after the caller's string is gone.
  return [name] { Record(name); };
}

TEST_F(DAppControllerTaskTest, TasksQueuedBeforeTheLoopRunInOrderOnePerTurn) {
  Scenario().initialized = [](DAppController& controller) {
    controller.PostTask([] {
      Record("A");
      // Work posted while A runs comes before C: B and C do not run in A's turn or in one turn.
      Zell::DApp()->AsyncInvokeFunction(RecordTask("M"));
    });
    controller.PostTask(RecordTask("B"));
    controller.PostTask(RecordTask("C"));
  };
  // If B and C shared one turn, M would come after C. The first task comes last because it joins
  // the queue behind those posted during initialization.
  EXPECT_EXIT(RunAndReport(), ::testing::ExitedWithCode(0),
              "rc=0 log=CreateAppController,preferences created,ApplicationInitialized,ApplicationLaunched,"
              "A,B,M,C,first task\n");
}

TEST_F(DAppControllerTaskTest, PostTaskFirstGoesBeforeEveryWaitingTask) {
  Scenario().initialized = [](DAppController& controller) {
    controller.PostTask([&controller] {
      Record("A");
      // Posted from inside a running task, it still goes to the very front: the queue is then F2,
      // B, C, first task.
      controller.PostTaskFirst(RecordTask("F2"));  // B, C and the first task wait
    });
    controller.PostTask(RecordTask("B"));
    controller.PostTask(RecordTask("C"));
    // Posted last but run first: the queue becomes F1, A, B, C.
    controller.PostTaskFirst(RecordTask("F1"));
  };
  // The pattern needs to match only part of the output, so the start-up entries are left out.
  EXPECT_EXIT(RunAndReport(), ::testing::ExitedWithCode(0), "log=.*ApplicationLaunched,F1,A,F2,B,C,first task\n");
}

TEST_F(DAppControllerTaskTest, ATaskPostedByATaskRunsAfterThoseAlreadyQueued) {
  Scenario().initialized = [](DAppController& controller) {
    controller.PostTask([&controller] {
      Record("A");
      // When A runs, B and the first task are already waiting, so A2 goes behind both.
      controller.PostTask(RecordTask("A2"));
    });
    controller.PostTask(RecordTask("B"));
  };
  EXPECT_EXIT(RunAndReport(), ::testing::ExitedWithCode(0), "log=.*ApplicationLaunched,A,B,first task,A2\n");
}

TEST_F(DAppControllerTaskTest, TaskDocumentsPerformEveryTasksElementInOrderAndSkipUnknownTags) {
  // The hook's result says whether it handled the element; for false the controller applies its
  // own handling, and an unknown tag such as Bogus then leaves no trace.
  Scenario().performTask = [](DAppController& controller, const Zell::DXml& task) {
    if (task.Tag() != "Open") return false;
    controller.PostTask(RecordTask("open " + task.Value()));
    return true;
  };
  Scenario().firstTask = [] {
    // Both Tasks blocks are walked in document order. The Open under Other is not a task, and the
    // bare text between the elements is passed over.
    auto document = Zell::DXml::Create(
        "<Tasks><Open>/a</Open><Bogus/>text<Open>/b</Open></Tasks>"
        "<Other><Open>/not-a-task</Open></Other>"
        "<Tasks><Open>/c</Open></Tasks>");
    Zell::DApp()->Controller()->PerformTasks(document);
    // Queued behind the Open tasks, so the shutdown cannot overtake them.
    Zell::DApp()->Controller()->PostTask([] { Zell::DApp()->Shutdown(); });
  };
  EXPECT_EXIT(RunAndReport(), ::testing::ExitedWithCode(0), "log=.*first task,open /a,open /b,open /c\n");
}

TEST_F(DAppControllerTaskTest, ActivateIsQueuedBehindTheTasksBeforeIt) {
  Scenario().performTask = [](DAppController& controller, const Zell::DXml& task) {
    if (task.Tag() == "Open") controller.PostTask(RecordTask("open " + task.Value()));
    // The elements are handled while PerformTasks walks the document, but the tasks they post have
    // not run yet, so both Open tasks are still counted here.
    if (task.Tag() == "Activate") Record("queue length before Activate " + std::to_string(controller.TaskCount()));
    // False for Activate leaves it to the controller, which queues a task of its own; that makes
    // the count of 3 recorded below.
    return task.Tag() == "Open";
  };
  Scenario().firstTask = [] {
    auto document = Zell::DXml::Create("<Tasks><Open>/a</Open><Open>/b</Open><Activate/></Tasks>");
    auto controller = Zell::DApp()->Controller();
    controller->PerformTasks(document);
    Record("queued " + std::to_string(controller->TaskCount()));
    controller->PostTask([] { Zell::DApp()->Shutdown(); });
  };
  EXPECT_EXIT(RunAndReport(), ::testing::ExitedWithCode(0),
              "log=.*first task,queue length before Activate 2,queued 3,open /a,open /b\n");
}

TEST(DAppControllerTest, InterpretCommandLineAppendsActivateAndSucceeds) {
  auto controller = Zell::DCreate<DAppController>();
  auto document = Zell::DXml::Create("<Tasks><Open>/x</Open></Tasks>");
  auto tasks = document->ChildByTag("Tasks");
  // The tasks element is changed in place. The argument "/ignored" adds nothing to it.
  EXPECT_TRUE(controller->InterpretCommandLine({"/ignored"}, tasks));
  // Index 0 is the Open that was there before; Activate follows at 1, and nothing at 2 shows that
  // only one element was added.
  ASSERT_TRUE(tasks->ChildByTag("", 1));
  EXPECT_EQ(tasks->ChildByTag("", 1)->Tag(), "Activate");
  EXPECT_FALSE(tasks->ChildByTag("", 2));
  EXPECT_TRUE(controller->ProcessCommandLine({"/a"}));
}

TEST(DAppControllerTest, BaseOpenFileRefusesAndSaysSo) {
  tavrel::test::LogCapture log;
  auto controller = Zell::DCreate<DAppController>();
  // The base class opens no files and creates no documents; it answers false and null instead of
  // throwing.
  EXPECT_FALSE(controller->OpenFile("/tmp/movie.mov"));
  EXPECT_TRUE(log.Contains("ignoring request to open file: /tmp/movie.mov"));
  EXPECT_EQ(controller->CreateDocument("anything"), nullptr);
}

TEST(DAppControllerTest, VersionKeepsTheHumanReadableVersion) {
  auto controller = Zell::DCreate<DAppController>();
  // The readable text has to follow the version both when the member is assigned and when it is
  // set by key path.
  controller->version_ = std::string("2.0.1");
  EXPECT_EQ(controller->humanReadableVersion_(), "Version 2.0.1");
  controller->SetStringForKeyPath("Version", "3");
  EXPECT_EQ(controller->AsStringForKeyPath("HumanReadableVersion"), "Version 3");
}

TEST(DAppControllerTest, InternalMenuListsTheFiveDebugItemsInOrder) {
  auto controller = Zell::DCreate<DAppController>();
  // The document is a temporary; the returned element stays usable after it is gone.
  auto menu = Zell::DXml::Create("<MenuItem Title=\"Internal\"/>")->ChildByTag("MenuItem");
  controller->CreateInternalMenu(*menu);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Editor", "cmd_zell_internal_show_editor"},
      {"Property Changes", "cmd_zell_internal_show_propertychanges"},
      {"Show Perform Layout", "cmd_zell_internal_show_performlayout"},
      {"Bindings", "cmd_zell_internal_show_bindings"},
      {"Notifications", "cmd_zell_internal_show_notifications"}};
  // The index counts MenuItem children in document order, so this checks the order as well as the
  // content.
  for (size_t i = 0; i < expected.size(); ++i) {
    auto item = menu->ChildByTag("MenuItem", static_cast<int>(i));
    ASSERT_TRUE(item) << i;
    EXPECT_EQ(item->Attribute("Title"), expected[i].first);
    EXPECT_EQ(item->Attribute("Command"), expected[i].second);
  }
  // Index 5 would be a sixth item.
  EXPECT_FALSE(menu->ChildByTag("MenuItem", 5));
}

struct VersionCase {
  const char* a;
  const char* b;
  int expected;
};

// googletest uses this to show a failing row as two quoted versions.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << '"' << c.a << "\" vs \"" << c.b << '"'; }

class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionsTest, ComparesPieceByPiece) {
  const auto& c = GetParam();
  EXPECT_EQ(DAppController::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  // Swapping the arguments must flip the sign, so each row checks both directions, and the rows
  // with 0 must be equal either way.
  EXPECT_EQ(DAppController::CompareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
}

// Missing pieces count as 0, so "1.2" equals "1.2.0". Pieces compare as numbers, so 1.10 is above
// 1.9. An empty piece is 0, which makes "1..2" equal "1.0.2", and a leading minus is read as a
// sign, so "-1" is below "0".
INSTANTIATE_TEST_SUITE_P(Cases, CompareVersionsTest,
                         ::testing::Values(VersionCase{"1.2", "1.2.0", 0}, VersionCase{"1.10", "1.9", 1},
                                           VersionCase{"1", "1.0.1", -1}, VersionCase{"", "", 0},
                                           VersionCase{"1.2.1", "1.2", 1}, VersionCase{"1.x", "1.0", 0},
                                           VersionCase{"2.0b3", "2.0", 0}, VersionCase{"1..2", "1.0.2", 0},
                                           // Out of the 32-bit range: the piece counts as 0 instead of throwing.
                                           VersionCase{"1.99999999999", "1.0", 0}, VersionCase{"-1", "0", -1},
                                           VersionCase{"1.2.3.4", "1.2.3.5", -1}, VersionCase{"10", "9.99", 1}));

TEST(DAppControllerTest, ParseVersionTakesLeadingDigitsAndZeroForTheRest) {
  // An empty string has no pieces at all, not a single 0.
  EXPECT_EQ(DAppController::ParseVersion(""), std::vector<int32_t>{});
  EXPECT_EQ(DAppController::ParseVersion("1.2.3"), (std::vector<int32_t>{1, 2, 3}));
  // "4rc1" keeps its 4 and "x" gives 0. 2147483647 is the largest value that fits, so one more
  // gives 0. The final dot adds an empty fifth piece, again 0.
  EXPECT_EQ(DAppController::ParseVersion("4rc1.x.2147483647.2147483648."),
            (std::vector<int32_t>{4, 0, 2147483647, 0, 0}));
}

}  // namespace

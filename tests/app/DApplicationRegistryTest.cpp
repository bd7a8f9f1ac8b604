/*
 * Checks the application's registries of recent paths, documents and window controllers, together
 * with the menu commands and the preferences window that work on them. A test hands a scene to
 * Run, which stores it as the scenario's first task and starts the product in a death-test child.
 * The scene acts on DApp() and writes short words with Record; after the loop the joined log is
 * printed and matched as a regular expression. Order in that log is therefore part of what is
 * tested. Tests that keep state between processes do so through the preferences file in the folder
 * that SetUp chooses.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeViews.h"
#include "TestProduct.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/controller/DPreferencesController.h"
#include "app/resources/DAppResources.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DChangeBatch.h"
#include "core/object/DCreate.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"

namespace {

using tavrel::test::FakeDocument;
using tavrel::test::FakeMenuItem;
using tavrel::test::FakeWindowController;
using tavrel::test::JoinedCallLog;
using tavrel::test::Record;
using tavrel::test::RunProduct;
using tavrel::test::Scenario;
using Zell::DApp;

// Each scene runs as the first task of an application in a child process of its own, with its own
// configuration folder, then ends the loop; the test reads what it recorded.
class DApplicationRegistryTest : public ::testing::Test {
 protected:
  // Without endLoop the scene ends the loop itself (from a queued task).
  void SetUp() override {
    // In this style the child starts the test program anew and repeats SetUp and the test body up
    // to its own EXPECT_EXIT, so what is set before that statement also holds in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A configuration folder of this test's own, the same in the test and in its child processes.
    const char* base = getenv("TAVREL_TEST_CONFIG_HOME");
    // Built from TAVREL_TEST_CONFIG_HOME and not from XDG_CONFIG_HOME, which is overwritten below.
    // The child repeats this code with the inherited environment, and would otherwise nest a
    // second folder inside the first.
    const std::string folder =
        std::string(base ? base : "/tmp") + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  // Needs SetUp to have run, because a std::string cannot be built from the null pointer that
  // getenv returns for an unset variable.
  static std::string PreferencesFile() {
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Quillmarsh/Tavrel Test/org.tavrel.tests.xml";
  }
  // The scene is copied into the stored task, since it runs later, from inside RunProduct.
  // RunProduct's callback is called when the loop is over, so the log it joins is complete.
  static void Run(std::function<void()> scene, bool endLoop = true) {
    Scenario().firstTask = [scene, endLoop] {
      scene();
      if (endLoop) DApp()->Shutdown();
    };
    RunProduct({"tavrel-test"}, [] { return "log=" + JoinedCallLog(); });
  }
};

// The order matters: the path and the window controllers are in place before AddDocument, which is
// the step that enters the path in the recent list and makes the document known to the
// application.
std::shared_ptr<FakeDocument> OpenDocument(const std::string& path) {
  auto document = Zell::DCreate<FakeDocument>();
  document->Open(path);
  document->MakeWindowControllers();
  DApp()->AddDocument(document);
  return document;
}

// Each path is followed by a semicolon, so an empty list records just "recent:" and one entry
// "recent:/m/A.mov;".
void RecordRecentList() {
  std::string text = "recent:";
  for (const auto& path : DApp()->RecentList()) text += path + ";";
  Record(text);
}

void RecordFrontmost() {
  auto document = DApp()->frontmostDocument_();
  Record("front:" + (document ? document->path_() : std::string("none")));
}

TEST_F(DApplicationRegistryTest, RecentListIsNewestFirstWithoutDuplicatesAndAtMostTen) {
  EXPECT_EXIT(Run([] {
                // Expects an empty list, so the configuration folder must hold none from an
                // earlier run.
                RecordRecentList();
                OpenDocument("/m/A.mov");
                OpenDocument("/m/B.mov");
                // The list is B, A at this point. Opening A again moves it to the front instead of
                // adding it twice, which gives A, B.
                OpenDocument("/m/A.mov");
                RecordRecentList();
                OpenDocument("/m/a.mov");  // letter case makes another entry
                RecordRecentList();
                // Twelve new paths on top of the three held would make fifteen. The ten newest
                // stay, so 12 down to 3 remain, and 2, 1 and the three letter paths drop out.
                for (int i = 1; i <= 12; ++i) OpenDocument("/m/" + std::to_string(i));
                RecordRecentList();
              }),
              ::testing::ExitedWithCode(0),
              "first task,recent:,recent:/m/A.mov;/m/B.mov;,recent:/m/a.mov;/m/A.mov;/m/B.mov;,"
              "recent:/m/12;/m/11;/m/10;/m/9;/m/8;/m/7;/m/6;/m/5;/m/4;/m/3;\n");
}

TEST_F(DApplicationRegistryTest, ARemovedPathLeavesTheRecentListAndItsObserversAreTold) {
  EXPECT_EXIT(Run([] {
                OpenDocument("/m/A.mov");
                OpenDocument("/m/B.mov");
                OpenDocument("/m/C.mov");
                auto owner = Zell::DCreate<Zell::DObject>();
                // Added after the three opens, so that nothing they cause reaches the log.
                // "changed" stands before the list in the expected text, which means observers are
                // called inside RemoveFromRecentList and not from a later task.
                DApp()->recentListChanged_.AddObserver(owner, [] { Record("changed"); });
                DApp()->RemoveFromRecentList("/m/B.mov");
                RecordRecentList();
                // A path the list does not hold changes nothing.
                DApp()->RemoveFromRecentList("/m/none.mov");
                // The same list again with no second "changed" before it: a removal that finds
                // nothing must not notify.
                RecordRecentList();
              }),
              ::testing::ExitedWithCode(0), "first task,changed,recent:/m/C.mov;/m/A.mov;,recent:/m/C.mov;/m/A.mov;\n");
}

TEST_F(DApplicationRegistryTest, TheRecentListLivesInThePreferencesFile) {
  EXPECT_EXIT(Run([] {
                OpenDocument("/m/A.mov");
                OpenDocument("/m/B & C.mov");
              }),
              ::testing::ExitedWithCode(0), "first task\n");
  // This part runs in the test process, after the child has ended and its file is written. The
  // second child passes through it as well on its way to its own EXPECT_EXIT.
  std::ifstream stream(PreferencesFile());
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  auto file = Zell::DXml::Create(text);
  ASSERT_TRUE(file) << text;
  auto preferences = file->ChildByTag("Preferences");
  ASSERT_TRUE(preferences) << text;
  // The list is an XML document stored as the text of one attribute, so it is parsed a second
  // time. The ampersand in "/m/B & C.mov" has to survive the escaping of both levels.
  auto list = Zell::DXml::Create(preferences->Attribute("RecentList"));
  ASSERT_TRUE(list) << text;
  std::vector<std::string> paths;
  auto root = list->ChildByTag("Object");
  ASSERT_TRUE(root) << text;
  // ChildByTag with an index counts the children of that tag and gives null past the last one,
  // which ends the loop.
  for (int i = 0;; ++i) {
    auto entry = root->ChildByTag("Object", i);
    if (!entry) break;
    paths.push_back(entry->Attribute("Path"));
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/m/B & C.mov", "/m/A.mov"}));

  // The next run reads the list back from the file and goes on from it.
  EXPECT_EXIT(Run([] {
                RecordRecentList();
                // A was loaded from the file and not opened in this process, so its move to the
                // front shows that loaded entries take part in the duplicate check.
                OpenDocument("/m/A.mov");
                RecordRecentList();
              }),
              ::testing::ExitedWithCode(0), "first task,recent:/m/B & C.mov;/m/A.mov;,recent:/m/A.mov;/m/B & C.mov;\n");
}

TEST_F(DApplicationRegistryTest, ADocumentWithoutAPathNeverEntersTheRecentList) {
  EXPECT_EXIT(Run([] {
                OpenDocument("/m/A.mov");
                // Neither Open nor MakeWindowControllers is called, so AddDocument meets a
                // document with no path. It must still register it, hence the count of two beside
                // a single recent entry.
                auto untitled = Zell::DCreate<FakeDocument>();
                DApp()->AddDocument(untitled);
                RecordRecentList();
                Record(DApp()->Documents().size() == 2 ? "registered" : "not registered");
              }),
              ::testing::ExitedWithCode(0), "first task,recent:/m/A.mov;,registered\n");
}

// Paths are data: ones that begin like a binding come back exactly as they went in.
TEST_F(DApplicationRegistryTest, RecentPathsThatLookLikeBindingsComeBackVerbatim) {
  EXPECT_EXIT(Run([] {
                OpenDocument("{Draft}.mov");
                OpenDocument("=Not(x).mov");
                OpenDocument("!Take 2.mov");
                // The newest comes first, so the three appear in reverse order of opening. The
                // backslashes in the expected text belong to the regular expression, not to the
                // paths.
                RecordRecentList();
              }),
              ::testing::ExitedWithCode(0), "first task,recent:!Take 2\\.mov;=Not\\(x\\)\\.mov;\\{Draft\\}\\.mov;\n");
}

TEST_F(DApplicationRegistryTest, ClearingTheRecentListNotifiesAndTheMenuKeepsItsTail) {
  EXPECT_EXIT(
      Run([] {
        auto app = DApp();
        app->recentListCleared_.AddObserver(app, [] { Record("RecentListCleared"); });
        auto menu = Zell::DCreate<FakeMenuItem>();
        // ValidateMenuItem goes by the command of the item it is given; this one makes it fill the
        // submenu with the recent paths.
        menu->command_ = std::string("cmd_zell_open_recent_menu");
        // Writes each entry as title, command and path with bars between them. The separator has
        // the title "---" and no command, so it shows as "---||;".
        auto describe = [&menu] {
          std::string text = "menu:";
          for (const auto& item : menu->GetMenuItems()) {
            text += item->AsStringForKeyPath("Title") + "|" + item->AsStringForKeyPath("Command") + "|" +
                    item->AsStringForKeyPath("Path") + ";";
          }
          Record(text + (menu->enabled_() ? "enabled" : "disabled"));
        };
        // Set to false first, so that "enabled" in the log can come only from the validation, even
        // while the recent list is empty.
        menu->enabled_ = false;
        app->ValidateMenuItem(menu);
        describe();
        OpenDocument("/m/First.mov");
        OpenDocument("/m/dir/Second.mkv");
        // Validating the same item again must replace its entries: the expected text has one
        // separator and one "Clear Menu" after the two files. A title is the last part of its
        // path, so "/m/dir/Second.mkv" shows as "Second.mkv".
        app->ValidateMenuItem(menu);
        describe();
        // The "Clear Menu" entry performs through the application like any menu entry.
        auto clear = menu->GetMenuItems().back();
        // The entry is passed as the sender along with its own command. "RecentListCleared"
        // precedes the empty list in the log, so the notification has gone out by the time
        // PerformCommand returns.
        app->PerformCommand(clear, clear->AsStringForKeyPath("Command"));
        RecordRecentList();
        app->ValidateMenuItem(menu);
        describe();
      }),
      ::testing::ExitedWithCode(0),
      "first task,menu:---\\|\\|;Clear Menu\\|cmd_zell_clear_recents\\|;enabled,"
      "menu:Second.mkv\\|cmd_zell_open_recent\\|/m/dir/Second.mkv;First.mov\\|cmd_zell_open_recent\\|/m/First.mov;"
      "---\\|\\|;Clear Menu\\|cmd_zell_clear_recents\\|;enabled,"
      "RecentListCleared,recent:,menu:---\\|\\|;Clear Menu\\|cmd_zell_clear_recents\\|;enabled\n");
}

TEST_F(DApplicationRegistryTest, FrontmostDocumentFollowsTheMainWindowsAndNeverNamesARemovedDocument) {
  EXPECT_EXIT(Run([] {
                auto app = DApp();
                auto a = OpenDocument("/m/A");
                auto b = OpenDocument("/m/B");
                auto c = OpenDocument("/m/C");
                RecordFrontmost();  // the last added
                a->Main()->SetFrontmost(true);
                RecordFrontmost();
                // Taken back before B's window comes forward, so that one window at a time claims
                // to be in front.
                a->Main()->SetFrontmost(false);
                b->Main()->SetFrontmost(true);
                RecordFrontmost();
                // A secondary window of A comes to the front; B still counts as frontmost until it goes.
                b->Main()->SetFrontmost(false);
                auto secondary = Zell::DCreate<FakeWindowController>();
                secondary->LoadWindow();
                // The property is read into a local list, extended and assigned back as a whole,
                // so that the document receives the new list through its setter.
                auto controllers = a->windowControllers_();
                controllers.push_back(secondary);
                a->windowControllers_ = controllers;
                secondary->SetFrontmost(true);
                // Still B, although none of its windows is in front: a main window coming forward
                // changes the answer, a secondary one does not.
                RecordFrontmost();
                // With B gone the answer has to be found anew. A is chosen because its secondary
                // window is in front, although C was registered later.
                app->RemoveDocument(b);  // to the document whose window is in front
                RecordFrontmost();
                secondary->SetFrontmost(false);
                // Neither A nor a window in front is left to choose, so the answer falls back to
                // C.
                app->RemoveDocument(a);  // nothing in front: the last registered one
                RecordFrontmost();
                // A removed document's window coming to the front no longer speaks for it.
                a->Main()->SetFrontmost(true);
                RecordFrontmost();
                app->RemoveDocument(c);
                RecordFrontmost();
              }),
              ::testing::ExitedWithCode(0),
              "first task,front:/m/C,front:/m/A,front:/m/B,front:/m/B,front:/m/A,front:/m/C,front:/m/C,front:none\n");
}

TEST_F(DApplicationRegistryTest, ADocumentWithoutAMainWindowIsFrontmostButNotTracked) {
  EXPECT_EXIT(Run([] {
                auto plain = Zell::DCreate<FakeDocument>();
                plain->Open("/m/plain");
                DApp()->AddDocument(plain);
                // No window controllers were made, so this document can be the answer only through
                // being the last one added. Looking for its main window must cope with finding
                // none.
                RecordFrontmost();
                auto other = OpenDocument("/m/other");
                other->Main()->SetFrontmost(true);
                RecordFrontmost();
              }),
              ::testing::ExitedWithCode(0), "first task,front:/m/plain,front:/m/other\n");
}

TEST_F(DApplicationRegistryTest, WindowControllersRegisterOnceAndTakeTheirDocumentAlong) {
  EXPECT_EXIT(Run([] {
                auto app = DApp();
                app->windowControllerAdded_.AddObserver(app, [] { Record("added"); });
                app->windowControllerRemoved_.AddObserver(app, [] { Record("removed"); });
                app->documentRemoved_.AddObserver(app, [] { Record("document removed"); });
                // No window controller is registered yet. The same question after the open gives
                // the last-window mode, so registering the first controller is what switches it.
                Record(app->GetShutdownMode() == Zell::DApplication::ShutdownMode::kExplicitShutdown ? "explicit"
                                                                                                     : "last window");
                auto document = OpenDocument("/m/doc");  // its main window registers
                Record(app->GetShutdownMode() == Zell::DApplication::ShutdownMode::kLastWindowClose ? "last window"
                                                                                                    : "explicit");
                auto main = document->Main();
                app->AddWindowController(main);  // already registered
                // Neither the repeated controller nor null may fire "added" or count. The total
                // recorded below is 2: the main controller and the secondary one.
                app->AddWindowController(nullptr);
                auto secondary = Zell::DCreate<FakeWindowController>();
                // Creating and loading the controller is enough to register it; the second "added"
                // in the log comes from here, without a call to AddWindowController.
                secondary->LoadWindow();
                secondary->document_ = document;
                Record("count " + std::to_string(app->WindowControllers().size()));
                app->RemoveWindowController(secondary);  // not the main one: the document stays
                Record("documents " + std::to_string(app->Documents().size()));
                // Removing the main controller takes the document along, and the document goes
                // first: "document removed" precedes this controller's "removed" in the log. Both
                // registries are empty afterwards.
                app->RemoveWindowController(main);
                Record("documents " + std::to_string(app->Documents().size()) + " controllers " +
                       std::to_string(app->WindowControllers().size()));
              }),
              ::testing::ExitedWithCode(0),
              "first task,explicit,added,last window,added,count 2,removed,documents 1,document removed,removed,"
              "documents 0 controllers 0\n");
}

TEST_F(DApplicationRegistryTest, ClosingAllWindowsStopsAtTheFirstRefusal) {
  EXPECT_EXIT(Run([] {
                auto app = DApp();
                std::vector<std::shared_ptr<FakeWindowController>> controllers;
                for (int i = 0; i < 3; ++i) {
                  auto controller = Zell::DCreate<FakeWindowController>();
                  controller->LoadWindow();
                  // The index is captured by value, because the loop variable is gone by the time
                  // the observers run.
                  controller->closing_.AddObserver(app, [i] { Record("closing " + std::to_string(i)); });
                  controller->closed_.AddObserver(app, [i] { Record("closed " + std::to_string(i)); });
                  controllers.push_back(controller);
                }
                // The refusing controller stands in the middle, so the run shows both sides: 0 is
                // closed, 2 is never asked. Controller 1 logs no "closing 1" either, so a refusal
                // comes before that notification.
                controllers[1]->allowClose = false;
                Record(app->TryToCloseAllWindows() ? "all closed" : "refused");
                Record("left " + std::to_string(app->WindowControllers().size()) + " third open " +
                       std::to_string(!controllers[2]->FakeWin()->closed));
                controllers[1]->allowClose = true;
                // The retry goes on with the two that are left. Controller 0 is no longer
                // registered and logs nothing a second time.
                Record(app->TryToCloseAllWindows() ? "all closed" : "refused");
                // With no controllers left the call counts as a success and notifies nobody.
                Record(app->TryToCloseAllWindows() ? "empty closes" : "refused");
              }),
              ::testing::ExitedWithCode(0),
              "first task,closing 0,closed 0,refused,left 2 third open 1,closing 1,closed 1,closing 2,closed 2,"
              "all closed,empty closes\n");
}

TEST_F(DApplicationRegistryTest, ActivateRunsAfterTheQueuedOpensAndRaisesTheFrontmostDocument) {
  Scenario().performTask = [](Zell::DAppController& controller, const Zell::DXml& task) {
    // Returning false leaves the task to the controller, which is how Activate gets its built-in
    // handling.
    if (task.Tag() != "Open") return false;
    const std::string path = task.Value();
    // The open is posted and not done at once, so it is still waiting while PerformTasks reads the
    // Activate element. The path is copied because the task is just a reference for the length of
    // this call.
    controller.PostTask([path] {
      Record("open " + path);
      OpenDocument(path);
    });
    return true;
  };
  EXPECT_EXIT(Run(
                  [] {
                    auto controller = DApp()->Controller();
                    auto document = Zell::DXml::Create("<Tasks><Open>/m/a</Open><Open>/m/b</Open><Activate/></Tasks>");
                    controller->PerformTasks(document);
                    // Posted after PerformTasks, so it runs behind both opens and the activation.
                    // The loop is ended here and Run gets false, since a shutdown straight after
                    // the scene would cut off the queued tasks.
                    controller->PostTask([] {
                      for (const auto& document : DApp()->Documents()) {
                        auto fake = Zell::DCast<FakeDocument>(document);
                        // Expected are 0 for a and 1 for b. An activation that did not wait for
                        // the opens would find no documents and leave both at 0.
                        Record(fake->path_() + " activated " + std::to_string(fake->Main()->FakeWin()->activations));
                      }
                      DApp()->Shutdown();
                    });
                  },
                  false),
              ::testing::ExitedWithCode(0), "first task,open /m/a,open /m/b,/m/a activated 0,/m/b activated 1\n");
}

TEST_F(DApplicationRegistryTest, DebugTogglesFlipTheirFlagsAndShowTheirState) {
  EXPECT_EXIT(Run([] {
                auto app = DApp();
                const std::vector<std::string> commands{
                    "cmd_zell_internal_show_editor", "cmd_zell_internal_show_bindings",
                    "cmd_zell_internal_show_notifications", "cmd_zell_internal_show_propertychanges",
                    "cmd_zell_internal_show_performlayout"};
                for (const auto& command : commands) {
                  // A fresh item for each command, so its state can come only from the validation.
                  // Performing and validating twice gives 1, then 0, recorded as "10".
                  auto item = Zell::DCreate<FakeMenuItem>();
                  item->command_ = command;
                  app->PerformCommand(nullptr, command);
                  app->ValidateMenuItem(item);
                  std::string text = std::to_string(item->state_());
                  app->PerformCommand(nullptr, command);
                  app->ValidateMenuItem(item);
                  Record(text + std::to_string(item->state_()));
                  if (command == "cmd_zell_internal_show_notifications") {
                    // The two toggles above have left the flag off. This third one turns it on, so
                    // that the menu state can be compared with what DNotificationTraceOn reports,
                    // and the fourth restores it.
                    app->PerformCommand(nullptr, command);
                    Record(Zell::DNotificationTraceOn() ? "trace on" : "trace off");
                    app->PerformCommand(nullptr, command);
                  }
                }
              }),
              ::testing::ExitedWithCode(0), "first task,10,10,10,trace on,10,10\n");
}

TEST_F(DApplicationRegistryTest, MissingPreferencesWindowLeavesNoControllerAndLogsOnce) {
  EXPECT_EXIT(Run([] {
                // Capturing starts before the first command, so the single line counted below
                // covers both attempts: the second one fails silently.
                tavrel::test::LogCapture log;
                auto app = DApp();
                auto controller = app->Controller();
                app->PerformCommand(nullptr, "cmd_preferences");
                app->PerformCommand(nullptr, "cmd_preferences");
                Record(controller->preferencesWindow_() ? "kept" : "empty");
                // No controllers may be registered: an attempt that finds no window template must
                // not leave a half-built one behind.
                Record("lines " + std::to_string(log.Lines().size()) + " controllers " +
                       std::to_string(app->WindowControllers().size()));
              }),
              ::testing::ExitedWithCode(0), "first task,empty,lines 1 controllers 0\n");
}

TEST_F(DApplicationRegistryTest, PreferencesCommandShowsOneWindowUntilItClosesThenBuildsANewOne) {
  EXPECT_EXIT(Run([] {
                auto app = DApp();
                // The templates have to be there before the first cmd_preferences, which looks for
                // the PreferencesWindow element. The menu bar in the same document serves the
                // lookup at the end.
                Zell::DAppRes()->AddViewTemplates(
                    Zell::DXml::Create("<gui><PreferencesWindow Title=\"Settings\"/><MenuBar Name=\"Main\"/></gui>"));
                // The maker receives the template element and returns a fake window. Copying the
                // title shows in the log that the right element was passed.
                Zell::DPreferencesController::SetWindowMaker([](const Zell::DXml& element) {
                  auto window = Zell::DCreate<tavrel::test::FakeWindow>();
                  window->SetStringForKeyPath("Title", element.Attribute("Title"));
                  return window;
                });
                auto controller = app->Controller();
                app->PerformCommand(nullptr, "cmd_preferences");
                auto first = controller->preferencesWindow_();
                // Each step allows for null, so a failed command is recorded as "no window" and
                // does not crash the child.
                auto window = first ? Zell::DCast<tavrel::test::FakeWindow>(first->Window()) : nullptr;
                Record(window ? window->AsStringForKeyPath("Title") + " visible " + std::to_string(window->visible_()) +
                                    " front " + std::to_string(window->frontmost_())
                              : "no window");
                app->PerformCommand(nullptr, "cmd_preferences");
                Record(controller->preferencesWindow_() == first ? "same" : "another");
                // Closing clears the controller's preferencesWindow_. The local pointer keeps the
                // closed one alive, so the later comparison with the second cannot be fooled by a
                // reused address.
                first->TryToClose();
                Record(controller->preferencesWindow_() ? "kept" : "cleared");
                app->PerformCommand(nullptr, "cmd_preferences");
                auto second = controller->preferencesWindow_();
                Record(second && second != first ? "new" : "not new");
                Record(std::string(controller->FindMenuBarByName("Main") ? "menu bar" : "none") + "," +
                       (controller->FindMenuBarByName("Other") ? "other" : "no other"));
              }),
              ::testing::ExitedWithCode(0),
              "first task,Settings visible 1 front 1,same,cleared,new,menu bar,no other\n");
}

}  // namespace

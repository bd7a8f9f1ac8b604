/*
 * Checks who answers a command when several responders could: the frontmost window's controller,
 * the document owning that window, or the application controller. Scenes run in a child process
 * under EXPECT_EXIT and leave their evidence as entries in a call log. The parent matches that log
 * against one expected line, so the order of the entries is tested as much as their content.
 * Commands are reached directly, through menu item validation and through Qt actions.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeViews.h"
#include "TestProduct.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/command/DCommand.h"
#include "app/command/DQtCmdRouter.h"
#include "app/controller/DAppController.h"

namespace {

using tavrel::test::FakeDocument;
using tavrel::test::FakeMenuItem;
using tavrel::test::FakeWindowController;
using tavrel::test::JoinedCallLog;
using tavrel::test::Record;
using tavrel::test::RunProduct;
using tavrel::test::Scenario;

// Each scene runs as the first task of an application in a child process of its own, then ends
// the loop; the test reads what it recorded.
class DResponderChainTest : public ::testing::Test {
 protected:
  // The threadsafe style starts the test binary afresh for the child instead of continuing from a
  // bare fork, so threads of the parent cannot disturb the scene. It has to be set before
  // EXPECT_EXIT runs.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  // The scene is copied into the task because the task runs later, inside RunProduct. The expected
  // text may leave out the "log=" prefix, since the matcher searches within stderr; its closing
  // newline pins the end, so an extra last entry fails the test.
  static void Run(std::function<void()> scene) {
    Scenario().firstTask = [scene] {
      scene();
      Zell::DApp()->Shutdown();
    };
    RunProduct({"tavrel-test"}, [] { return "log=" + JoinedCallLog(); });
  }
};

std::shared_ptr<FakeWindowController> MakeWindowController(const std::string& name) {
  auto controller = Zell::DCreate<FakeWindowController>();
  controller->LoadWindow();
  // The name is captured by value because the action outlives this call's parameter.
  controller->SetAction("cmd_x", [name] { Record("x:" + name); });
  return controller;
}

// A command nobody performs still leaves an entry, such as "cmd_unknown:none", so a refusal shows
// in the log instead of passing silently.
void Perform(const std::string& command) {
  if (!Zell::DApp()->PerformCommand(nullptr, command)) Record(command + ":none");
}

TEST_F(DResponderChainTest, FrontmostWindowsControllerThenItsDocumentThenTheApplicationController) {
  EXPECT_EXIT(Run([] {
                auto app = Zell::DApp();
                auto controller = app->Controller();
                // The three commands separate the levels: cmd_x gets a handler at every level,
                // cmd_d at the document and here, and cmd_app here alone.
                controller->SetAction("cmd_x", [] { Record("x:app"); });
                controller->SetAction("cmd_d", [] { Record("d:app"); });
                controller->SetAction("cmd_app", [] { Record("app"); });

                // Nothing frontmost: the application controller's own group answers.
                auto w1 = MakeWindowController("w1");
                auto w2 = MakeWindowController("w2");
                Perform("cmd_x");
                Perform("cmd_app");

                auto document = Zell::DCreate<FakeDocument>();
                // This link puts the document in the chain while w2 is frontmost; it has no part
                // in commands while w1 is.
                document->mainWindowController_ = w2;
                document->SetAction("cmd_x", [] { Record("x:doc"); });
                document->SetAction("cmd_d", [] { Record("d:doc"); });
                app->AddDocument(document);

                w2->SetFrontmost(true);
                Perform("cmd_x");  // the frontmost window's controller
                Perform("cmd_d");  // then the document owning that window
                Perform("cmd_app");
                Perform("cmd_unknown");
                w2->SetFrontmost(false);
                w1->SetFrontmost(true);
                Perform("cmd_x");
                Perform("cmd_d");  // the document owns no frontmost window now
                Record(app->CanPerformCommand("") ? "empty:yes" : "empty:no");
              }),
              ::testing::ExitedWithCode(0),
              "first task,x:app,app,x:w2,d:doc,app,cmd_unknown:none,x:w1,d:app,empty:no\n");
}

TEST_F(DResponderChainTest, ValidatingSetsEnabledFromTheCommandThenLetsItUpdateTheItem) {
  EXPECT_EXIT(
      Run([] {
        auto app = Zell::DApp();
        auto controller = app->Controller();
        // Captured by reference below, so flipping it changes the answer without registering the
        // test again.
        bool allowed = false;
        controller->SetAction("cmd_toggle", [] {});
        controller->SetCanExecute("cmd_toggle", [&allowed] { return allowed; });
        // The updater sets the state whether or not the command is allowed, so "cmd_toggle=off/1"
        // proves that it also runs for a disabled item.
        controller->SetMenuItemUpdater(
            "cmd_toggle", [](std::shared_ptr<Zell::DMenuItemBase> item) { item->SetInt32ForKeyPath("State", 1); });
        auto describe = [](const std::shared_ptr<FakeMenuItem>& item) {
          Record(item->command_() + "=" + (item->enabled_() ? "on" : "off") + "/" + std::to_string(item->state_()));
        };
        // With no handler the item is disabled and its state stays 0, giving "cmd_unknown=off/0".
        auto unknown = Zell::DCreate<FakeMenuItem>();
        unknown->command_ = std::string("cmd_unknown");
        app->ValidateMenuItem(unknown);
        describe(unknown);
        auto empty = Zell::DCreate<FakeMenuItem>();
        app->ValidateMenuItem(empty);
        describe(empty);
        auto item = Zell::DCreate<FakeMenuItem>();
        item->command_ = std::string("cmd_toggle");
        app->ValidateMenuItem(item);
        describe(item);
        allowed = true;
        app->ValidateMenuItem(item);
        describe(item);
        // A null item must be tolerated: the child still exits with 0 and the log gains no entry.
        app->ValidateMenuItem(nullptr);
      }),
      ::testing::ExitedWithCode(0), "first task,cmd_unknown=off/0,=off/0,cmd_toggle=off/1,cmd_toggle=on/1\n");
}

TEST_F(DResponderChainTest, QtActionsAskBeforePerformingAndFallBackToTheApplicationAsSource) {
  EXPECT_EXIT(
      Run([] {
        auto app = Zell::DApp();
        auto controller = app->Controller();
        bool allowed = false;
        // Tells the two kinds of source apart: the application itself, or an object identified by
        // its title.
        controller->SetObjectAction("cmd_item", [app](std::shared_ptr<Zell::DObject> source) {
          Record(source == std::shared_ptr<Zell::DObject>(app) ? "source:app"
                                                               : "source:" + source->AsStringForKeyPath("Title"));
        });
        controller->SetCanExecute("cmd_item", [&allowed] { return allowed; });

        // A binding command, as a menu entry makes it for its own Qt action.
        auto binding = std::make_shared<Zell::DCommand>()->InitWithCommand("cmd_item");
        QAction* action = binding->GetRoutedCommand();
        Record(action && action->objectName() == "cmd_item" ? "action" : "no action");
        auto item = Zell::DCreate<FakeMenuItem>();
        item->title_ = std::string("Entry");
        binding->SetSource(item);

        // A refused trigger records nothing, so "cannot" directly follows "action" in the log.
        action->trigger();  // refused: the enable test says no
        Record(binding->Router()->CanExecute() ? "can" : "cannot");
        Record(action->isEnabled() ? "enabled" : "disabled");
        allowed = true;
        // The action was just recorded as disabled, so the router is asked again before the next
        // trigger.
        Record(binding->Router()->CanExecute() ? "can" : "cannot");
        action->trigger();
        item.reset();  // the source is held weakly
        action->trigger();

        auto nobody = std::make_shared<Zell::DCommand>()->InitWithCommand("cmd_nobody");
        Record(nobody->Router()->TriggerCommand() ? "nobody ran" : "nobody:none");
      }),
      ::testing::ExitedWithCode(0), "first task,action,cannot,disabled,can,source:Entry,source:app,nobody:none\n");
}

}  // namespace

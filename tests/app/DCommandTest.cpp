/*
 * Checks how a command decides whether it is enabled and what it runs, then how groups and
 * controllers find commands by name. A group keeps one command object per name, and its setters
 * fill that object in place. A controller searches its children in the order they were added, then
 * its own group, and the command it finds is run by the test. Lambdas record into local variables,
 * so each expectation reads what really ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeViews.h"
#include "app/command/DCommand.h"
#include "app/command/DCommandGroup.h"
#include "app/controller/DController.h"

namespace {

using tavrel::test::FakeMenuItem;
using Zell::DCommand;
using Zell::DController;
using Zell::DObject;

// Creation takes two steps: the object is made bare, then InitWithCommand gives it its name and
// returns the pointer passed on here. The headless test below skips the second step on purpose.
std::shared_ptr<DCommand> MakeCommand(const std::string& name) {
  return std::make_shared<DCommand>()->InitWithCommand(name);
}

// Execute reports whether an action ran, so with nothing set it returns false rather than failing.
TEST(DCommandTest, NothingSetCannotExecuteAndRunsNothing) {
  auto command = MakeCommand("cmd_none");
  EXPECT_EQ(command->Name(), "cmd_none");
  EXPECT_FALSE(command->CanExecute());
  EXPECT_FALSE(command->Execute(nullptr));
}

TEST(DCommandTest, AnEnableTestAloneDecidesButRunsNothing) {
  auto command = MakeCommand("cmd_test");
  // Enabled and runnable are separate answers: this test makes CanExecute true, yet Execute still
  // returns false because no action is there to run.
  command->SetCanExecute([] { return true; });
  EXPECT_TRUE(command->CanExecute());
  EXPECT_FALSE(command->Execute(nullptr));
  // A refusing test wins over a present action.
  command->SetAction([] {});
  command->SetCanExecute([] { return false; });
  EXPECT_FALSE(command->CanExecute());
  EXPECT_TRUE(command->Execute(nullptr));  // performing does not consult the test
}

// The source passed to Execute is not null, so the object action could have run; the counts 1 and
// 0 show that the plain action takes precedence whatever the source is.
TEST(DCommandTest, WithBothActionsExecuteRunsOnlyThePlainAction) {
  auto command = MakeCommand("cmd_both");
  int plain = 0;
  int withSource = 0;
  command->SetAction([&] { ++plain; });
  command->SetObjectAction([&](std::shared_ptr<DObject>) { ++withSource; });
  EXPECT_TRUE(command->CanExecute());
  EXPECT_TRUE(command->Execute(Zell::DCreate<DObject>()));
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(withSource, 0);
}

// A null source is passed on to the action and does not cancel the call, so an object action has
// to cope with null.
TEST(DCommandTest, AnObjectActionReceivesTheSourceEvenWhenEmpty) {
  auto command = MakeCommand("cmd_source");
  std::vector<std::shared_ptr<DObject>> received;
  command->SetObjectAction([&](std::shared_ptr<DObject> source) { received.push_back(source); });
  auto source = Zell::DCreate<DObject>();
  EXPECT_TRUE(command->CanExecute());
  EXPECT_TRUE(command->Execute(source));
  EXPECT_TRUE(command->Execute(nullptr));
  // Stops the test here if a call went missing, since the indexing below would otherwise read past
  // the end.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], source);
  EXPECT_EQ(received[1], nullptr);
}

TEST(DCommandTest, UpdateMenuItemRunsTheUpdaterOnlyWhenSet) {
  auto command = MakeCommand("cmd_update");
  auto item = Zell::DCreate<FakeMenuItem>();
  item->title_ = std::string("Before");
  EXPECT_FALSE(command->UpdateMenuItem(item));
  // The untouched title shows that a false result means the item was left as it was.
  EXPECT_EQ(item->title_(), "Before");
  command->SetMenuItemUpdater([](std::shared_ptr<Zell::DMenuItemBase> target) {
    target->SetStringForKeyPath("Title", "After");
    target->SetInt32ForKeyPath("State", 1);
  });
  EXPECT_TRUE(command->UpdateMenuItem(item));
  EXPECT_EQ(item->title_(), "After");
  EXPECT_EQ(item->state_(), 1);
}

// The SetSource calls have no expectation after them; returning at all is what is tested, both for
// a named command and for one that never got InitWithCommand.
TEST(DCommandTest, WithoutAGuiApplicationThereIsNoActionAndSetSourceIsHarmless) {
  auto command = MakeCommand("cmd_headless");
  EXPECT_EQ(command->GetRoutedCommand(), nullptr);
  command->SetSource(Zell::DCreate<DObject>());
  auto uninitialised = std::make_shared<DCommand>();
  uninitialised->SetSource(Zell::DCreate<DObject>());
  EXPECT_EQ(uninitialised->Router(), nullptr);
}

TEST(DCommandGroupTest, SettersOfOneNameMakeOneCommandHoldingAll) {
  auto group = Zell::DCreate<Zell::DCommandGroup>();
  int first = 0;
  int second = 0;
  // The first setter for a name creates the command, which is fetched next so that later setters
  // can be checked against the same pointer.
  group->SetAction("cmd_play", [&] { ++first; });
  auto command = group->FindCommand("cmd_play");
  ASSERT_TRUE(command);
  group->SetCanExecute("cmd_play", [] { return false; });
  group->SetMenuItemUpdater("cmd_play", [](std::shared_ptr<Zell::DMenuItemBase>) {});
  EXPECT_EQ(group->FindCommand("cmd_play"), command);
  EXPECT_EQ(group->Count(), 1u);
  EXPECT_FALSE(command->CanExecute());
  // True means an updater was set and ran, even though this one changes nothing.
  EXPECT_TRUE(command->UpdateMenuItem(Zell::DCreate<FakeMenuItem>()));
  // A second action replaces the first, and holders of the command see it.
  group->SetAction("cmd_play", [&] { ++second; });
  // This pointer was fetched before the second SetAction, so second reaching 1 proves the action
  // was swapped inside the existing command.
  command->Execute(nullptr);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// The lookups come before the count, so an entry inserted by a mere search would show up as 1
// instead of 0. A setter does register the name.
TEST(DCommandGroupTest, LookingUpAnUnknownNameRegistersNothing) {
  auto group = Zell::DCreate<Zell::DCommandGroup>();
  EXPECT_EQ(group->FindCommand("cmd_unknown"), nullptr);
  EXPECT_EQ(group->HasCommand("cmd_unknown"), 0u);
  EXPECT_EQ(group->Count(), 0u);
  group->SetObjectAction("cmd_unknown", [](std::shared_ptr<DObject>) {});
  EXPECT_EQ(group->HasCommand("cmd_unknown"), 1u);
  EXPECT_EQ(group->FindCommand("cmd_unknown")->Name(), "cmd_unknown");
}

// A controller that widens its lookup: it answers "cmd_extra" from elsewhere.
class WideningController : public DController {
 public:
  std::shared_ptr<DCommand> FindCommand(std::string name) override {
    // The inherited search goes first, so a command held by a child or the group wins over extra.
    if (auto command = DController::FindCommand(name)) return command;
    if (name == "cmd_extra") return extra;
    return nullptr;
  }
  std::shared_ptr<DCommand> extra = MakeCommand("cmd_extra");
};

TEST(DControllerTest, ChildrenAnswerBeforeTheOwnGroupEarlierChildrenFirst) {
  auto parent = Zell::DCreate<DController>();
  auto first = Zell::DCreate<DController>();
  auto second = Zell::DCreate<WideningController>();
  std::string ran;
  parent->SetAction("cmd_shared", [&] { ran = "parent"; });
  parent->SetAction("cmd_own", [&] { ran = "own"; });
  first->SetAction("cmd_shared", [&] { ran = "first"; });
  second->SetAction("cmd_shared", [&] { ran = "second"; });
  second->SetAction("cmd_second", [&] { ran = "second only"; });
  parent->AddChildController(first);
  parent->AddChildController(nullptr);  // never consulted, never a crash
  parent->AddChildController(second);

  // Three routes through the search: cmd_shared is held by all three controllers and the first
  // child wins; cmd_second is missing in the first child and found in the next; cmd_own is in no
  // child and falls through to the parent's group.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"cmd_shared", "first"}, {"cmd_second", "second only"}, {"cmd_own", "own"}};
  for (const auto& [name, expected] : cases) {
    auto command = parent->FindCommand(name);
    ASSERT_TRUE(command) << name;
    // Cleared so that the text left by the previous case cannot satisfy this one.
    ran.clear();
    command->Execute(nullptr);
    EXPECT_EQ(ran, expected) << name;
  }
  // The child's own override applies to lookups made through the parent.
  EXPECT_EQ(parent->FindCommand("cmd_extra"), second->extra);
  EXPECT_EQ(parent->FindCommand("cmd_nobody"), nullptr);
  EXPECT_EQ(parent->CommandGroup()->HasCommand("cmd_nobody"), 0u);
}

// Both lookups must give the same pointer, which shows that the controller's setter stored the
// command in its own group.
TEST(DControllerTest, AControllerWithoutChildrenAnswersWhatItsGroupHolds) {
  auto controller = Zell::DCreate<DController>();
  controller->SetCanExecute("cmd_a", [] { return true; });
  EXPECT_EQ(controller->FindCommand("cmd_a"), controller->CommandGroup()->FindCommand("cmd_a"));
  EXPECT_EQ(controller->FindCommand("cmd_b"), nullptr);
}

TEST(DControllerTest, UniqueIdentifierIsMadeOnceAndScopesKeys) {
  auto a = Zell::DCreate<DController>();
  auto b = Zell::DCreate<DController>();
  // Kept as a copy to compare with the second call, which must repeat the identifier, not make a
  // new one. The scoped key is identifier, colon, key, so two controllers can both use "Wash"
  // without a clash.
  const std::string id = a->UniqueIdentifier();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(a->UniqueIdentifier(), id);
  EXPECT_NE(b->UniqueIdentifier(), id);
  EXPECT_EQ(a->ScopedKey("Wash"), id + ":Wash");
  EXPECT_NE(a->ScopedKey("Wash"), b->ScopedKey("Wash"));
}

}  // namespace

/*
 * Builds chapter menus from a document's chapter list and runs the commands the build leaves
 * behind. Entries are read back from a fake menu by key path, then their commands are looked up in
 * the document by name and executed against a fake player that records its seeks. The player
 * counts only once it is the document's window controller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FakeViews.h"
#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"

namespace tavrel::test {
namespace {

std::shared_ptr<SChapter> Chapter(const std::string& title, int64_t ticks) {
  auto chapter = Zell::DCreate<SChapter>();
  if (!title.empty()) chapter->title = title;
  chapter->time = ticks;
  return chapter;
}

class ChaptersMenuTest : public DocumentTest {
 protected:
  void Run(const std::string& command) {
    auto found = document->FindCommand(command);
    // ASSERT_TRUE returns from Run alone, so after a missing command the calling test still goes
    // on.
    ASSERT_TRUE(found) << command;
    found->Execute(nullptr);
  }

  std::shared_ptr<FakeMenuItem> menu = Zell::DCreate<FakeMenuItem>();
  std::shared_ptr<FakePlayer> player = Zell::DCreate<FakePlayer>();
};

TEST_F(ChaptersMenuTest, NoChaptersGiveOneEntryWithoutACommand) {
  // With the stale entry kept, the count below would be 2, so a build has to empty the menu first.
  menu->AddMenuItemWithTitle("stale", "cmd_stale");
  document->BuildChaptersMenu(menu);
  const auto items = menu->GetMenuItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->AsStringForKeyPath("Title"), "No Chapters");
  EXPECT_FALSE(items[0]->IsPopulatedForKeyPath("Command"));
}

TEST_F(ChaptersMenuTest, EntriesSeekThePlayerToTheStartAsBuilt) {
  auto intro = Chapter("Intro", 10'000'000);
  auto untitled = Chapter("", 50'000'000);
  document->chapters = std::vector<std::shared_ptr<SChapter>>{intro, untitled};
  document->BuildChaptersMenu(menu);
  const auto items = menu->GetMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->AsStringForKeyPath("Title"), "Intro");
  EXPECT_EQ(items[0]->AsStringForKeyPath("Command"), "cmd_jump_to_chapter_0");
  EXPECT_EQ(items[1]->AsStringForKeyPath("Title"), "Untitled");
  EXPECT_EQ(items[1]->AsStringForKeyPath("Command"), "cmd_jump_to_chapter_1");

  // Without a player the entries do nothing.
  Run("cmd_jump_to_chapter_1");

  document->mainWindowController_ = player;
  ASSERT_TRUE(document->PlayerController());
  // The change comes after the build, so the command must still seek to 10'000'000, the time it
  // was built with.
  intro->time = 90'000'000;
  Run("cmd_jump_to_chapter_1");
  Run("cmd_jump_to_chapter_0");
  EXPECT_EQ(player->seeks, (std::vector<int64_t>{50'000'000, 10'000'000}));

  // Building again takes the chapters as they are then.
  document->BuildChaptersMenu(menu);
  Run("cmd_jump_to_chapter_0");
  EXPECT_EQ(player->seeks.back(), 90'000'000);
}

TEST_F(ChaptersMenuTest, AWindowControllerThatIsNoPlayerIsNone) {
  document->mainWindowController_ = Zell::DCreate<FakeWindowController>();
  EXPECT_FALSE(document->PlayerController());
}

}  // namespace
}  // namespace tavrel::test

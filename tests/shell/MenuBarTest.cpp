// The menu bar "Main": read as data it reaches every command of the application's, the document's
// and the player's tables without taking a key the key trackers use, and the windows without a
// menu bar get the same shortcuts; in a player window its items follow the commands' enable tests.

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/resources/DAppResources.h"
#include "core/object/DCreate.h"
#include "core/xml/DXml.h"
#include "document/document/SDocument.h"
#include "mox/MoxFixtures.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
#include "views/menu/DMenuBar.h"
#include "views/menu/DMenuItem.h"
#include "views/menu/KeyGesture.h"
#include "views/window/DWindow.h"

namespace {

// The commands that the menus name directly: the application's table, the document's transport,
// volume, mute and solo, display and subtitle rows, the player's close and size-display rows.
const std::vector<std::string>& MenuCommands() {
  // Built once and kept for the whole run. A command added to one of the tables has to be added
  // here as well, since the test checks these names and does not read the tables themselves.
  static const std::vector<std::string> names = {
      // application
      "cmd_open", "cmd_add_secondary_audio", "cmd_add_secondary_subtitle", "cmd_quit", "cmd_about", "cmd_open_url",
      "cmd_play_all", "cmd_show_inspector", "cmd_show_meters", "cmd_show_progress_window", "cmd_mute_file_menu",
      "cmd_mute_track_menu", "cmd_mute_channel_menu", "cmd_solo_file_menu", "cmd_solo_track_menu",
      "cmd_solo_channel_menu", "cmd_export_image", "cmd_export_movie", "cmd_export_itunes_pkg",
      "cmd_show_inspector_container", "cmd_show_inspector_video", "cmd_show_inspector_audio",
      "cmd_show_inspector_subtitle", "cmd_show_inspector_time", "cmd_toggle_show_fps", "cmd_report_problem_file",
      "cmd_gather_support_documents", "cmd_window_players",
      // document: volume, transport, marks, view
      "cmd_inc_volume", "cmd_dec_volume", "cmd_toggle_mute", "cmd_toggle_mute_inactives", "cmd_toggle_play", "cmd_ffwd",
      "cmd_stop", "cmd_fbwd", "cmd_slow_fwd", "cmd_slow_bwd", "cmd_step_fwd", "cmd_step_bwd", "cmd_skip_fwd_1",
      "cmd_skip_bwd_1", "cmd_skip_fwd_10", "cmd_skip_bwd_10", "cmd_next_chapter", "cmd_prev_chapter",
      "cmd_chapters_menu", "cmd_jump_start", "cmd_jump_end", "cmd_loop", "cmd_mark_in", "cmd_mark_out",
      "cmd_toggle_fullscreen", "cmd_size_half", "cmd_size_actual", "cmd_size_double", "cmd_size_fit", "cmd_size_inc",
      "cmd_size_dec", "cmd_time_hmsf", "cmd_time_frames", "cmd_time_timecode", "cmd_toggle_time_format",
      "cmd_toggle_time_remain", "cmd_toggle_preview_par", "cmd_toggle_preview_gutters",
      // document: subtitles and captions
      "cmd_subtitle_menu", "cmd_enable_captions",
      // player window
      "cmd_close", "cmd_size_toggle"};
  return names;
}

// The commands of the entries a submenu builds each time it opens, with that submenu's command.
const std::map<std::string, std::string>& BuiltEntries() {
  // The key is the command of an entry and the value is the command of the submenu that builds it.
  // These entries are not looked for in the menu's XML; the test looks for the submenu instead, so
  // several entries can share one, as four do with "cmd_subtitle_menu".
  static const std::map<std::string, std::string> entries = {{"cmd_mute_file", "cmd_mute_file_menu"},
                                                             {"cmd_mute_track", "cmd_mute_track_menu"},
                                                             {"cmd_mute_channel", "cmd_mute_channel_menu"},
                                                             {"cmd_solo_file", "cmd_solo_file_menu"},
                                                             {"cmd_solo_track", "cmd_solo_track_menu"},
                                                             {"cmd_solo_channel", "cmd_solo_channel_menu"},
                                                             {"cmd_no_subtitle", "cmd_subtitle_menu"},
                                                             {"cmd_use_2nd_subtitle", "cmd_subtitle_menu"},
                                                             {"cmd_closed_caption_menu", "cmd_subtitle_menu"},
                                                             {"cmd_set_cc", "cmd_subtitle_menu"},
                                                             {"cmd_zell_open_recent", "cmd_zell_open_recent_menu"},
                                                             {"cmd_raise_player", "cmd_window_players"}};
  return entries;
}

// The keys the player's, inspector's and meter window's key trackers bind: alone, or with any
// modifier for the arrows; Ctrl+O is not the O that marks the out point.
bool IsTrackerKey(QKeyCombination combination) {
  const int key = combination.key();
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  // Shift is missing from this mask on purpose of the rule: Shift+O still counts as the tracker's
  // O, while Ctrl+O returns false here. Arrows skip the test, so Ctrl+Left goes on to the set and
  // counts as a tracker key.
  if (!arrow && (combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  static const std::set<int> keys = {Qt::Key_Space, Qt::Key_J,           Qt::Key_K,           Qt::Key_L,
                                     Qt::Key_Left,  Qt::Key_Right,       Qt::Key_Up,          Qt::Key_Down,
                                     Qt::Key_Comma, Qt::Key_Period,      Qt::Key_I,           Qt::Key_O,
                                     Qt::Key_F11,   Qt::Key_BracketLeft, Qt::Key_BracketRight};
  return keys.count(key) != 0;
}

// The attribute texts as the XML has them; `keys` is empty for an item that names no shortcut.
struct Entry {
  std::string command, keys;
};

// Walks the tree depth first, a parent before its children, and appends to `entries`. The element
// passed in is not itself collected. A child without a Command, such as a plain menu that just
// groups items, adds nothing but is still searched, so commands at any depth are found.
void Collect(const std::shared_ptr<Zell::DXml>& element, std::vector<Entry>& entries) {
  for (int index = 0;; ++index) {
    auto child = element->ChildByIndex(index);
    // A null child is the end of the list; there is no count to compare the index with.
    if (!child) break;
    if (child->Attribute("Command").size()) entries.push_back({child->Attribute("Command"), child->Attribute("Keys")});
    Collect(child, entries);
  }
}

class MenuBarTest : public testing::Test {
 protected:
  // The XML is read as data and no window is made. Both lists are filled anew for each test, since
  // the fixture object is new each time; a missing "Main" or "MainKeys" ends SetUp and the test
  // body is not run.
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    Zell::DAppRes()->LoadViewTemplates("menubar.xml");
    auto bar = Zell::DAppRes()->FindXmlByTagAndName("MenuBar", "Main");
    ASSERT_NE(bar, nullptr);
    Collect(bar, entries_);
    auto bindings = Zell::DAppRes()->FindXmlByTagAndName("KeyBindings", "MainKeys");
    ASSERT_NE(bindings, nullptr);
    Collect(bindings, bindings_);
  }
  bool Names(const std::string& command) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.command == command; });
  }

  std::vector<Entry> entries_, bindings_;
};

TEST_F(MenuBarTest, EveryCommandOfTheTablesIsOnAMenuItem) {
  for (const auto& command : MenuCommands()) EXPECT_TRUE(Names(command)) << command;
  // For a built entry the submenu must be on the bar; the message names both, so a failure shows
  // which entry cannot be reached.
  for (const auto& [entry, submenu] : BuiltEntries()) EXPECT_TRUE(Names(submenu)) << entry << " in " << submenu;
  EXPECT_TRUE(Names("cmd_preferences"));
}

TEST_F(MenuBarTest, NoShortcutTakesATrackerKeyAndTheOtherWindowsGetTheSameOnes) {
  std::map<std::string, std::string> shortcuts;
  for (const auto& entry : entries_) {
    if (entry.keys.empty()) continue;
    std::string error;
    const QKeySequence sequence = Zell::KeyGesture::FromText(entry.keys, error);
    // Exactly one key combination is required. A text that cannot be parsed gives an empty
    // sequence, and a chord of two would have a second part that nobody checks; it also makes
    // sequence[0] valid on the next line.
    ASSERT_EQ(sequence.count(), 1) << entry.keys << ": " << error;
    EXPECT_FALSE(IsTrackerKey(sequence[0])) << entry.command << " takes " << entry.keys;
    // The key of the map is the parsed sequence written out again, not the text from the XML, so
    // two different spellings of the same shortcut still collide. emplace leaves the first entry
    // in place and reports false for the second.
    EXPECT_TRUE(shortcuts.emplace(sequence.toString().toStdString(), entry.command).second)
        << entry.keys << " is taken twice";
  }
  // Without this the loop above would pass on a menu whose Keys attributes were all lost.
  EXPECT_FALSE(shortcuts.empty());
  // Each shortcut becomes a "command keys" string, and both lists are sorted because the order in
  // the XML does not matter. Duplicates count, and the key text is compared as written, so both
  // places must spell a shortcut alike. A binding without keys is not skipped and would show up as
  // a difference.
  std::vector<std::string> menu, bound;
  for (const auto& entry : entries_)
    if (!entry.keys.empty()) menu.push_back(entry.command + " " + entry.keys);
  for (const auto& entry : bindings_) bound.push_back(entry.command + " " + entry.keys);
  std::sort(menu.begin(), menu.end());
  std::sort(bound.begin(), bound.end());
  EXPECT_EQ(bound, menu);
}

// A player window of a generated movie with the product's templates.
class PlayerMenuBarTest : public testing::Test {
 protected:
  // Documents left by an earlier test are closed first, so the movie opened here is the one
  // player. Each link from document to controller to window to menu bar is checked in turn,
  // because the tests use bar_ and window_ without looking again.
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    tavrel::test::CloseDocuments();
    controller_->ApplicationInitialized();
    document_ = controller_->OpenDocument(tavrel::test::FixturePath("quicktime.mov"));
    ASSERT_NE(document_, nullptr);
    auto player = document_->mainWindowController_();
    window_ = std::dynamic_pointer_cast<Zell::DWindow>(player ? player->Window() : nullptr);
    ASSERT_NE(window_, nullptr);
    bar_ = window_->GetMenuBar();
    ASSERT_NE(bar_, nullptr);
  }
  void TearDown() override { tavrel::test::CloseDocuments(); }
  // The item after the application validated it, as its menu does when it opens.
  std::shared_ptr<Zell::DMenuItem> Validated(const std::string& command) {
    auto item = bar_->FindMenuItemByCommand(command);
    EXPECT_NE(item, nullptr) << command;
    if (item) item->Handler()(item, Zell::DMenuItemXp::Validate);
    return item;
  }
  // Validates before reading, since the enabled state is brought up to date by the validation and
  // not by the change that affects it. A command without an item reports a failure and counts as
  // disabled.
  bool Enabled(const std::string& command) {
    auto item = Validated(command);
    return item && item->enabled_();
  }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SDocument> document_;
  std::shared_ptr<Zell::DWindow> window_;
  std::shared_ptr<Zell::DMenuBar> bar_;
};

TEST_F(PlayerMenuBarTest, TheMenusComeFirstAndTheWindowSizerStaysAtTheRight) {
  const auto menus = bar_->Menus();
  // Six named menus and the sizer make seven. The check also keeps `begin() + 6` below within the
  // list.
  ASSERT_GE(menus.size(), 7u);
  std::vector<std::string> titles;
  for (const auto& menu : menus) titles.push_back(menu->title_());
  EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 6),
            (std::vector<std::string>{"File", "View", "Playback", "Audio", "Window", "Help"}));
  EXPECT_EQ(menus.back()->name_(), "WindowSizer");
  EXPECT_EQ(menus.back()->justification_(), "Right");
}

TEST_F(PlayerMenuBarTest, ItemsFollowTheEnableTestsAndAnUnansweredCommandIsDisabled) {
  // The document's and the player's rows.
  EXPECT_TRUE(Enabled("cmd_time_frames"));
  EXPECT_TRUE(Enabled("cmd_toggle_preview_par"));
  EXPECT_FALSE(Enabled("cmd_mark_in"));  // inspect mode
  EXPECT_TRUE(Enabled("cmd_size_toggle"));
  EXPECT_TRUE(Enabled("cmd_close"));
  EXPECT_EQ(Validated("cmd_toggle_fullscreen")->title_(), "Enter Full Screen");
  // The same item is asked again after the mode changes: it was disabled in inspect mode and must
  // be enabled in edit mode, which shows that the answer follows the document and is not fixed
  // when the menu is built.
  document_->editMode = SDocument::kEditMode;
  EXPECT_TRUE(Enabled("cmd_mark_in"));

  // Index 5 is "Help", the sixth title in the order that the test above checks. The stray item is
  // put on a real menu of this window, so its command is looked up as any other item's would be,
  // and nobody answers it.
  auto help = bar_->Menus()[5];
  auto stray = Zell::DCreate<Zell::DMenuItem>();
  stray->title_ = std::string("Nobody's");
  stray->command_ = std::string("cmd_nobody_registered");
  help->AddMenuItem(stray);
  stray->Handler()(stray, Zell::DMenuItemXp::Validate);
  EXPECT_FALSE(stray->enabled_());

  // The document's mute menu is the document's own: it is enabled and builds its entries.
  auto muteFile = Validated("cmd_mute_file_menu");
  // Validation has to do two things for this item: enable it and fill it. The first entry is read
  // below, so an empty list must stop the test here.
  ASSERT_NE(muteFile, nullptr);
  EXPECT_TRUE(muteFile->enabled_());
  ASSERT_FALSE(muteFile->MenuItems().empty());
  EXPECT_EQ(muteFile->MenuItems()[0]->command_(), "cmd_mute_file");
}

// Open is Ctrl+O; the keys the player's tracker answers are shown beside their items without
// becoming shortcuts, which would take them from the tracker.
TEST_F(PlayerMenuBarTest, OpenIsCtrlOAndThePlayersKeysAreShownBesideTheirItems) {
  // Reads the text the platform menu shows, in which a tab parts the title from the key. A missing
  // item gives an empty string, so the comparison fails with the command named instead of
  // crashing.
  const auto text = [&](const std::string& command) {
    auto item = bar_->FindMenuItemByCommand(command);
    return item && item->PlatformMenuItem() ? item->PlatformMenuItem()->text().toStdString() : std::string();
  };
  // The native form is used on both sides because the way a key is written differs between
  // platforms.
  const QString ctrlO = QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText);
  EXPECT_EQ(text("cmd_open"), "Open...\t" + ctrlO.toStdString());
  const std::pair<const char*, const char*> shown[] = {{"cmd_toggle_play", "Space"},
                                                       {"cmd_toggle_fullscreen", "F11"},
                                                       {"cmd_ffwd", "L"},
                                                       {"cmd_fbwd", "J"},
                                                       {"cmd_stop", "K"},
                                                       {"cmd_step_fwd", "Right"},
                                                       {"cmd_step_bwd", "Left"},
                                                       {"cmd_mark_in", "I"},
                                                       {"cmd_mark_out", "O"}};
  for (const auto& [command, key] : shown) {
    const std::string entry = text(command);
    // Takes what follows the tab. If there is no tab, find gives npos, adding 1 wraps to 0 and the
    // whole title is compared, which then fails as it should.
    EXPECT_EQ(entry.substr(entry.find('\t') + 1),
              QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::NativeText).toStdString())
        << command << ": " << entry;
  }
  // The other half of the rule: a key shown beside an item must not be a live shortcut on the
  // window's actions, or Qt would take the key before the tracker sees it.
  for (QAction* action : window_->GetPlatformWindow()->actions())
    if (!action->shortcut().isEmpty())
      EXPECT_FALSE(IsTrackerKey(action->shortcut()[0])) << action->shortcut().toString().toStdString();
}

// The Window menu's "Players" lists each player window as it is titled; an entry raises its window.
TEST_F(PlayerMenuBarTest, TheWindowMenuListsTheOpenPlayers) {
  auto second = controller_->OpenDocument(tavrel::test::FixturePath("tone.wav"));
  ASSERT_NE(second, nullptr);
  // The item is on no menu bar; RebuildPlayersMenu needs just an item to fill. The two entries are
  // expected in the order in which the documents were opened.
  auto players = Zell::DCreate<Zell::DMenuItem>();
  SAppController::RebuildPlayersMenu(players);
  ASSERT_EQ(players->MenuItems().size(), 2u);
  EXPECT_EQ(players->MenuItems()[0]->title_(), "quicktime.mov - Tavrel");
  EXPECT_EQ(players->MenuItems()[1]->title_(), "tone.wav - Tavrel");
  for (const auto& entry : players->MenuItems()) EXPECT_EQ(entry->command_(), SAppController::kRaisePlayerCommand);
  // Built again, it holds the players of now.
  tavrel::test::CloseDocuments();
  // The same item is filled a second time. The two old entries must go, not stay beside the new
  // ones, and with no player open the list is empty.
  SAppController::RebuildPlayersMenu(players);
  EXPECT_TRUE(players->MenuItems().empty());
}

// Uses no fixture, so it loads both template files itself. No document is open here: the welcome
// window must offer its commands from the template alone.
TEST(WelcomeMenuBarTest, TheWelcomeWindowCarriesTheMenuBar) {
  tavrel::test::QtApplication();
  tavrel::test::ProductApplication();
  Zell::DAppRes()->LoadViewTemplates("menubar.xml");
  Zell::DAppRes()->LoadViewTemplates("splash.xml");
  auto window = Zell::DWindow::CreateFromTemplate("Splash");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetMenuBar(), nullptr);
  EXPECT_NE(window->GetMenuBar()->FindMenuItemByCommand("cmd_open"), nullptr);
  EXPECT_NE(window->GetMenuBar()->FindMenuItemByCommand("cmd_about"), nullptr);
}

}  // namespace

// The application's command table: which rows are enabled with and without a frontmost document,
// their menu titles, "Play All", the export guards, the quit with exports still waiting, and the
// inspector, meter, progress and About windows the commands show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>
#include <QDialog>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "StandInPlayer.h"
#include "app/command/DCommand.h"
#include "app/screens/DScreenSet.h"
#include "app/workspace/DWorkspace.h"
#include "app/controller/DWindowBase.h"
#include "core/object/DCreate.h"
#include "core/properties/DPropertyT.h"
#include "document/document/IExportSession.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/MoxFixtures.h"
#include "shell/SAboutBoxController.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
#include "views/WindowStandIns.h"
#include "views/alert/DAlert.h"
#include "views/menu/DMenuItem.h"
#include "views/window/DWindow.h"

namespace {

// A document made by hand: an asset with or without video, or no presentation at all.
class HandMadeDocument : public SDocument {
 public:
  enum class Content { kVideo, kAudioOnly, kNoAsset };
  // With kNoAsset the presentation property itself stays empty, which differs from a presentation
  // whose asset is empty. With kAudioOnly the asset exists but gets no video track. The
  // presentation is assigned last, once its links are in place.
  explicit HandMadeDocument(Content content = Content::kVideo) {
    if (content == Content::kNoAsset) return;
    auto current = Zell::DCreate<SPresentation>();
    current->asset = Zell::DCreate<MoxAsset>();
    if (content == Content::kVideo) current->asset()->videoTrack = Zell::DCreate<MoxVideoTrack>();
    presentation = current;
  }
};

// A session in the state given, as the export queue holds them.
class SessionInState : public Zell::DObject, public Tavrel::IExportSession {
 public:
  // Starting changes nothing, so a session keeps the state a test gave it and the quit check sees
  // exactly that state.
  void Start() override {}
  Zell::DPropertyT<int> currentState{this, kCurrentState, 1};
};

// Refuses to close, which makes TryToClose useless for getting rid of it; it has to be removed
// from the application directly.
class RefusingController : public tavrel::test::StandInController {
 public:
  bool ShouldClose() override { return false; }
};

// Runs commands by name against a new controller for each test, with the two outward effects
// caught: alerts are answered and recorded in alerts_, and a quit only raises quits_. The
// application object and its documents and windows are shared between tests, so both ends of a
// test clear them.
class AppCommandTableTest : public testing::Test {
 protected:
  // The Qt application comes first because Qt widgets cannot be made without one. Documents left
  // by an earlier test are closed before the controller's commands are registered.
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    tavrel::test::CloseDocuments();
    // The runner reads press_ when an alert appears, not when it is installed, so a test can
    // change the answer between two commands. It holds a pointer to this fixture and must not
    // outlive it.
    Zell::DAlert::SetModalRunner(
        [this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog, press_)); });
    controller_->SetQuitter([this] { ++quits_; });
    controller_->RegisterCommands();
  }
  void TearDown() override {
    // The runner is set for the whole process, so it is taken out before the fixture it points to
    // is destroyed.
    Zell::DAlert::SetModalRunner(nullptr);
    for (const auto& controller : Zell::DApp()->WindowControllers()) {
      // Controllers are asked to close in the normal way first. One that refuses is skipped here,
      // since asking would leave it registered.
      if (!std::dynamic_pointer_cast<RefusingController>(controller)) controller->TryToClose();
    }
    // Whatever is still registered after the closing, the refusing controllers included, is
    // dropped without being asked, so the next test starts with no windows.
    for (const auto& controller : Zell::DApp()->WindowControllers()) Zell::DApp()->RemoveWindowController(controller);
    tavrel::test::CloseDocuments();
  }

  // Returns null for an unknown name after recording a failure. ASSERT cannot be used in a
  // function that returns a value, so Enabled, Perform and Title test the pointer themselves and a
  // missing row fails the test without crashing it.
  std::shared_ptr<Zell::DCommand> Command(const std::string& name) {
    auto command = controller_->FindCommand(name);
    EXPECT_NE(command, nullptr) << name << " is not registered";
    return command;
  }
  bool Enabled(const std::string& name) {
    auto command = Command(name);
    return command && command->CanExecute();
  }
  // Executes without asking CanExecute, so a test can reach the guards inside a command whose row
  // is disabled. The command gets no sender.
  void Perform(const std::string& name) {
    if (auto command = Command(name)) command->Execute(nullptr);
  }
  // The title the row's updater gives a menu item.
  std::string Title(const std::string& name) {
    auto item = Zell::DCreate<Zell::DMenuItem>();
    // A marker title: if it comes back, the updater did not set one, or the command was not found.
    item->title_ = std::string("unchanged");
    if (auto command = Command(name)) command->UpdateMenuItem(item);
    return item->title_();
  }
  // The document added last becomes the frontmost one, so a second call puts its document in front
  // of the first. The result lets a test change the document's links afterwards.
  std::shared_ptr<HandMadeDocument> Frontmost(HandMadeDocument::Content content) {
    auto document = Zell::DCreate<HandMadeDocument>(content);
    Zell::DApp()->AddDocument(document);
    return document;
  }

  // Made together with the fixture, so it already exists when SetUp runs.
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::vector<tavrel::test::SeenAlert> alerts_;
  std::string press_;
  // Counts how often the controller went through with quitting; the test process itself goes on.
  int quits_ = 0;
};

TEST_F(AppCommandTableTest, TheRowsAreRegisteredInTheTablesOrder) {
  // The whole list is compared, so a command that is added, removed or moved in the controller
  // needs the same change here.
  const std::vector<std::string> table = {"cmd_open",
                                          "cmd_add_secondary_audio",
                                          "cmd_add_secondary_subtitle",
                                          "cmd_quit",
                                          "cmd_about",
                                          "cmd_open_url",
                                          "cmd_play_all",
                                          "cmd_show_inspector",
                                          "cmd_show_meters",
                                          "cmd_show_progress_window",
                                          "cmd_window_players",
                                          "cmd_raise_player",
                                          "cmd_mute_file_menu",
                                          "cmd_mute_track_menu",
                                          "cmd_mute_channel_menu",
                                          "cmd_solo_file_menu",
                                          "cmd_solo_track_menu",
                                          "cmd_solo_channel_menu",
                                          "cmd_export_image",
                                          "cmd_export_movie",
                                          "cmd_export_itunes_pkg",
                                          "cmd_show_inspector_container",
                                          "cmd_show_inspector_video",
                                          "cmd_show_inspector_audio",
                                          "cmd_show_inspector_subtitle",
                                          "cmd_show_inspector_time",
                                          "cmd_toggle_show_fps",
                                          "cmd_zell_open_recent",
                                          "cmd_report_problem_file",
                                          "cmd_gather_support_documents"};
  EXPECT_EQ(controller_->RegisteredCommands(), table);
  // The list of names and the group that looks commands up are separate answers of the controller,
  // so each name is checked in the group too.
  for (const auto& name : table) EXPECT_NE(controller_->CommandGroup()->FindCommand(name), nullptr) << name;
}

TEST_F(AppCommandTableTest, WithoutADocumentOnlyTheApplicationsOwnRowsAreEnabled) {
  for (const char* name :
       {"cmd_add_secondary_audio", "cmd_add_secondary_subtitle", "cmd_show_inspector", "cmd_show_meters",
        "cmd_show_inspector_container", "cmd_show_inspector_video", "cmd_show_inspector_audio",
        "cmd_show_inspector_subtitle", "cmd_show_inspector_time", "cmd_export_image", "cmd_export_movie",
        "cmd_export_itunes_pkg", "cmd_toggle_show_fps", "cmd_play_all", "cmd_mute_file_menu", "cmd_solo_channel_menu"})
    EXPECT_FALSE(Enabled(name)) << name;
  // Opening an address or a recent file stays enabled although there is no item here to supply the
  // address or path; executed without a sender, those two commands do nothing.
  for (const char* name : {"cmd_open", "cmd_quit", "cmd_about", "cmd_show_progress_window", "cmd_report_problem_file",
                           "cmd_gather_support_documents", "cmd_open_url", "cmd_zell_open_recent"})
    EXPECT_TRUE(Enabled(name)) << name;
  // With no document and no window to ask, the titles still have to be set, and each takes the
  // form that starts the action.
  EXPECT_EQ(Title("cmd_play_all"), "Play All");
  EXPECT_EQ(Title("cmd_show_inspector"), "Show Inspector");
  EXPECT_EQ(Title("cmd_show_meters"), "Show Audio Meters");
  EXPECT_EQ(Title("cmd_show_progress_window"), "Show Progress Window");
}

TEST_F(AppCommandTableTest, WithoutADocumentTheMuteAndSoloMenusAreEmpty) {
  for (const char* name : {"cmd_mute_file_menu", "cmd_mute_track_menu", "cmd_mute_channel_menu", "cmd_solo_file_menu",
                           "cmd_solo_track_menu", "cmd_solo_channel_menu"}) {
    auto menu = Zell::DCreate<Zell::DMenuItem>();
    // Stands for the content of an earlier update. The updater must empty the menu before filling
    // it, or rows of a closed document would stay.
    menu->AddMenuItemWithTitle("left over", "cmd_mute_file");
    // Without this check the test could pass just because the item was never added.
    ASSERT_EQ(menu->MenuItems().size(), 1u);
    Command(name)->UpdateMenuItem(menu);
    EXPECT_TRUE(menu->MenuItems().empty()) << name;
  }
}

// The frontmost document's presentation, asset and video track, each empty where a link is missing.
TEST_F(AppCommandTableTest, TheFrontmostObjectsFollowTheFrontmostDocumentsLinks) {
  EXPECT_EQ(SAppController::FrontmostPresentation(), nullptr);
  EXPECT_EQ(SAppController::FrontmostAsset(), nullptr);
  const auto noAsset = Frontmost(HandMadeDocument::Content::kNoAsset);
  EXPECT_EQ(SAppController::FrontmostPresentation(), nullptr);
  EXPECT_EQ(SAppController::FrontmostAsset(), nullptr);
  // The second way to have no asset: the presentation exists and must be returned, while the asset
  // lookup stops at the empty link.
  auto bare = Zell::DCreate<SPresentation>();
  bare->asset = std::shared_ptr<MoxAsset>();
  noAsset->presentation = bare;
  EXPECT_EQ(SAppController::FrontmostPresentation(), bare);
  EXPECT_EQ(SAppController::FrontmostAsset(), nullptr);
  const auto audio = Frontmost(HandMadeDocument::Content::kAudioOnly);
  // Stops the test here if the new document did not come to the front, since the following lines
  // compare against its links.
  ASSERT_EQ(SAppController::FrontmostDocument(), audio);
  EXPECT_EQ(SAppController::FrontmostPresentation(), audio->presentation());
  EXPECT_EQ(SAppController::FrontmostAsset(), audio->presentation()->asset());
  // The comparison above would also hold if both sides were null, so the asset is checked on its
  // own.
  EXPECT_NE(SAppController::FrontmostAsset(), nullptr);
  EXPECT_EQ(SAppController::FrontmostVideoTrack(), nullptr);
}

TEST_F(AppCommandTableTest, AVideoDocumentEnablesTheDocumentRows) {
  Frontmost(HandMadeDocument::Content::kVideo);
  for (const char* name :
       {"cmd_add_secondary_audio", "cmd_add_secondary_subtitle", "cmd_show_inspector", "cmd_show_meters",
        "cmd_show_inspector_time", "cmd_export_image", "cmd_export_movie", "cmd_export_itunes_pkg"})
    EXPECT_TRUE(Enabled(name)) << name;
  // No player: neither the frames-per-second row nor "Play All".
  EXPECT_FALSE(Enabled("cmd_toggle_show_fps"));
  EXPECT_FALSE(Enabled("cmd_play_all"));
}

// A movie export needs no picture, whereas exporting an image and adding a subtitle depend on the
// video track. The image row is disabled for that reason, and its command checks again when
// performed directly.
TEST_F(AppCommandTableTest, AnAudioOnlyDocumentExportsAMovieButNoFrame) {
  Frontmost(HandMadeDocument::Content::kAudioOnly);
  EXPECT_TRUE(Enabled("cmd_export_movie"));
  EXPECT_FALSE(Enabled("cmd_export_image"));
  EXPECT_FALSE(Enabled("cmd_add_secondary_subtitle"));
  EXPECT_EQ(SAppController::FrontmostVideoTrack(), nullptr);
  // Performed by name all the same, the export says why nothing happens.
  Perform("cmd_export_image");
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "No video frame to export");
  EXPECT_EQ(alerts_[0].informative, "");
}

TEST_F(AppCommandTableTest, WithoutAPresentationAssetTheExportsShowTheirErrors) {
  Frontmost(HandMadeDocument::Content::kNoAsset);
  // The row only depends on a document being in front, even one with no presentation. The missing
  // asset is therefore found when the command runs, and has to be reported there.
  EXPECT_TRUE(Enabled("cmd_export_movie"));
  Perform("cmd_export_movie");
  Perform("cmd_export_itunes_pkg");
  ASSERT_EQ(alerts_.size(), 2u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "No document to export");
  EXPECT_EQ(alerts_[0].informative, "");
  // The package export has its own wording, so the two messages are not interchangeable; alerts_
  // keeps them in the order the commands ran.
  EXPECT_EQ(alerts_[1].message, "There is no document to export.");
}

TEST_F(AppCommandTableTest, PlayAllPlaysBothPlayersAtNormalSpeedThenPausesThem) {
  std::vector<std::shared_ptr<tavrel::test::StandInPlayer>> players = {Zell::DCreate<tavrel::test::StandInPlayer>(),
                                                                       Zell::DCreate<tavrel::test::StandInPlayer>()};
  // The players are not handed to the controller, which has to find them through the application.
  for (auto& player : players) player->SetWindow(Zell::DCreate<tavrel::test::StandInWindow>());
  // One player runs at four times normal speed and the other stands still. As not all are playing,
  // the first command must start them rather than pause: speeds go from 4 and 0 to 1 and 1, and
  // the second command takes both to 0.
  players[0]->speed = 4.0;
  EXPECT_TRUE(Enabled("cmd_play_all"));
  EXPECT_EQ(Title("cmd_play_all"), "Play All");
  Perform("cmd_play_all");
  EXPECT_EQ(players[0]->speed, 1.0);
  EXPECT_EQ(players[1]->speed, 1.0);
  // The title is worked out from the players' present state, so it changes as soon as they play
  // and turns back once they stop.
  EXPECT_EQ(Title("cmd_play_all"), "Pause All");
  Perform("cmd_play_all");
  EXPECT_EQ(players[0]->speed, 0.0);
  EXPECT_EQ(players[1]->speed, 0.0);
  EXPECT_EQ(Title("cmd_play_all"), "Play All");
}

TEST_F(AppCommandTableTest, AnItemsAddressOpensInTheBrowserOnlyAsHttpOrHttps) {
  std::vector<std::string> opened;
  // Replaces the launcher for the whole process and keeps the previous one. The function refers to
  // the local list, so the previous launcher must be back before this test returns.
  auto previous = Zell::DWorkspace::SetLauncher({[&opened](const QUrl& url) {
                                                   opened.push_back(url.toString().toStdString());
                                                   return true;
                                                 },
                                                 nullptr});
  auto item = Zell::DCreate<Zell::DMenuItem>();
  // Only the first address has an accepted scheme; the file and script addresses must be dropped
  // before the launcher is called.
  for (const char* address : {"https://www.quillmarsh.com/tavrel", "file:///etc/passwd", "javascript:alert(1)"}) {
    item->SetStringForKeyPath(SAppController::kUrl, address);
    Command("cmd_open_url")->Execute(item);
  }
  // Without a sender there is no address to read, so nothing may be launched.
  Command("cmd_open_url")->Execute(nullptr);
  Zell::DWorkspace::SetLauncher(previous);
  // Comparing the whole list shows that there was exactly one launch and that the address arrived
  // unchanged.
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.quillmarsh.com/tavrel"});
}

// A desktop without a browser: the alert names the page; a refused address is only logged.
TEST_F(AppCommandTableTest, WithoutABrowserTheAlertNamesThePage) {
  // Reports failure for every address, as a desktop does that has nothing to open a page with.
  auto previous = Zell::DWorkspace::SetLauncher({[](const QUrl&) { return false; }, nullptr});
  auto item = Zell::DCreate<Zell::DMenuItem>();
  for (const char* address : {"https://www.quillmarsh.com/tavrel", "javascript:alert(1)"}) {
    item->SetStringForKeyPath(SAppController::kUrl, address);
    Command("cmd_open_url")->Execute(item);
  }
  // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
  // skip this line.
  Zell::DWorkspace::SetLauncher(previous);
  // Two commands but one alert: the refused address never gets as far as a launch that could fail.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "The page could not be opened.");
  EXPECT_EQ(alerts_[0].informative,
            "No web browser could be started for https://www.quillmarsh.com/tavrel. Open the address in a browser "
            "yourself.");
}

TEST_F(AppCommandTableTest, ARecentItemOpensItsPath) {
  auto item = Zell::DCreate<Zell::DMenuItem>();
  // The menu item carries the file's path under kPath, and the command reads it from its sender.
  item->SetStringForKeyPath(SAppController::kPath, tavrel::test::FixturePath("tone.wav"));
  Command("cmd_zell_open_recent")->Execute(item);
  // No sender means no path: the count of one document below shows that this call opens nothing
  // and raises no alert.
  Command("cmd_zell_open_recent")->Execute(nullptr);
  ASSERT_EQ(Zell::DApp()->Documents().size(), 1u);
  EXPECT_EQ(Zell::DApp()->Documents()[0]->path_(), tavrel::test::FixturePath("tone.wav"));
  EXPECT_TRUE(alerts_.empty());
}

// --- Quit ---

class QuitTest : public AppCommandTableTest {
 protected:
  // Adds the session straight to the controller's list instead of queueing it, so nothing starts
  // it and the state stays as given.
  std::shared_ptr<SessionInState> Queue(int state) {
    auto session = Zell::DCreate<SessionInState>();
    session->currentState = state;
    controller_->exportSessions_()->Add(session);
    return session;
  }
  std::shared_ptr<tavrel::test::StandInController> OpenWindow() {
    auto window = Zell::DCreate<tavrel::test::StandInController>();
    window->SetWindow(Zell::DCreate<tavrel::test::StandInWindow>());
    window->ShowWindow();
    return window;
  }
  // Compares object identity in the application's list. The tests keep their own pointer to the
  // window's controller, so a false answer means it was unregistered, not merely destroyed.
  bool Registered(const std::shared_ptr<Zell::DWindowController>& controller) {
    for (const auto& registered : Zell::DApp()->WindowControllers())
      if (registered == controller) return true;
    return false;
  }
};

TEST_F(QuitTest, AWaitingExportAsksFirstAndCancelKeepsEverything) {
  // An ended export stands before the waiting one, so the check must look past the first session
  // to find the one that would be lost.
  Queue(Tavrel::IExportSession::kEnded);
  Queue(1);  // set up, waiting for its turn
  auto window = OpenWindow();
  press_ = "Cancel";
  Perform("cmd_quit");
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Exports Active");
  EXPECT_EQ(alerts_[0].message, "There are files still being exported. If you quit, they will be cancelled.");
  EXPECT_EQ(alerts_[0].informative, "Are you sure you want to quit?");
  EXPECT_EQ(alerts_[0].buttons, (std::vector<std::string>{"Quit", "Cancel"}));
  // The question comes before any window is closed. After Cancel nothing has been undone: the
  // window is still registered and visible, and the quit was not carried out.
  EXPECT_EQ(quits_, 0);
  EXPECT_TRUE(Registered(window));
  EXPECT_TRUE(window->IsWindowVisible());

  press_ = "Quit";
  Perform("cmd_quit");
  // The waiting session is still in the list, so the second attempt asks again; two alerts in
  // total, one for each attempt.
  EXPECT_EQ(alerts_.size(), 2u);
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(Registered(window));
}

TEST_F(QuitTest, WithEveryExportEndedItQuitsAtOnce) {
  Queue(Tavrel::IExportSession::kEnded);
  // Objects that are no export sessions do not count.
  controller_->exportSessions_()->Add(Zell::DCreate<Zell::DObject>());
  auto window = OpenWindow();
  Perform("cmd_quit");
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(quits_, 1);
  // Quitting without a question still closes the windows, just as after a confirmed one.
  EXPECT_FALSE(Registered(window));
}

TEST_F(QuitTest, AWindowThatRefusesToCloseStopsTheQuitSilently) {
  auto refusing = Zell::DCreate<RefusingController>();
  refusing->SetWindow(Zell::DCreate<tavrel::test::StandInWindow>());
  Perform("cmd_quit");
  // No exports are queued, so there is no question, and the refusal itself is not reported either;
  // the only effect is that the quit does not happen.
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(quits_, 0);
  EXPECT_TRUE(Registered(refusing));
  // Closing cannot take this controller out of the application, so it is removed directly.
  Zell::DApp()->RemoveWindowController(refusing);
}

// --- Windows ---

class WindowCommandsTest : public AppCommandTableTest {
 protected:
  // The base set-up must come first: it makes the Qt application and registers the commands. The
  // video document is added because the inspector and meter rows are disabled without one.
  void SetUp() override {
    AppCommandTableTest::SetUp();
    controller_->ApplicationInitialized();
    Frontmost(HandMadeDocument::Content::kVideo);
  }
  // Gives null when the controller is missing, has no window, or has a window of another type, so
  // a test can check one pointer instead of each link.
  static QWidget* Widget(const std::shared_ptr<Zell::DWindowController>& controller) {
    auto window = controller ? std::dynamic_pointer_cast<Zell::DWindow>(controller->Window()) : nullptr;
    return window ? window->GetPlatformWindow() : nullptr;
  }
};

TEST_F(WindowCommandsTest, TheMetersShowWithoutTheFocusAndHideWhenShown) {
  // The meters are made on first use, not when the application starts.
  EXPECT_EQ(controller_->MetersController(), nullptr);
  Perform("cmd_show_meters");
  const auto meters = controller_->MetersController();
  ASSERT_NE(meters, nullptr);
  EXPECT_TRUE(meters->IsWindowVisible());
  ASSERT_NE(Widget(meters), nullptr);
  // This Qt attribute shows a window without activating it, so the meters do not take the keyboard
  // focus from the player; the next line checks the result.
  EXPECT_TRUE(Widget(meters)->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(meters->Window()->IsFrontmost());
  EXPECT_EQ(Title("cmd_show_meters"), "Hide Audio Meters");

  Perform("cmd_show_meters");
  // Hiding keeps the controller, so the same window can be shown again later.
  EXPECT_EQ(controller_->MetersController(), meters);
  EXPECT_FALSE(meters->IsWindowVisible());
  EXPECT_EQ(Title("cmd_show_meters"), "Show Audio Meters");
}

TEST_F(WindowCommandsTest, AnInspectorTabCommandShowsTheHiddenInspectorInFrontOnItsTab) {
  Perform("cmd_show_inspector");
  auto inspector = controller_->Inspector();
  ASSERT_NE(inspector, nullptr);
  EXPECT_TRUE(inspector->IsWindowVisible());
  EXPECT_EQ(Title("cmd_show_inspector"), "Hide Inspector");
  Perform("cmd_show_inspector");
  EXPECT_FALSE(inspector->IsWindowVisible());
  EXPECT_EQ(Title("cmd_show_inspector"), "Show Inspector");

  Perform("cmd_show_inspector_audio");
  // The hidden inspector is brought back rather than replaced. The tab commands differ from the
  // plain inspector command in that they never hide it.
  EXPECT_EQ(controller_->Inspector(), inspector);
  EXPECT_TRUE(inspector->IsWindowVisible());
  EXPECT_TRUE(inspector->Window()->IsFrontmost());
  EXPECT_EQ(inspector->selectedTab_(), SInspectorController::TabType::Audio);
  // While shown it stays shown.
  Perform("cmd_show_inspector_time");
  EXPECT_TRUE(inspector->IsWindowVisible());
  EXPECT_EQ(inspector->selectedTab_(), SInspectorController::TabType::Time);
}

TEST_F(WindowCommandsTest, TheInspectorsClosingEmptiesInspector) {
  Perform("cmd_show_inspector_video");
  auto inspector = controller_->Inspector();
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(controller_->inspector_(), inspector);
  EXPECT_TRUE(inspector->TryToClose());
  // Closing differs from hiding: a hidden inspector stays in the property for reuse, a closed one
  // is let go. Otherwise the next command would work on a closed window.
  EXPECT_EQ(controller_->inspector_(), nullptr);
  EXPECT_EQ(Title("cmd_show_inspector"), "Show Inspector");
  // The next use makes a new one.
  Perform("cmd_show_inspector");
  EXPECT_NE(controller_->Inspector(), nullptr);
  // The local pointer keeps the old inspector alive, so a new one cannot be given the same address
  // and the comparison is reliable.
  EXPECT_NE(controller_->Inspector(), inspector);
}

TEST_F(WindowCommandsTest, TheProgressWindowsTitleFollowsTheWindow) {
  EXPECT_EQ(Title("cmd_show_progress_window"), "Show Progress Window");
  Perform("cmd_show_progress_window");
  ASSERT_NE(controller_->ProgressController(), nullptr);
  EXPECT_TRUE(controller_->ProgressController()->IsWindowVisible());
  EXPECT_EQ(Title("cmd_show_progress_window"), "Hide Progress Window");
  Perform("cmd_show_progress_window");
  // A window that exists but is hidden gives the same title as one never made: visibility decides.
  EXPECT_EQ(Title("cmd_show_progress_window"), "Show Progress Window");
}

TEST_F(WindowCommandsTest, EachAboutCommandShowsOneMoreCentredAboutWindow) {
  // Searches the application's list afresh on each call, so it follows windows as they open and
  // close. The controller offers no access of its own here, as several About windows can exist at
  // once.
  auto abouts = [] {
    std::vector<std::shared_ptr<SAboutBoxController>> found;
    for (const auto& controller : Zell::DApp()->WindowControllers())
      if (auto about = std::dynamic_pointer_cast<SAboutBoxController>(controller)) found.push_back(about);
    return found;
  };
  Perform("cmd_about");
  Perform("cmd_about");
  const auto shown = abouts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0]->Window(), shown[1]->Window());
  for (const auto& about : shown) {
    auto window = std::dynamic_pointer_cast<Zell::DWindow>(about->Window());
    ASSERT_NE(window, nullptr);
    // A platform window may become visible only after events have been processed, so its frame is
    // read after waiting for that.
    ASSERT_TRUE(tavrel::test::WaitFor([&] { return window->GetPlatformWindow()->isVisible(); }));
    const Zell::DRect usable = Zell::DScreens()->ScreenForWindow(window)->usableFrame_();
    const Zell::DRect frame = window->Frame();
    // Compares the centres, origin plus half the size, on both axes. The tolerance of one unit
    // leaves room for whole-pixel positions: a 401 wide window at 760 has its centre at 960.5, not
    // 960.
    EXPECT_NEAR(frame.origin.x + frame.size.width / 2, usable.origin.x + usable.size.width / 2, 1.0);
    EXPECT_NEAR(frame.origin.y + frame.size.height / 2, usable.origin.y + usable.size.height / 2, 1.0);
  }
  // Nothing else holds them: the closed window's controller leaves the application.
  shown[0]->TryToClose();
  // The local list still holds both controllers, so the count of one shows that closing took the
  // first out of the application's list and left the second alone.
  EXPECT_EQ(abouts().size(), 1u);
}

}  // namespace

// The inspector's command table: its 30 commands in order, the lookup that falls through to the
// player and the document, the commands that act here (the file's location and the window), and
// the enable tests of the metadata and audio track commands.

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "app/workspace/DWorkspace.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "views/controls/DTableView.h"

namespace {

using Mode = SPresentation::ExportModes;

// The registration test compares this list with RegisteredCommands() element by element, so a
// command that is added, dropped or moved in the inspector needs the same change at the same place
// here. Its size is also the expected count of the command group.
const std::vector<std::string> kCommandTable = {
    "cmd_show_in_filesystem",
    "cmd_copy_url_to_clipboard",
    "cmd_pathcontrol_show_in_filesystem",
    "cmd_remove_secondary_audio",
    "cmd_show_secondary_audio_in_filesystem",
    "cmd_copy_secondary_audio_url_to_clipboard",
    "cmd_remove_secondary_subtitle",
    "cmd_show_secondary_subtitle_in_filesystem",
    "cmd_copy_secondary_subtitle_url_to_clipboard",
    "cmd_close",
    "cmd_show_xml_filetabmetadata",
    "cmd_show_html_filetabmetadata",
    "cmd_show_url_filetabmetadata",
    "cmd_video_revert",
    "cmd_add_audio_track",
    "cmd_remove_audio_track",
    "cmd_audio_tab_revert",
    "cmd_audio_tab_move_up",
    "cmd_audio_tab_move_down",
    "cmd_audio_tab_join",
    "cmd_audio_tab_split",
    "cmd_add_trim",
    "cmd_remove_trim",
    "cmd_go_trim_in",
    "cmd_go_trim_out",
    "cmd_add_container_metadata",
    "cmd_remove_container_metadata",
    "cmd_add_chapter",
    "cmd_remove_chapter",
    "cmd_go_chapter",
};

// SetUp opens the document but leaves inspector_ null, because the tests need inspectors from
// different templates: the plain tests take the shown one, and MetadataEnableTest attaches one
// with named views. Perform and Enabled dereference inspector_ unchecked, so it has to be assigned
// before either is called.
class InspectorCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    document_ = tavrel::test::OpenShownDocument("quicktime.mov");
    // The first function accepts a URL and drops it; the second collects the items in revealed_,
    // so the tests see what would have gone to the desktop. The second holds this, so the launcher
    // must not outlive the fixture.
    previousLauncher_ = Zell::DWorkspace::SetLauncher({[](const QUrl&) { return true; },
                                                       [this](const std::vector<std::string>& items) {
                                                         revealed_.insert(revealed_.end(), items.begin(), items.end());
                                                         return true;
                                                       }});
  }
  void TearDown() override {
    // The earlier launcher goes back before the fixture is destroyed, since the test's own one
    // writes into revealed_.
    Zell::DWorkspace::SetLauncher(previousLauncher_);
    // The pointer is still null when a test or SetUp stopped before an inspector was made.
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }

  // The name goes through the inspector's whole lookup, so a command of the player or the document
  // can run here too. False means either that no command was found or that Execute returned false.
  bool Perform(const std::string& name, std::shared_ptr<Zell::DObject> sender = nullptr) {
    auto command = inspector_->FindCommand(name);
    return command && command->Execute(std::move(sender));
  }
  // An unknown name counts as disabled, so a false result alone does not tell a missing command
  // from one whose enable test fails.
  bool Enabled(const std::string& name) {
    auto command = inspector_->FindCommand(name);
    return command && command->CanExecute();
  }

  std::shared_ptr<SDocument> document_;
  std::shared_ptr<SInspectorController> inspector_;
  Zell::DWorkspace::Launcher previousLauncher_;
  std::vector<std::string> revealed_;
};

TEST_F(InspectorCommandsTest, RegistersTheThirtyCommandsInTableOrderEachWithItsAction) {
  inspector_ = tavrel::test::ShownInspector();
  EXPECT_EQ(inspector_->RegisteredCommands(), kCommandTable);
  // The group is counted on its own, so an entry that it holds beyond the registered names would
  // show here.
  EXPECT_EQ(inspector_->CommandGroup()->Count(), kCommandTable.size());
  for (const auto& name : kCommandTable) {
    auto command = inspector_->CommandGroup()->FindCommand(name);
    // A missing command has to end the test here, because two null pointers would pass the
    // comparison that follows.
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(inspector_->FindCommand(name), command) << name;  // its own wins over the player's and the document's
  }
}

TEST_F(InspectorCommandsTest, CloseHidesTheInspectorAndLeavesThePlayerWindow) {
  inspector_ = tavrel::test::ShownInspector();
  ASSERT_TRUE(inspector_->IsWindowVisible());
  EXPECT_TRUE(Perform("cmd_close"));
  EXPECT_FALSE(inspector_->IsWindowVisible());
  // The window still exists after the command, which is what lets ShowWindow bring the same
  // controller back below.
  EXPECT_NE(inspector_->Window(), nullptr);
  EXPECT_TRUE(document_->mainWindowController_()->IsWindowVisible());
  EXPECT_EQ(Zell::DApp()->Documents().size(), 1u);
  // Shown again, it is the same controller with its state.
  inspector_->ShowWindow();
  EXPECT_EQ(inspector_->CurrentDocument(), document_);
}

TEST_F(InspectorCommandsTest, CommandsItLacksComeFromThePlayerThenTheDocument) {
  inspector_ = tavrel::test::ShownInspector();
  auto player = document_->mainWindowController_();
  ASSERT_NE(player, nullptr);
  auto markIn = inspector_->FindCommand("cmd_mark_in");
  ASSERT_NE(markIn, nullptr);
  // Both lookups must give the same object, not just a command of the same name, which shows that
  // the inspector passes the search on instead of keeping a copy.
  EXPECT_EQ(markIn, document_->FindCommand("cmd_mark_in"));
  auto sizeToggle = inspector_->FindCommand(PlayerController::kSizeToggleCommand);
  ASSERT_NE(sizeToggle, nullptr);
  EXPECT_EQ(sizeToggle, player->FindCommand(PlayerController::kSizeToggleCommand));
  // The player's own "cmd_close" closes the player; the inspector's wins here.
  EXPECT_NE(inspector_->FindCommand("cmd_close"), player->FindCommand("cmd_close"));
  EXPECT_EQ(inspector_->FindCommand("cmd_no_such_command"), nullptr);
  tavrel::test::CloseAllDocuments();
  // With the documents closed, the lookup has only the inspector's own table left, and a name that
  // is not in it gives null again.
  EXPECT_EQ(inspector_->FindCommand("cmd_mark_in"), nullptr);
}

TEST_F(InspectorCommandsTest, TheFilesLocationGoesToTheDesktop) {
  inspector_ = tavrel::test::ShownInspector();
  const std::string path = tavrel::test::FixturePath("quicktime.mov");
  ASSERT_EQ(inspector_->PresentationAsset()->path(), path);
  EXPECT_TRUE(Perform("cmd_show_in_filesystem"));
  EXPECT_EQ(revealed_, std::vector<std::string>{Zell::DWorkspace::FileAddress(path)});
  // The clipboard is shared by the whole process, so it is emptied first; text left from an
  // earlier copy could otherwise satisfy the comparison.
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(Perform("cmd_copy_url_to_clipboard"));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Zell::DWorkspace::FileAddress(path));

  // A path control's chosen level, as its command's sender and through the inspector's own control.
  revealed_.clear();
  auto sender = Zell::DCreate<Zell::DObject>();
  // The command reads the chosen folder from its sender under this key, so any object that carries
  // the key can stand for the control.
  sender->SetStringForKeyPath("ClickPath", "/media/clips");
  EXPECT_TRUE(Perform("cmd_pathcontrol_show_in_filesystem", sender));
  EXPECT_TRUE(Perform("cmd_pathcontrol_show_in_filesystem"));  // no sender: nothing
  auto control = inspector_->assetDirectoryControl_();
  ASSERT_NE(control, nullptr);
  // Choosing a level on the inspector's own control must reach the same command without the test
  // performing it.
  control->PathSelected("/media");
  // Three runs leave two entries: "/media/clips" from the explicit sender and "/media" from the
  // control. The run without a sender returned true and added nothing.
  EXPECT_EQ(revealed_, (std::vector<std::string>{"file:///media/clips", "file:///media"}));

  // Without a document nothing is handed over.
  tavrel::test::CloseAllDocuments();
  revealed_.clear();
  // The command still reports true without a document, so the empty list below is the real check.
  EXPECT_TRUE(Perform("cmd_show_in_filesystem"));
  EXPECT_TRUE(revealed_.empty());
}

// The metadata table of the test's window, filled with items of the types.
class MetadataEnableTest : public InspectorCommandsTest {
 protected:
  // The base SetUp runs first for the document and the launcher. The table is then given metadata_
  // as its content, so items that a test adds later through Add reach the enable tests without
  // being set again.
  void SetUp() override {
    InspectorCommandsTest::SetUp();
    inspector_ = tavrel::test::AttachedInspector(tavrel::test::NamedViewsTemplate());
    auto table = Zell::DCast<Zell::DTableViewXp>(inspector_->FindViewByName("FileTabMetadataTable"));
    ASSERT_NE(table, nullptr);
    table->content_ = metadata_;
  }
  // The item is appended, so the order of the calls is the table order that the search by type
  // follows.
  std::shared_ptr<MoxMetadata> Add(std::uint32_t type) {
    auto item = Zell::DCreate<MoxMetadata>();
    item->propertyType = static_cast<MoxMetadata::PropertyTypeEnum>(type);
    metadata_->Add(item);
    return item;
  }

  std::shared_ptr<Zell::DDataController> metadata_ = Zell::DCreate<Zell::DDataController>();
};

// The three-letter types are padded with a space to four characters; the space is part of the
// code.
constexpr std::uint32_t kXml = Quillmarsh::Mox::FourCC("xml ");
constexpr std::uint32_t kHtml = Quillmarsh::Mox::FourCC("html");
constexpr std::uint32_t kUrl = Quillmarsh::Mox::FourCC("url ");
constexpr std::uint32_t kText = Quillmarsh::Mox::FourCC("text");

TEST_F(MetadataEnableTest, TheFileDisplaysNeedAnItemOfTheirTypeAndTheUrlASelectedUrl) {
  EXPECT_FALSE(Enabled("cmd_show_xml_filetabmetadata"));
  EXPECT_FALSE(Enabled("cmd_show_html_filetabmetadata"));
  EXPECT_FALSE(Enabled("cmd_show_url_filetabmetadata"));
  auto text = Add(kText);
  auto url = Add(kUrl);
  auto html = Add(kHtml);
  EXPECT_FALSE(Enabled("cmd_show_xml_filetabmetadata"));
  EXPECT_TRUE(Enabled("cmd_show_html_filetabmetadata"));
  // The search returns the item itself, here the third row, after the text and URL rows have been
  // passed over.
  EXPECT_EQ(inspector_->FindMetadataItemOfType(kHtml), html);
  EXPECT_FALSE(Enabled("cmd_show_url_filetabmetadata"));  // nothing selected
  metadata_->AddToSelection(url);
  EXPECT_TRUE(Enabled("cmd_show_url_filetabmetadata"));
  // Only the first selected row counts.
  metadata_->ClearSelection();
  // The order of these two calls is the point: the text item is selected first, so the URL item
  // behind it does not enable the command.
  metadata_->AddToSelection(text);
  metadata_->AddToSelection(url);
  EXPECT_FALSE(Enabled("cmd_show_url_filetabmetadata"));
  // The first of a type in table order.
  Add(kHtml);
  // A second HTML item now follows in the table, and the search must still return the earlier one.
  EXPECT_EQ(inspector_->FindMetadataItemOfType(kHtml), html);
  Add(kXml);
  EXPECT_TRUE(Enabled("cmd_show_xml_filetabmetadata"));
}

TEST_F(MetadataEnableTest, WithoutTheTableNoneIsEnabled) {
  // The item exists in metadata_, but the inspector made below has no table to reach it through,
  // so the lack of the table alone decides the result.
  Add(kHtml);
  // TearDown closes only the inspector held at the end, so this one is closed before the pointer
  // is replaced.
  inspector_->TryToClose();
  inspector_ = tavrel::test::AttachedInspector(tavrel::test::NamedViewsTemplate("FileTabMetadataTable"));
  EXPECT_FALSE(Enabled("cmd_show_html_filetabmetadata"));
  EXPECT_EQ(inspector_->FindMetadataItemOfType(kHtml), nullptr);
}

// The audio track rows: the presentation's track controller with the tracks of the test.
class AudioEnableTest : public InspectorCommandsTest {
 protected:
  void SetUp() override {
    InspectorCommandsTest::SetUp();
    inspector_ = tavrel::test::ShownInspector();
    // Edit mode is set before the presentation is read, because changing the mode swaps the
    // presentation that the inspector shows.
    document_->editMode = SInspectorController::kEditMode;
    presentation_ = inspector_->presentation_();
    ASSERT_NE(presentation_, nullptr);
    // Transcoding is the mode in which join and split can be enabled; the last part of the moves
    // test switches to passthrough to see them go off.
    presentation_->audioExportMode = Mode::Transcode;
    std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
    for (int n = 0; n < 3; ++n) tracks.push_back(Zell::DCreate<MoxAudioTrack>());
    presentation_->audioTracks = tracks;
    controller_ = presentation_->audioTrackController();
    ASSERT_NE(controller_, nullptr);
    ASSERT_EQ(controller_->arrangedObjects().size(), 3u);
  }
  // The rows are selected in the order given, not in table order, so {2, 0} makes row 2 the first
  // selected track.
  void Select(std::vector<int> rows) {
    controller_->ClearSelection();
    for (int row : rows) controller_->AddToSelection(controller_->ArrangedObjectByIndex(row));
  }
  // One digit for each command, in the order up, down, join, split: "0101" means that only down
  // and split are enabled.
  std::string States() {
    std::string states;
    for (const char* name :
         {"cmd_audio_tab_move_up", "cmd_audio_tab_move_down", "cmd_audio_tab_join", "cmd_audio_tab_split"})
      states += Enabled(name) ? '1' : '0';
    return states;
  }

  std::shared_ptr<SPresentation> presentation_;
  std::shared_ptr<Zell::DDataController> controller_;
};

TEST_F(AudioEnableTest, MovesFollowTheFirstSelectedTrackAndJoinAndSplitTheSelection) {
  struct Case {
    const char* label;
    std::vector<int> selection;
    const char* states;  // up, down, join, split
  };
  const std::vector<Case> cases = {
      {"none", {}, "0000"},
      {"first", {0}, "0101"},
      {"middle", {1}, "1101"},
      {"last", {2}, "1001"},
      {"first selected first, a later one could move", {0, 2}, "0111"},
      {"last selected first", {2, 0}, "1011"},
  };
  // For {0, 2} the first selected track is row 0, so up is off and down is on; two tracks are
  // selected, so join and split are on, giving "0111". For {2, 0} the first is row 2, the last,
  // which swaps the two moves and gives "1011".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Select(c.selection);
    EXPECT_EQ(States(), c.states);
  }
  // Passed-through audio is neither joined nor split, whatever the selection.
  presentation_->audioExportMode = Mode::Passthrough;
  // Two selected tracks would allow join and split when transcoding. Here only down remains, for
  // row 0, giving "0100".
  Select({0, 1});
  EXPECT_EQ(States(), "0100");
}

TEST_F(AudioEnableTest, TheCommandsWithoutATestAreEnabledAndWithoutAPresentationTheTestsFail) {
  for (const char* name : {"cmd_add_audio_track", "cmd_remove_audio_track", "cmd_audio_tab_revert", "cmd_add_trim",
                           "cmd_go_chapter", "cmd_close"})
    EXPECT_TRUE(Enabled(name)) << name;
  // The middle track would give "1101" with a presentation, so the "0000" below comes from its
  // absence and not from the selection.
  Select({1});
  tavrel::test::CloseAllDocuments();
  EXPECT_EQ(States(), "0000");
}

}  // namespace

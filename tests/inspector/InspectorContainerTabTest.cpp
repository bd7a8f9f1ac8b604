// The container tab of the inspector from its real template: a metadata item shown in the browser
// through a file of the user's own, the commands on the added audio and subtitle files, and the
// add-metadata dialog with its two buttons.

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "app/workspace/DWorkspace.h"
#include "document/model/SDocumentModel.h"
#include "inspector/metadata/SAddMetadataController.h"
#include "inspector/metadata/SMetadataDisplayFile.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "support/TemporaryFolder.h"
#include "views/alert/DAlert.h"
#include "views/controls/DButton.h"
#include "views/controls/DPopup.h"
#include "views/controls/DSysPopup.h"
#include "views/controls/DSysButton.h"
#include "views/controls/DTableView.h"

namespace {

using Type = MoxMetadata::PropertyTypeEnum;

// Binary mode keeps the line endings as they are on disk, which the "\r\n" comparisons need. A
// file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A shown inspector on the QuickTime fixture, with the desktop's launcher and the runtime folder
// replaced by the test's.
class InspectorContainerTabTest : public testing::Test {
 protected:
  // The runtime folder is redirected before the document and the inspector are made, so the
  // display files land in a folder of this test. Each ASSERT ends SetUp early, so TearDown has to
  // cope with members that were not yet set.
  void SetUp() override {
    tavrel::test::InspectorApplication();
    ASSERT_FALSE(runtime_.Path().empty());
    // The XDG convention wants the runtime directory open to its owner only, so the mode is set
    // explicitly and does not depend on how the folder was made.
    chmod(runtime_.Path().c_str(), 0700);
    // The value is copied because setenv may invalidate the pointer from getenv. An unset variable
    // stays nullopt, which lets TearDown tell it from one that was set to an empty text.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previousRuntime_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    // Both functions report success and only record: addresses to open go to opened_, items to
    // reveal go to revealed_.
    previousLauncher_ = Zell::DWorkspace::SetLauncher({[this](const QUrl& url) {
                                                         opened_.push_back(url.toString().toStdString());
                                                         return true;
                                                       },
                                                       [this](const std::vector<std::string>& items) {
                                                         revealed_.insert(revealed_.end(), items.begin(), items.end());
                                                         return true;
                                                       }});
    document_ = tavrel::test::OpenShownDocument("quicktime.mov");
    inspector_ = tavrel::test::ShownInspector();
    // This is the asset of the mode the document opened in. After a switch to edit mode the
    // inspector shows another asset, so asset_ must then be read again.
    asset_ = inspector_->PresentationAsset();
    ASSERT_NE(asset_, nullptr);
  }
  void TearDown() override {
    // The runner that the dialog tests install holds this, so it is taken out before the fixture
    // goes.
    Zell::DAlert::SetModalRunner(nullptr);
    // AddMetadataDialogTest removes this variable; setting it here for every test of the fixture
    // keeps that change from reaching later ones.
    setenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
    Zell::DWorkspace::SetLauncher(previousLauncher_);
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
    if (previousRuntime_)
      setenv("XDG_RUNTIME_DIR", previousRuntime_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  bool Perform(const std::string& name, std::shared_ptr<Zell::DObject> sender = nullptr) {
    auto command = inspector_->FindCommand(name);
    return command && command->Execute(std::move(sender));
  }
  bool Enabled(const std::string& name) {
    auto command = inspector_->FindCommand(name);
    return command && command->CanExecute();
  }
  // The metadata table's content: the asset's metadata, as the template binds it.
  std::shared_ptr<Zell::DDataController> Metadata() {
    auto table = Zell::DCast<Zell::DTableViewXp>(inspector_->FindViewByName("FileTabMetadataTable"));
    return table ? table->Content() : nullptr;
  }
  // The new item is returned even when there is no table to add it to, so a test that needs it
  // listed must have a table in its template.
  std::shared_ptr<MoxMetadata> AddItem(Type type, const std::string& value) {
    auto item = Zell::DCreate<MoxMetadata>();
    item->propertyType = type;
    item->value = value;
    if (auto metadata = Metadata()) metadata->Add(item);
    return item;
  }
  // Any earlier selection is replaced, so the item becomes the first and only one. The table must
  // exist, since its content is used unchecked.
  void Select(const std::shared_ptr<Zell::DObject>& item) {
    auto metadata = Metadata();
    metadata->ClearSelection();
    metadata->AddToSelection(item);
  }
  // The path is metadata/ under the runtime folder, then the application's identifier and the
  // suffix, so each suffix has one fixed file that later runs write again.
  std::string DisplayFile(const char* suffix) const {
    return runtime_.At(std::string("metadata/") + Zell::DApp()->identifier_() + suffix);
  }
  // Only the path is set. The commands under test work on the address, so no file has to exist
  // there.
  static std::shared_ptr<MoxAsset> AddedFile(const std::string& path) {
    auto asset = Zell::DCreate<MoxAsset>();
    asset->path = path;
    return asset;
  }

  tavrel::test::TemporaryFolder runtime_{"tavrel-inspector-runtime"};
  tavrel::test::TemporaryFolder elsewhere_{"tavrel-inspector-elsewhere"};
  std::optional<std::string> previousRuntime_;
  Zell::DWorkspace::Launcher previousLauncher_;
  std::vector<std::string> opened_;
  std::vector<std::string> revealed_;
  std::shared_ptr<SDocument> document_;
  std::shared_ptr<SInspectorController> inspector_;
  std::shared_ptr<MoxAsset> asset_;
};

TEST_F(InspectorContainerTabTest, TheTableListsTheFilesMetadata) {
  auto metadata = Metadata();
  ASSERT_NE(metadata, nullptr);
  // The table must hold the asset's own controller, not one with equal content; otherwise items
  // added through the table would not reach the asset.
  EXPECT_EQ(metadata, asset_->metadataController());
  EXPECT_FALSE(metadata->arrangedObjects().empty());
}

// In edit mode the format is chosen among the containers an export writes, the presentation's chosen.
TEST_F(InspectorContainerTabTest, InEditModeTheFormatPopupOffersTheContainersAnExportWrites) {
  auto popup = Zell::DCast<Zell::DPopup>(inspector_->FindViewByName("ContainerTypePopup"));
  ASSERT_NE(popup, nullptr);
  // The popup is already in the template while the document is inspected, but hidden; the mode
  // change below must make it visible.
  EXPECT_FALSE(popup->visible_());
  document_->editMode = SInspectorController::kEditMode;
  // The asset is asked for after the mode change, because the popup's value must match the asset
  // that edit mode shows.
  auto asset = inspector_->PresentationAsset();
  ASSERT_NE(asset, nullptr);
  EXPECT_TRUE(popup->visible_());
  std::vector<std::string> titles;
  for (const auto& entry : popup->content_()) titles.push_back(entry->AsStringForKeyPath("Title"));
  EXPECT_EQ(titles, std::vector<std::string>{"QuickTime Movie"});
  EXPECT_EQ(popup->value_(), asset->AsStringForKeyPath("ContainerType"));
  ASSERT_NE(popup->selectedObject_(), nullptr);
  EXPECT_EQ(popup->selectedObject_()->AsStringForKeyPath("Title"), "QuickTime Movie");
  // The widget's own text is checked as well, since the popup object could hold the right choice
  // without the screen showing it.
  EXPECT_EQ(popup->Widget()->currentText(), "QuickTime Movie");
}

TEST_F(InspectorContainerTabTest, TheHtmlCommandWritesTheSelectedValueInThePrivateFolderAndOpensIt) {
  EXPECT_FALSE(Enabled("cmd_show_html_filetabmetadata"));  // no 'html' item yet
  // A link planted under the file's name, to a file of someone else's choosing.
  const std::string victim = elsewhere_.Write("victim.txt", "keep me");
  // The folder and the link exist before the command runs for the first time, so the command meets
  // them and does not start from an empty folder.
  std::filesystem::create_directories(runtime_.At("metadata"));
  chmod(runtime_.At("metadata").c_str(), 0700);
  const std::string path = DisplayFile(SMetadataDisplayFile::kHtmlSuffix);
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

  auto html = AddItem(Type::Html, "<html>\n<body>first</body>\n</html>");
  ASSERT_TRUE(Enabled("cmd_show_html_filetabmetadata"));
  Select(html);
  EXPECT_TRUE(Perform("cmd_show_html_filetabmetadata"));
  // Each "\n" of the value becomes "\r\n" in the file, so the two line breaks in the item add two
  // bytes.
  EXPECT_EQ(ReadFileBytes(path), "<html>\r\n<body>first</body>\r\n</html>");
  // The link's target keeps its text, so the command replaced the link and did not write through
  // it.
  EXPECT_EQ(ReadFileBytes(victim), "keep me");
  struct stat status {};
  // lstat looks at the name itself. With stat a link to a regular file would pass the check below.
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(lstat(runtime_.At("metadata").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  // The launcher gets the address of the display file once, after one run of the command.
  EXPECT_EQ(opened_, std::vector<std::string>{Zell::DWorkspace::FileAddress(path)});

  // A selected XML item goes into the HTML file of this command.
  auto xml = AddItem(Type::Xml, "<plist/>\n");
  Select(xml);
  // The command's own suffix decides the file and the selection decides the content, so the XML
  // text lands in the HTML file.
  EXPECT_TRUE(Perform("cmd_show_html_filetabmetadata"));
  // The new text is shorter than the one before, and nothing of the old page may remain after it.
  EXPECT_EQ(ReadFileBytes(path), "<plist/>\r\n");
  // Without a selection each command shows the first item of its own type.
  Metadata()->ClearSelection();
  AddItem(Type::Html, "second");
  // With two HTML items and no selection, the earlier one is written again and "second" is
  // ignored.
  EXPECT_TRUE(Perform("cmd_show_html_filetabmetadata"));
  EXPECT_EQ(ReadFileBytes(path), "<html>\r\n<body>first</body>\r\n</html>");
  EXPECT_TRUE(Perform("cmd_show_xml_filetabmetadata"));
  EXPECT_EQ(ReadFileBytes(DisplayFile(SMetadataDisplayFile::kXmlSuffix)), "<plist/>\r\n");
  // The HTML command ran three times and the XML command once, and each run opened its file.
  EXPECT_EQ(opened_.size(), 4u);
}

TEST_F(InspectorContainerTabTest, AnAddressOpensOnlyAsAWebPage) {
  auto local = AddItem(Type::Url, "file:///etc/passwd");
  auto web = AddItem(Type::Url, "https://example.org/");
  auto empty = AddItem(Type::Url, "");
  EXPECT_FALSE(Enabled("cmd_show_url_filetabmetadata"));
  for (const auto& item : {local, empty}) {
    Select(item);
    // The enable test looks only at the type of the selected item. The value is judged when the
    // command runs, so it is enabled here, returns true and opens nothing.
    EXPECT_TRUE(Enabled("cmd_show_url_filetabmetadata"));
    EXPECT_TRUE(Perform("cmd_show_url_filetabmetadata"));
  }
  EXPECT_TRUE(opened_.empty());
  Select(web);
  EXPECT_TRUE(Perform("cmd_show_url_filetabmetadata"));
  // After three runs there is one entry: the file address and the empty value were passed over,
  // and only the https page was opened.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.org/"});
}

// The added audio files and the added subtitle files, each through its three commands.
struct AddedFilesCase {
  const char* label;
  // Pointers to members choose which list and which controller of SDocumentModel a case works on,
  // so one test body serves both kinds of file.
  Zell::DPropertyVectorT<MoxAsset> SDocumentModel::*list;
  Zell::DPropertyObjectT<Zell::DDataController> SDocumentModel::*controller;
  const char* remove;
  const char* reveal;
  const char* copy;
};

TEST_F(InspectorContainerTabTest, TheAddedFilesCommandsActOnExactlyTheSelectedFiles) {
  const AddedFilesCase cases[] = {
      {"audio", &SDocumentModel::secondaryAudio, &SDocumentModel::secondaryAudioController,
       "cmd_remove_secondary_audio", "cmd_show_secondary_audio_in_filesystem",
       "cmd_copy_secondary_audio_url_to_clipboard"},
      {"subtitles", &SDocumentModel::secondarySubtitles, &SDocumentModel::secondarySubtitleController,
       "cmd_remove_secondary_subtitle", "cmd_show_secondary_subtitle_in_filesystem",
       "cmd_copy_secondary_subtitle_url_to_clipboard"},
  };
  auto model = document_->documentModel();
  ASSERT_NE(model, nullptr);
  for (const AddedFilesCase& c : cases) {
    SCOPED_TRACE(c.label);
    // These are references into the document's model, so assigning the list changes what the
    // inspector's commands see.
    auto& list = (*model).*(c.list);
    auto& controllerProperty = (*model).*(c.controller);
    // Two entries of the same path, and another file.
    auto first = AddedFile("/media/added/one file.wav");
    auto twin = AddedFile("/media/added/one file.wav");
    auto other = AddedFile("/media/added/two.wav");
    list = {first, twin, other};
    auto controller = controllerProperty();
    ASSERT_NE(controller, nullptr);
    // The second of two entries with equal paths is selected, so a command that matched files by
    // path would also catch the first.
    controller->AddToSelection(twin);
    controller->AddToSelection(other);

    revealed_.clear();
    EXPECT_TRUE(Perform(c.reveal));
    // Every selected file is revealed, in selection order, and the space in the name is encoded as
    // %20.
    EXPECT_EQ(revealed_,
              (std::vector<std::string>{"file:///media/added/one%20file.wav", "file:///media/added/two.wav"}));
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(Perform(c.copy));
    // The copy command leaves one address even with two files selected: that of the file selected
    // last.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "file:///media/added/two.wav");

    EXPECT_TRUE(Perform(c.remove));
    // Three entries less the two selected leave one. Removal by path would have taken the twin's
    // namesake too and left none.
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0], first);  // the other entry of that path stays
    list = std::vector<std::shared_ptr<MoxAsset>>();
  }
}

// The add-metadata dialog, run with a button the test clicks after choosing items.
class AddMetadataDialogTest : public InspectorContainerTabTest {
 protected:
  void SetUp() override {
    InspectorContainerTabTest::SetUp();
    // The dialog has to reach the runner set by Answer, so alerts are switched on for this
    // fixture; the base TearDown switches them off again.
    unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
    // Edit mode shows the edit presentation, with an asset of its own.
    document_->editMode = SInspectorController::kEditMode;
    // The base SetUp stored the asset of inspect mode. The dialog works on the edit presentation's
    // asset, so the checks must read that one.
    asset_ = inspector_->PresentationAsset();
    ASSERT_NE(asset_, nullptr);
  }
  // Each run selects the available items with those keys, in that order, and clicks the button.
  void Answer(const std::string& button, std::vector<std::string> keys) {
    // Nothing is clicked yet; the function runs later, when a command opens the dialog. The button
    // and the keys are captured by value because the arguments of Answer are gone by then.
    Zell::DAlert::SetModalRunner([this, button, keys](QDialog& dialog) {
      ++runs_;
      auto available = asset_->availableMetadataController();
      // The keys form the outer loop, so the selection follows the order of the test's keys and
      // not that of the available list. A key that is not available selects nothing.
      for (const auto& key : keys)
        for (const auto& object : available->arrangedObjects())
          if (object->AsStringForKeyPath(MoxMetadata::kKeyKey) == key) available->AddToSelection(object);
      // The controller is asked for inside the runner, since the command makes a new one at each
      // opening.
      auto dialogController = inspector_->AddMetadataDialog();
      auto view = dialogController ? dialogController->View() : nullptr;
      auto pressed = Zell::DCast<Zell::DButton>(view ? view->FindViewByName(button) : nullptr);
      // If the view or the button is not found, the dialog is rejected, so the run ends and the
      // test fails on its checks instead of waiting.
      if (pressed)
        pressed->Widget()->click();
      else
        dialog.reject();
    });
  }
  std::vector<std::string> Keys(const std::shared_ptr<Zell::DDataController>& controller) const {
    std::vector<std::string> keys;
    for (const auto& object : controller->arrangedObjects()) keys.push_back(object->AsStringForKeyPath("Key"));
    return keys;
  }
  bool Available(const std::string& key) const {
    const auto keys = Keys(asset_->availableMetadataController());
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }

  int runs_ = 0;
};

TEST_F(AddMetadataDialogTest, AddAppendsTheChosenKeysInSelectionOrderAndTheyLeaveTheAvailableList) {
  const std::string genre = MoxAsset::kMetadataPrefix + "genre";
  const std::string album = MoxAsset::kMetadataPrefix + "album";
  ASSERT_TRUE(Available(genre));
  ASSERT_TRUE(Available(album));
  // The file brings metadata of its own, so the checks below count from this size and not from
  // zero.
  const auto before = Keys(asset_->metadataController());
  Answer("Add_Button", {genre, album});
  EXPECT_TRUE(Perform("cmd_add_container_metadata"));
  EXPECT_EQ(runs_, 1);
  auto dialog = std::dynamic_pointer_cast<SAddMetadataController>(inspector_->AddMetadataDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->presentation(), inspector_->presentation_());
  auto keys = Keys(asset_->metadataController());
  ASSERT_EQ(keys.size(), before.size() + 2);
  // New items go to the end: if the file had 5 entries, genre is at index 5 and album at 6, the
  // order in which they were selected.
  EXPECT_EQ(keys[before.size()], genre);
  EXPECT_EQ(keys[before.size() + 1], album);
  EXPECT_FALSE(Available(genre));
  EXPECT_FALSE(Available(album));

  // Removing one makes its key available again.
  auto metadata = asset_->metadataController();
  metadata->ClearSelection();
  // The old size is the index of the first added item, so this selects genre and leaves album in
  // place.
  metadata->AddToSelection(metadata->ArrangedObjectByIndex(static_cast<int>(before.size())));
  EXPECT_TRUE(Perform("cmd_remove_container_metadata"));
  EXPECT_TRUE(Available(genre));
  EXPECT_FALSE(Available(album));
  EXPECT_EQ(Keys(asset_->metadataController()).size(), before.size() + 1);
}

TEST_F(AddMetadataDialogTest, CancelChangesNothing) {
  const auto before = Keys(asset_->metadataController());
  const auto available = Keys(asset_->availableMetadataController());
  Answer("Cancel_Button", {MoxAsset::kMetadataPrefix + "genre"});
  EXPECT_TRUE(Perform("cmd_add_container_metadata"));
  // One run shows that the dialog did open and its item was selected, so the unchanged lists below
  // are the work of the cancel button.
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(Keys(asset_->metadataController()), before);
  EXPECT_EQ(Keys(asset_->availableMetadataController()), available);
}

TEST_F(AddMetadataDialogTest, WithoutAPresentationTheDialogIsMadeAndNotShown) {
  tavrel::test::CloseAllDocuments();
  // The test depends on there being no presentation, so it stops here if closing the documents
  // left one.
  ASSERT_EQ(inspector_->presentation_(), nullptr);
  // No keys are given because the runner is here only to be counted; it must not be called. This
  // matters because it uses asset_ of the closed document.
  Answer("Add_Button", {});
  EXPECT_TRUE(Perform("cmd_add_container_metadata"));
  EXPECT_NE(inspector_->AddMetadataDialog(), nullptr);
  // The command returned true and made its controller, but no modal run took place.
  EXPECT_EQ(runs_, 0);
  // A new opening replaces the dialog controller.
  auto first = inspector_->AddMetadataDialog();
  EXPECT_TRUE(Perform("cmd_add_container_metadata"));
  // The old controller is still held by first, so its memory cannot be reused and a different
  // pointer really means a new object.
  EXPECT_NE(inspector_->AddMetadataDialog(), first);
}

}  // namespace

// Opening media: the command line of the first and of a later instance, the hand-over's tasks, the
// media check with its open-error alert, and the launch's welcome window around the opens. Most
// documents are stand-ins whose Open answers a chosen error over an asset with chosen tracks; the
// media check also runs over generated files opened by the document itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>

#include <cerrno>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "app/workspace/DKeyboard.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "document/document/SDocument.h"
#include "inspector/formats/SDimensionFormat.h"
#include "inspector/formats/SInsetFormat.h"
#include "inspector/formats/STicksTimecodeFormat.h"
#include "inspector/formatters/SFormatterLanguage.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/MoxFixtures.h"
#include "shell/SAppController.h"
#include "playback/IPlayerPlayback.h"
#include "playback/PlayerControllerXp.h"
#include "playback/IPlayerTransport.h"
#include "shell/SplashController.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "views/QtApplication.h"
#include "views/WindowStandIns.h"
#include "views/alert/DAlert.h"
#include "views/fonts/DFontManager.h"

namespace {

namespace fs = std::filesystem;

// What the stand-in documents' Open answers and what their asset holds.
struct MediaCase {
  const char* label;
  std::uint32_t openError = 0;
  bool audio = false;
  bool video = false;
  bool subtitles = false;
};

class StandInDocument : public SDocument {
 public:
  Zell::DError Open(const std::string& path) override {
    path_ = path;
    opened.push_back(path);
    auto asset = Zell::DCreate<MoxAsset>();
    if (media.audio) asset->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{Zell::DCreate<MoxAudioTrack>()};
    if (media.video) asset->videoTrack = Zell::DCreate<MoxVideoTrack>();
    if (media.subtitles)
      asset->subtitleTracks = std::vector<std::shared_ptr<MoxSubtitleTrack>>{Zell::DCreate<MoxSubtitleTrack>()};
    auto current = Zell::DCreate<SPresentation>();
    current->asset = asset;
    presentation = current;
    return Zell::DError(media.openError);
  }

  MediaCase media;
  static inline std::vector<std::string> opened;
};

class OpenMediaTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    StandInDocument::opened.clear();
    controller_->SetDocumentMaker([this]() -> std::shared_ptr<SDocument> {
      auto document = Zell::DCreate<StandInDocument>();
      document->media = media_;
      return document;
    });
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog)); });
  }
  void TearDown() override {
    Zell::DAlert::SetModalRunner(nullptr);
    tavrel::test::CloseDocuments();
  }

  // Runs every queued task, one per call as the loop would.
  void DrainTasks() {
    while (controller_->TaskCount() > 0) controller_->RunNextTask();
  }
  static size_t DocumentCount() { return Zell::DApp()->Documents().size(); }

  MediaCase media_{"video and audio", 0, true, true};
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::vector<tavrel::test::SeenAlert> alerts_;
};

// A missing path goes too: the running program tells the user, as a first launch does.
TEST_F(OpenMediaTest, ALaterInstanceSendsEveryFileAbsoluteThenActivate) {
  tavrel::test::TemporaryFolder folder("tavrel-open");
  folder.Write("one.mov", "1");
  folder.Write("two.mov", "2");
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  auto document = Zell::DXml::Create("<Tasks/>");
  auto tasks = document->ChildByTag(Zell::DAppController::kTasksTag);
  const bool result = controller_->InterpretCommandLine({"one.mov", "missing.mov", "two.mov"}, tasks);
  fs::current_path(before);

  EXPECT_TRUE(result);
  std::vector<std::pair<std::string, std::string>> sent;
  for (int i = 0; auto task = tasks->ChildByIndex(i); ++i) sent.emplace_back(task->Tag(), task->Value());
  const std::string root = fs::canonical(folder.Path()).string();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Open", root + "/one.mov"}, {"Open", root + "/missing.mov"}, {"Open", root + "/two.mov"}, {"Activate", ""}};
  EXPECT_EQ(sent, expected);
}

TEST_F(OpenMediaTest, TheFirstInstanceQueuesAnOpenOfEveryArgumentUncheckedAndInOrder) {
  EXPECT_TRUE(controller_->ProcessCommandLine({"a.mov", "missing.mov", "b.mov"}));
  EXPECT_EQ(controller_->TaskCount(), 3u);
  EXPECT_TRUE(StandInDocument::opened.empty());
  DrainTasks();
  EXPECT_EQ(StandInDocument::opened, (std::vector<std::string>{"a.mov", "missing.mov", "b.mov"}));
  EXPECT_EQ(DocumentCount(), 3u);
}

TEST_F(OpenMediaTest, AnOpenTaskFromTheHandOverIsQueuedAndOtherTasksGoToTheFramework) {
  auto document = Zell::DXml::Create("<Tasks><Open>/media/clip.mov</Open><Other>x</Other></Tasks>");
  controller_->PerformTasks(document);
  EXPECT_EQ(controller_->TaskCount(), 1u);
  DrainTasks();
  EXPECT_EQ(StandInDocument::opened, std::vector<std::string>{"/media/clip.mov"});
}

class MediaCheck : public OpenMediaTest, public testing::WithParamInterface<std::pair<MediaCase, const char*>> {};

// The informative text of the alert after the file's path; null when the file opens.
TEST_P(MediaCheck, RefusesFilesWithoutAudioOrVideoWithTheOpenErrorAlert) {
  media_ = GetParam().first;
  const char* refusal = GetParam().second;
  tavrel::test::TemporaryFolder folder("tavrel-media-check");
  const std::string file = folder.Write("file.mov", "x");
  controller_->OpenDocument(file);
  if (!refusal) {
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(DocumentCount(), 1u);
    EXPECT_EQ(SAppController::FrontmostDocument()->path_(), file);
    return;
  }
  EXPECT_EQ(DocumentCount(), 0u);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "An error occurred while trying to open the file.");
  EXPECT_EQ(alerts_[0].informative, *refusal ? file + "\n" + refusal : file);
  EXPECT_EQ(alerts_[0].buttons, (std::vector<std::string>{"OK", "Report Problem..."}));
}

INSTANTIATE_TEST_SUITE_P(
    Media, MediaCheck,
    testing::Values(
        std::make_pair(MediaCase{"AudioOnly", 0, true, false, false}, nullptr),
        std::make_pair(MediaCase{"VideoOnly", 0, false, true, false}, nullptr),
        std::make_pair(MediaCase{"SubtitlesOnly", 0, false, false, true},
                       "Tavrel can not use subtitles as primary media. Please open a video file first, then add the "
                       "subtitles as a secondary file."),
        std::make_pair(MediaCase{"Nothing", 0, false, false, false}, "No usable audio or video could be found."),
        std::make_pair(MediaCase{"Unreadable", SAppController::kNoMediaError, true, true, false},
                       "No usable audio or video could be found."),
        std::make_pair(MediaCase{"OtherError", Quillmarsh::Mox::FourCC("oops"), true, true, false}, "")),
    [](const auto& info) { return std::string(info.param.first.label); });

// A file that is not there: the alert names it and says so, with nothing to report.
TEST_F(OpenMediaTest, AMissingFileIsNamedAndHasNothingToReport) {
  media_ = MediaCase{"unreadable", SAppController::kNoMediaError};
  tavrel::test::TemporaryFolder folder("tavrel-open-missing");
  const std::string gone = folder.At("gone.mov");
  controller_->OpenDocument(gone);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, "An error occurred while trying to open the file.");
  EXPECT_EQ(alerts_[0].informative, gone + "\nThe file does not exist.");
  EXPECT_EQ(alerts_[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(DocumentCount(), 0u);
}

// Why a file cannot be opened, from what the file system says. Root reads a mode-000 file, so the
// refusal's error number is given here rather than made by a file.
TEST(OpenFailureTextTest, NamesThePathAndTheReason) {
  using Access = SAppController::FileAccess;
  const std::string path = "/movies/clip.mov";
  EXPECT_EQ(SAppController::OpenFailureText(path, Access::kMissing, ENOENT, "unused"),
            path + "\nThe file does not exist.");
  EXPECT_EQ(SAppController::OpenFailureText(path, Access::kUnreadable, EACCES, "unused"),
            path + "\nThe file cannot be read: Permission denied.");
  EXPECT_EQ(SAppController::OpenFailureText(path, Access::kUnreadable, EISDIR, ""),
            path + "\nThe file cannot be read: Is a directory.");
  EXPECT_EQ(SAppController::OpenFailureText(path, Access::kReadable, 0, "No usable audio or video could be found."),
            path + "\nNo usable audio or video could be found.");
}

TEST(OpenFailureTextTest, TheFileSystemTellsMissingUnreadableAndReadable) {
  tavrel::test::TemporaryFolder folder("tavrel-access");
  int error = -1;
  EXPECT_EQ(SAppController::AccessOfFile(folder.At("none.mov"), error), SAppController::FileAccess::kMissing);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(SAppController::AccessOfFile(folder.At("none/deeper.mov"), error), SAppController::FileAccess::kMissing);
  EXPECT_EQ(SAppController::AccessOfFile("", error), SAppController::FileAccess::kMissing);
  const std::string file = folder.Write("clip.mov", "x");
  EXPECT_EQ(SAppController::AccessOfFile(file, error), SAppController::FileAccess::kReadable);
  EXPECT_EQ(error, 0);
  // Below a folder that may not be searched, as a user other than root finds it.
  const std::string closed = folder.Write("closed/clip.mov", "x");
  fs::permissions(folder.At("closed"), fs::perms::none);
  if (geteuid() != 0) {
    EXPECT_EQ(SAppController::AccessOfFile(closed, error), SAppController::FileAccess::kUnreadable);
    EXPECT_EQ(error, EACCES);
  }
  fs::permissions(folder.At("closed"), fs::perms::owner_all);
}

// The same check with the document itself reading generated files.
TEST_F(OpenMediaTest, TheDocumentsOwnReaderDecidesWhatAFileHolds) {
  controller_->SetDocumentMaker(nullptr);
  // The player shows video only in the view its window template makes.
  controller_->ApplicationInitialized();
  tavrel::test::TemporaryFolder folder("tavrel-open-real");
  const std::string subtitles = folder.Write("only.vtt", "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nHello\n");
  const size_t windows = Zell::DApp()->WindowControllers().size();
  controller_->OpenDocument(subtitles);
  EXPECT_EQ(DocumentCount(), 0u);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].informative, subtitles +
                                        "\nTavrel can not use subtitles as primary media. Please open a video file "
                                        "first, then add the subtitles as a secondary file.");
  // The refused document's player window goes with it, unseen.
  EXPECT_EQ(Zell::DApp()->WindowControllers().size(), windows);

  alerts_.clear();
  for (const char* name : {"tone.wav", "mpeg2.m2v"}) controller_->OpenDocument(tavrel::test::FixturePath(name));
  EXPECT_EQ(DocumentCount(), 2u);
  for (const auto& alert : alerts_) EXPECT_NE(alert.message, "An error occurred while trying to open the file.");
  // Their players, which load the media, are what the transport keys and "Play All" act on.
  for (const auto& document : Zell::DApp()->Documents()) {
    const auto player = document->mainWindowController_();
    EXPECT_NE(std::dynamic_pointer_cast<Tavrel::IPlayerTransport>(player), nullptr);
    const auto playback = std::dynamic_pointer_cast<Tavrel::IPlayerPlayback>(player);
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(tavrel::test::WaitFor([&] { return playback->HasMediaLoaded(); })) << document->path_();
  }
}

// Without a sound server (PULSE_SERVER names a socket nobody listens on) the documents load all the
// same, and the first player says that there is no sound output; the second says nothing.
TEST_F(OpenMediaTest, WithoutASoundServerTheDocumentsLoadAndTheFirstSaysThereIsNoSound) {
  tavrel::test::TemporaryFolder folder("tavrel-no-sound");
  const char* server = std::getenv("PULSE_SERVER");
  const std::optional<std::string> saved = server ? std::optional<std::string>(server) : std::nullopt;
  ::setenv("PULSE_SERVER", ("unix:" + folder.Path() + "/native").c_str(), 1);
  PlayerControllerXp::ForgetNoSoundOutputAnnounced();
  controller_->SetDocumentMaker(nullptr);
  controller_->ApplicationInitialized();
  for (const char* name : {"tone.wav", "decode-h264.mov"}) controller_->OpenDocument(tavrel::test::FixturePath(name));
  EXPECT_EQ(DocumentCount(), 2u);
  for (const auto& document : Zell::DApp()->Documents()) {
    const auto playback = std::dynamic_pointer_cast<Tavrel::IPlayerPlayback>(document->mainWindowController_());
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(tavrel::test::WaitFor([&] { return playback->HasMediaLoaded(); })) << document->path_();
  }
  if (saved)
    ::setenv("PULSE_SERVER", saved->c_str(), 1);
  else
    ::unsetenv("PULSE_SERVER");
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, PlayerControllerXp::kNoSoundOutputMessage);
}

// The launch around the opens of the command line: the welcome window only when none opened.
class LaunchTest : public OpenMediaTest {
 protected:
  // The application holds a built welcome window while it exists; it goes with the test.
  void TearDown() override {
    OpenMediaTest::TearDown();
    if (welcome_ && welcome_->Window()) {
      welcome_->TryToClose();
      EXPECT_EQ(controller_->WelcomeController(), nullptr);
    }
  }
  // The welcome window's controller comes with the launch; its window is built only when it is first
  // shown, behind the opens of the command line.
  void Launch(const std::vector<std::string>& arguments) {
    controller_->ProcessCommandLine(arguments);
    controller_->ApplicationInitialized();
    controller_->ApplicationLaunched();
    welcome_ = controller_->WelcomeController();
    ASSERT_NE(welcome_, nullptr);
    EXPECT_EQ(welcome_->Window(), nullptr);
    EXPECT_FALSE(welcome_->IsThumbnailWorkerRunning());
    DrainTasks();
  }
  std::shared_ptr<SplashController> welcome_;
};

TEST_F(LaunchTest, WithoutArgumentsTheResourcesLoadInOrderAndTheWelcomeWindowShowsOnceTheTasksRan) {
  tavrel::test::LogCapture log;
  Launch({});
  EXPECT_TRUE(log.Contains("SAppController::ApplicationLaunched\n"));
  EXPECT_TRUE(welcome_->IsWindowVisible());

  // The windows of the template files in load order: this launch's loads are the registry's last.
  auto resources = Zell::DAppRes();
  std::vector<std::string> windows;
  for (std::uint32_t i = 0; auto window = resources->FindXmlByTag("Window", i); ++i)
    windows.push_back(window->Attribute("Name"));
  ASSERT_GE(windows.size(), 8u);
  windows.erase(windows.begin(), windows.end() - 8);
  EXPECT_EQ(windows, (std::vector<std::string>{"Player", "ExportProgress", "Splash", "ExportDetails", "Inspector",
                                               "Meters", "About", "SupportDocumentsWindow"}));
  EXPECT_NE(resources->FindXmlByTag("PreferencesWindow", 0), nullptr);
  // The add-metadata dialog's controller finds its view as a template element of "addmetadata.xml".
  EXPECT_NE(resources->FindXmlByTagAndName("View", "AddMetadataView"), nullptr);
  // The store package dialogs' views, which their controllers look up by tag and name.
  EXPECT_NE(resources->FindXmlByTagAndName("View", "iTunesStorePackageMetadataView"), nullptr);
  EXPECT_NE(resources->FindXmlByTagAndName("View", "iTunesStorePackageValidationView"), nullptr);
  EXPECT_NE(resources->FindXmlByTagAndName("MenuBar", "Main"), nullptr);
  EXPECT_NE(Zell::DFonts()->FontByName("Title"), nullptr);
  auto audioOnly = controller_->AudioOnlyImage();
  ASSERT_NE(audioOnly, nullptr);
  EXPECT_EQ(controller_->AudioOnlyImage(), audioOnly);
  EXPECT_NE(controller_->UnsupportedVideoImage(), nullptr);
  EXPECT_EQ(Tavrel::IPlaceholderImages::Instance(), controller_);
  EXPECT_TRUE(Zell::DObjectFactory::HasCreator(Zell::DXml::Create("<VideoView/>")->ChildByIndex(0)));
  EXPECT_TRUE(Zell::DObjectFactory::HasCreator(Zell::DXml::Create("<AnimView/>")->ChildByIndex(0)));

  const std::string version = controller_->version_();
  // Four dot-separated numbers, as the framework's version reader takes them back.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(controller_->humanReadableVersion_(), "Version " + version);

  auto menu = Zell::DXml::Create("<Menu/>")->ChildByTag("Menu");
  controller_->CreateInternalMenu(*menu);
  std::shared_ptr<Zell::DXml> last;
  for (int i = 0; auto item = menu->ChildByIndex(i); ++i) last = item;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Attribute("Title"), "Show FPS");
  EXPECT_EQ(last->Attribute("Command"), SAppController::kToggleShowFpsCommand);

  for (const char* command : {"cmd_open", "cmd_add_secondary_audio", "cmd_add_secondary_subtitle"})
    EXPECT_NE(controller_->FindCommand(command), nullptr) << command;
}

TEST_F(LaunchTest, TheProductsFormattersAreRegisteredInTheirOrder) {
  const std::vector<std::string> names = {"VideoFormat",
                                          "AudioFormat",
                                          "ShortAudioFormat",
                                          "Subsampling",
                                          "Colorspace",
                                          "ShortLanguage",
                                          "Language",
                                          "FramerateFieldOrder",
                                          "ImageFrameSize",
                                          "FrameSizeWithThickness",
                                          "PixelAspectRatio",
                                          "SampleRate",
                                          "SubtitleFormat",
                                          "ShortSubtitleFormat",
                                          "CropSizeWidthFormat",
                                          "CropSizeHeightFormat",
                                          "CropLeftFormat",
                                          "CropRightFormat",
                                          "CropTopFormat",
                                          "CropBottomFormat",
                                          "ResizeWidthFormat",
                                          "ResizeHeightFormat",
                                          "ResizedSizeFormat",
                                          "ClapSizeWidthFormat",
                                          "ClapSizeHeightFormat",
                                          "ClapLeftFormat",
                                          "ClapRightFormat",
                                          "ClapTopFormat",
                                          "ClapBottomFormat",
                                          "TicksTimecodeFormat",
                                          "ChannelSingleSource",
                                          "AudioChannelLabel",
                                          "Label",
                                          "PathFileName",
                                          "PackageCode"};
  std::vector<std::string> registered;
  for (const auto& entry : SAppController::ProductFormatters()) registered.push_back(entry.first);
  EXPECT_EQ(registered, names);

  Launch({});
  auto factory = Zell::DFormatters();
  for (const auto& name : names) {
    auto first = factory->CreateFormatter(name);
    ASSERT_NE(first, nullptr) << name;
    // A new, initialized formatter for every view.
    EXPECT_NE(factory->CreateFormatter(name), first) << name;
  }
  EXPECT_NE(std::dynamic_pointer_cast<SInsetFormat>(factory->CreateFormatter("ClapLeftFormat")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<SDimensionFormat>(factory->CreateFormatter("ResizeHeightFormat")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<STicksTimecodeFormat>(factory->CreateFormatter("TicksTimecodeFormat")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<Zell::SFormatterLanguage>(factory->CreateFormatter("Language")), nullptr);
  EXPECT_EQ(factory->CreateFormatter("Label")->FormatValue(controller_, SAppController::kInspector), ":");
  // The framework's own stay.
  EXPECT_NE(factory->CreateFormatter("BitRate"), nullptr);
}

TEST_F(LaunchTest, HoldingShiftClearsTheRecentListBeforeTheWelcomeWindowShows) {
  int cleared = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  Zell::DApp()->recentListCleared_.AddObserver(observer, [&cleared] { ++cleared; });
  auto previous = Zell::DKeyboard::SetModifierKeysScript([] { return Zell::DKeyboard::kShift; });
  controller_->ApplicationInitialized();
  controller_->ApplicationLaunched();
  Zell::DKeyboard::SetModifierKeysScript(previous);
  welcome_ = controller_->WelcomeController();
  ASSERT_NE(welcome_, nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_FALSE(welcome_->IsWindowVisible());
  DrainTasks();
  EXPECT_TRUE(welcome_->IsWindowVisible());
  EXPECT_EQ(cleared, 1);
}

TEST_F(LaunchTest, AFileThatOpensNeverShowsTheWelcomeWindow) {
  Launch({"a.mov"});
  EXPECT_EQ(DocumentCount(), 1u);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_FALSE(welcome_->IsWindowVisible());
  // Nor builds it, nor reads the recent files' thumbnails while the file's first picture comes.
  EXPECT_EQ(welcome_->Window(), nullptr);
  EXPECT_FALSE(welcome_->IsThumbnailWorkerRunning());
}

// A welcome window whose recent list the test writes, as the opens would.
class ListedSplash : public SplashController {
 public:
  std::vector<std::string> RecentPaths() const override { return paths; }
  std::vector<std::string> paths;
};

// Built only when the last document closes, the welcome window lists the recent files as they are
// then, the files the launch opened first (the newest selected), and reads their thumbnails.
TEST_F(LaunchTest, AWelcomeWindowBuiltAfterTheOpensListsTheRecentFilesTheyLeft) {
  auto listed = Zell::DCreate<ListedSplash>();
  listed->paths = {"/media/old.mov"};
  controller_->SetWelcomeMaker([listed] { return listed; });
  const int windows = Zell::DApp()->OpenWindowCount();
  Launch({"/media/older.mov", "/media/newer.mov"});
  ASSERT_EQ(DocumentCount(), 2u);
  ASSERT_EQ(welcome_->Window(), nullptr);
  // Unbuilt, it counts as a hidden window does: closing the last player does not end the program.
  EXPECT_EQ(Zell::DApp()->OpenWindowCount(), windows + 1);
  listed->paths = {"/media/newer.mov", "/media/older.mov", "/media/old.mov"};

  while (!Zell::DApp()->Documents().empty()) Zell::DApp()->RemoveDocument(Zell::DApp()->Documents().front());
  ASSERT_NE(welcome_->Window(), nullptr);
  EXPECT_TRUE(welcome_->IsWindowVisible());
  EXPECT_TRUE(welcome_->IsThumbnailWorkerRunning());
  EXPECT_EQ(Zell::DApp()->OpenWindowCount(), windows + 1);
  const auto list = welcome_->recentItemController_();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> shown;
  for (const auto& object : list->arrangedObjects())
    if (auto item = Zell::DCast<RecentItem>(object)) shown.push_back(item->path_());
  EXPECT_EQ(shown, listed->paths);
  ASSERT_EQ(list->selection().size(), 1u);
  EXPECT_EQ(list->selection().front(), list->ArrangedObjectByIndex(0));

  // A later open goes to the front of the built window's list, as before.
  listed->paths.insert(listed->paths.begin(), "/media/latest.mov");
  ASSERT_NE(controller_->OpenDocument("/media/latest.mov"), nullptr);
  EXPECT_FALSE(welcome_->IsWindowVisible());
  ASSERT_NE(welcome_->recentItemController_(), nullptr);
  const auto first = Zell::DCast<RecentItem>(welcome_->recentItemController_()->ArrangedObjectByIndex(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->path_(), "/media/latest.mov");
}

// A missing file has nothing to report: its alert has "OK" only.
TEST_F(LaunchTest, AFileThatFailsShowsOneAlertThenTheWelcomeWindow) {
  media_ = MediaCase{"missing", SAppController::kNoMediaError};
  Launch({"missing.mov"});
  EXPECT_EQ(DocumentCount(), 0u);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].informative, "missing.mov\nThe file does not exist.");
  EXPECT_EQ(alerts_[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(welcome_->IsWindowVisible());
}

// A recent item whose file is gone offers to leave the list; a file of the list that is only
// unreadable, or a path from elsewhere, does not. (The application's recent list, which these
// tests do not keep, is the application's tests' and the end-to-end test's.)
TEST_F(OpenMediaTest, AGoneRecentItemOffersToLeaveTheList) {
  media_ = MediaCase{"unreadable", SAppController::kNoMediaError};
  tavrel::test::TemporaryFolder folder("tavrel-open-recent");
  const std::string moved = folder.At("moved.mov");
  Zell::DAlert::SetModalRunner(
      [this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog, "Remove from List")); });
  controller_->OpenRecentItem(moved);
  controller_->OpenDocument(moved);
  controller_->OpenRecentItem(folder.Write("kept.mov", "k"));
  ASSERT_EQ(alerts_.size(), 3u);
  EXPECT_EQ(alerts_[0].informative, moved + "\nThe file does not exist.");
  EXPECT_EQ(alerts_[0].buttons, (std::vector<std::string>{"OK", "Remove from List"}));
  EXPECT_EQ(alerts_[1].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(alerts_[2].buttons, (std::vector<std::string>{"OK", "Report Problem..."}));
  EXPECT_EQ(DocumentCount(), 0u);
}

TEST_F(LaunchTest, ClosingTheLastDocumentShowsTheWelcomeWindowAndHidesTheInspectorAndMeters) {
  Launch({"a.mov"});
  auto inspector = Zell::DCreate<tavrel::test::StandInController>();
  auto meters = Zell::DCreate<tavrel::test::StandInController>();
  for (const auto& stand : {inspector, meters}) {
    stand->SetWindow(Zell::DCreate<tavrel::test::StandInWindow>());
    stand->ShowWindow();
  }
  controller_->SetInspectorController(inspector);
  controller_->SetMetersController(meters);
  Zell::DApp()->RemoveDocument(Zell::DApp()->Documents().front());
  EXPECT_TRUE(welcome_->IsWindowVisible());
  EXPECT_FALSE(inspector->IsWindowVisible());
  EXPECT_FALSE(meters->IsWindowVisible());
  // Hidden, not closed: the controllers keep their windows.
  EXPECT_NE(inspector->Window(), nullptr);
  EXPECT_EQ(controller_->InspectorController(), inspector);
  EXPECT_EQ(controller_->AsObjectForKeyPath(SAppController::kInspector), inspector);
  EXPECT_EQ(controller_->MetersController(), meters);
  Zell::DApp()->RemoveWindowController(inspector);
  Zell::DApp()->RemoveWindowController(meters);
}

}  // namespace

// The welcome window: its window and template, the list of recent items with its selection and its
// item cache, the commands, and the openings through the application controller (whose documents
// are stand-ins recording the paths they were asked to open).

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

#include "SplashTesting.h"
#include "app/application/DApp.h"
#include "app/panels/DFilePanel.h"
#include "app/resources/DAppResources.h"
#include "app/screens/DScreenSet.h"
#include "app/workspace/DWorkspace.h"
#include "core/xml/DXml.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "shell/SAppController.h"
#include "views/controls/DSysListView.h"
#include "views/controls/DTableView.h"
#include "views/window/DWindow.h"

namespace {

using tavrel::test::ProbeSplash;

// A document that opens any path as a file with video, recording the paths.
class RecordingDocument : public SDocument {
 public:
  Zell::DError Open(const std::string& path) override {
    path_ = path;
    opened->push_back(path);
    auto asset = Zell::DCreate<MoxAsset>();
    asset->videoTrack = Zell::DCreate<MoxVideoTrack>();
    auto shown = Zell::DCreate<SPresentation>();
    shown->asset = asset;
    presentation = shown;
    return Zell::DError(Zell::DError::kNoError);
  }
  std::shared_ptr<std::vector<std::string>> opened;
};

class SplashTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    app_->SetDocumentMaker([opened = opened_]() -> std::shared_ptr<SDocument> {
      auto document = Zell::DCreate<RecordingDocument>();
      document->opened = opened;
      return document;
    });
    // The window templates and the image sets.
    app_->ApplicationInitialized();
    splash_->SetAppController(app_);
    splash_->read = false;
  }
  void TearDown() override {
    auto application = Zell::DApp();
    for (const auto& document : application->Documents())
      if (const auto player = document->mainWindowController_()) player->TryToClose();
    for (const auto& document : application->Documents()) application->RemoveDocument(document);
    splash_->TryToClose();
    application->RemoveWindowController(splash_);
    splash_->StopThumbnailWorker();
  }

  std::shared_ptr<Zell::DDataController> List() const { return splash_->recentItemController_(); }
  std::vector<std::string> ListedPaths() const {
    std::vector<std::string> paths;
    for (const auto& object : List()->arrangedObjects()) paths.push_back(Zell::DCast<RecentItem>(object)->path_());
    return paths;
  }
  std::vector<std::shared_ptr<Zell::DObject>> Selection() const { return List()->selection(); }
  void Perform(const char* command) {
    auto found = splash_->FindCommand(command);
    ASSERT_NE(found, nullptr) << command;
    found->Execute(nullptr);
  }

  tavrel::test::TestResultQueue results_;
  std::shared_ptr<SAppController> app_ = Zell::DCreate<SAppController>();
  std::shared_ptr<ProbeSplash> splash_ = Zell::DCreate<ProbeSplash>();
  std::shared_ptr<std::vector<std::string>> opened_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(SplashTest, TheWindowIsTitledTavrelAndCentredOnItsFirstShowOnly) {
  splash_->LoadWindow();
  auto window = Zell::DCast<Zell::DWindow>(splash_->Window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title_(), "Tavrel");
  EXPECT_FALSE(splash_->IsWindowVisible());

  splash_->ShowWindow();
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return window->GetPlatformWindow()->isVisible(); }));
  auto screen = Zell::DScreens()->ScreenForWindow(window);
  ASSERT_NE(screen, nullptr);
  const Zell::DRect usable = screen->usableFrame_();
  const Zell::DRect frame = window->Frame();
  EXPECT_NEAR(frame.origin.x + frame.size.width / 2, usable.origin.x + usable.size.width / 2, 1.0);
  EXPECT_NEAR(frame.origin.y + frame.size.height / 2, usable.origin.y + usable.size.height / 2, 1.0);

  window->MoveTo(Zell::DPoint(usable.origin.x + 20, usable.origin.y + 30));
  splash_->HideWindow();
  splash_->ShowWindow();
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return window->GetPlatformWindow()->isVisible(); }));
  EXPECT_EQ(window->Frame().origin, Zell::DPoint(usable.origin.x + 20, usable.origin.y + 30));
}

TEST_F(SplashTest, TheNewestOfThreeRecentFilesIsTheOnlySelectedItem) {
  splash_->paths = {"/media/c.mov", "/media/b.mov", "/media/a.mov"};
  splash_->SetWindow(nullptr);
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(ListedPaths(), splash_->paths);
  const auto newest = Zell::DCast<RecentItem>(List()->ArrangedObjectByIndex(0));
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->name_(), "c.mov");
  EXPECT_EQ(Selection(), std::vector<std::shared_ptr<Zell::DObject>>{newest});
  // Each new path is queued once, in list order.
  ASSERT_TRUE(splash_->log->WaitFinished(3)) << "the worker did not read the three files";
  EXPECT_EQ(splash_->log->Finished(), splash_->paths);
}

TEST_F(SplashTest, AnEmptyListSelectsNothingAndStillSignalsTheWorker) {
  splash_->SetWindow(nullptr);
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->arrangedObjectsCount(), 0);
  EXPECT_TRUE(Selection().empty());
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return splash_->drains.load() == 1; }))
      << "the worker was not woken for the empty list";
  EXPECT_TRUE(splash_->log->Finished().empty());
}

TEST_F(SplashTest, APathThatComesBackAfterTheListWasClearedKeepsItsItemAndIsNotReadAgain) {
  splash_->paths = {"/media/b.mov", "/media/a.mov"};
  splash_->SetWindow(nullptr);
  ASSERT_TRUE(splash_->log->WaitFinished(2));
  const auto kept = splash_->FindRecentItem("/media/a.mov");
  ASSERT_NE(kept, nullptr);
  const auto picture = Zell::DCreate<Zell::DObject>();
  kept->image_ = picture;

  splash_->paths = {};
  Zell::DApp()->ClearRecentList();
  EXPECT_EQ(List()->arrangedObjectsCount(), 0);
  EXPECT_TRUE(Selection().empty());

  // "/media/c.mov" is new: once it has been read, every earlier refresh's queue was read too.
  splash_->paths = {"/media/c.mov", "/media/a.mov"};
  Zell::DApp()->documentAdded_.NotifyObservers();
  EXPECT_EQ(ListedPaths(), splash_->paths);
  EXPECT_EQ(List()->ArrangedObjectByIndex(1), kept);
  EXPECT_EQ(kept->image_(), picture);
  EXPECT_EQ(Selection(), std::vector<std::shared_ptr<Zell::DObject>>{List()->ArrangedObjectByIndex(0)});
  ASSERT_TRUE(splash_->log->WaitFinished(3));
  EXPECT_EQ(splash_->log->Finished(), (std::vector<std::string>{"/media/b.mov", "/media/a.mov", "/media/c.mov"}));
  // A path is found byte for byte only.
  EXPECT_EQ(splash_->FindRecentItem("/media/A.mov"), nullptr);
  EXPECT_EQ(splash_->FindRecentItem("/media/a.mov "), nullptr);
}

// A thumbnail that arrives after a refresh goes to the items the current list shows for its path;
// an item only in the cache is left as it is.
TEST_F(SplashTest, AnImageGoesToTheItemsOfTheCurrentListOnly) {
  splash_->paths = {"/media/b.mov", "/media/a.mov"};
  splash_->SetWindow(nullptr);
  const auto a = splash_->FindRecentItem("/media/a.mov");
  const auto b = splash_->FindRecentItem("/media/b.mov");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  splash_->paths = {"/media/b.mov"};
  Zell::DApp()->documentAdded_.NotifyObservers();
  ASSERT_EQ(ListedPaths(), splash_->paths);
  const auto picture = Zell::DCreate<Zell::DObject>();
  splash_->SetImageForPath("/media/a.mov", picture);
  splash_->SetImageForPath("/media/b.mov", picture);
  EXPECT_EQ(a->image_(), nullptr);
  EXPECT_EQ(b->image_(), picture);
}

TEST_F(SplashTest, OpeningTheSelectionOpensEachSelectedFileInSelectionOrder) {
  splash_->paths = {"/media/c.mov", "/media/b.mov", "/media/a.mov"};
  splash_->SetWindow(nullptr);
  Perform(SplashController::kOpenRecentCommand);
  EXPECT_EQ(*opened_, std::vector<std::string>{"/media/c.mov"});

  opened_->clear();
  List()->ClearSelection();
  List()->AddToSelection(List()->ArrangedObjectByIndex(2));
  List()->AddToSelection(List()->ArrangedObjectByIndex(0));
  // A selected object that is not a recent item is passed over.
  List()->AddToSelection(Zell::DCreate<Zell::DObject>());
  Perform(SplashController::kOpenRecentCommand);
  EXPECT_EQ(*opened_, (std::vector<std::string>{"/media/a.mov", "/media/c.mov"}));

  opened_->clear();
  List()->ClearSelection();
  List()->AddToSelection(List()->ArrangedObjectByIndex(1));
  Perform(SplashController::kDoubleClickCommand);
  EXPECT_EQ(*opened_, std::vector<std::string>{"/media/b.mov"});

  opened_->clear();
  List()->ClearSelection();
  Perform(SplashController::kOpenRecentCommand);
  EXPECT_TRUE(opened_->empty());
}

// The Help menu's user guide and product page are the welcome window's: the menu template names its
// entries without an address, and the start-up gives them the build's.
TEST_F(SplashTest, TheHelpMenuOpensTheWelcomeWindowsPages) {
  splash_->LoadWindow();
  auto file = Zell::DAppRes()->ReadXmlResource("menubar.xml");
  ASSERT_NE(file, nullptr);
  for (const char* name : {"UserGuide", "ProductPage"}) {
    auto entry = file->DescendantByName(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->Attribute("Command"), "cmd_open_url") << name;
    EXPECT_FALSE(entry->HasAttribute("Url")) << name << " names " << entry->Attribute("Url");
  }

  std::vector<std::string> pages;
  auto previous = Zell::DWorkspace::SetLauncher({[&pages](const QUrl& url) {
                                                   pages.push_back(url.toString().toStdString());
                                                   return true;
                                                 },
                                                 {}});
  Perform(SplashController::kShowUserGuideCommand);
  Perform(SplashController::kShowWebsiteCommand);
  Zell::DWorkspace::SetLauncher(previous);
  ASSERT_EQ(pages.size(), 2u);
  // The menu bar the windows are built from, as the start-up left it.
  auto bar = Zell::DAppRes()->FindXmlByTagAndName("MenuBar", "Main");
  ASSERT_NE(bar, nullptr);
  auto guide = bar->DescendantByName("UserGuide");
  auto product = bar->DescendantByName("ProductPage");
  ASSERT_NE(guide, nullptr);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(guide->Attribute("Url"), pages[0]);
  EXPECT_EQ(product->Attribute("Url"), pages[1]);
}

TEST_F(SplashTest, TheWebPagesOpenOverHttpsAndOpenOtherRunsTheOpenPanel) {
  splash_->LoadWindow();
  for (const char* command : {SplashController::kShowIntroVideoCommand, SplashController::kShowUserGuideCommand,
                              SplashController::kShowWebsiteCommand, SplashController::kOpenOtherCommand,
                              SplashController::kOpenRecentCommand, SplashController::kCancelCommand,
                              SplashController::kDoubleClickCommand, SplashController::kCloseCommand}) {
    auto found = splash_->FindCommand(command);
    ASSERT_NE(found, nullptr) << command;
    EXPECT_TRUE(found->CanExecute()) << command;
  }

  std::vector<std::string> pages;
  auto previous = Zell::DWorkspace::SetLauncher({[&pages](const QUrl& url) {
                                                   pages.push_back(url.toString().toStdString());
                                                   return true;
                                                 },
                                                 {}});
  Perform(SplashController::kShowIntroVideoCommand);
  Perform(SplashController::kShowUserGuideCommand);
  Perform(SplashController::kShowWebsiteCommand);
  Zell::DWorkspace::SetLauncher(previous);
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) EXPECT_EQ(page.rfind("https://", 0), 0u) << page;
  EXPECT_NE(pages[0], pages[1]);
  EXPECT_NE(pages[1], pages[2]);
  EXPECT_NE(pages[0], pages[2]);

  std::vector<Zell::DFilePanelRequest> panels;
  auto script = Zell::DFilePanel::SetDialogScript([&panels](const Zell::DFilePanelRequest& request) {
    panels.push_back(request);
    return Zell::DFilePanelAnswer{true, {"/media/other.mov"}};
  });
  Perform(SplashController::kOpenOtherCommand);
  Zell::DFilePanel::SetDialogScript(script);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].kind, Zell::DFilePanelRequest::Kind::kOpenFile);
  EXPECT_EQ(*opened_, std::vector<std::string>{"/media/other.mov"});
}

class SplashClosing : public SplashTest, public testing::WithParamInterface<const char*> {};

TEST_P(SplashClosing, TheCommandClosesTheWindowAndEndsTheWorker) {
  splash_->LoadWindow();
  splash_->ShowWindow();
  int closed = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  splash_->closed_.AddObserver(observer, [&closed] { ++closed; });
  ASSERT_TRUE(splash_->IsThumbnailWorkerRunning());
  Perform(GetParam());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(splash_->IsWindowVisible());
  EXPECT_FALSE(splash_->IsThumbnailWorkerRunning());
}

INSTANTIATE_TEST_SUITE_P(Commands, SplashClosing,
                         testing::Values(SplashController::kCloseCommand, SplashController::kCancelCommand),
                         [](const auto& info) { return std::string(info.param); });

// The template: a list of the items bound to the controller, whose rows show each item's name,
// and Return on the list opens the selection through the window's default button.
TEST_F(SplashTest, TheTemplatesListShowsTheItemsAndReturnOpensTheSelection) {
  splash_->paths = {"/media/b.mov", "/media/a.mov"};
  splash_->LoadWindow();
  splash_->ShowWindow();
  auto table = Zell::DCast<Zell::DTableView>(splash_->FindViewByName("RecentList"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Content(), List());
  ASSERT_NE(table->Widget(), nullptr);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return table->Widget()->model()->rowCount() == 2; }));
  std::vector<std::string> names;
  for (const auto& cell : table->CellViews())
    if (auto name = cell->FindViewByName("Name")) names.push_back(name->AsStringForKeyPath("Text"));
  EXPECT_EQ(names, (std::vector<std::string>{"b.mov", "a.mov"}));

  table->Widget()->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(table->Widget(), &press);
  EXPECT_EQ(*opened_, std::vector<std::string>{"/media/b.mov"});
}

}  // namespace

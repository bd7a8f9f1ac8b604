// The inspector window as it follows the frontmost document: real documents of generated clips with
// their player windows, the inspector read from the program's own template, its placement on the
// screen and the tab it remembers.

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "app/preferences/DPreferences.h"
#include "app/screens/DScreenSet.h"
#include "core/util/DPath.h"
#include "media/asset/MoxAsset.h"
#include "inspector/drawings/DRoundedBackgroundDrawing.h"
#include "views/controls/DRadioButton.h"
#include "views/controls/DSysRadioButton.h"
#include "views/view/DView.h"
#include "views/window/DWindow.h"

namespace {

using tavrel::test::OpenShownDocument;
using Tab = SInspectorController::TabType;

// Every inspector is made through Inspector(), which keeps it for TearDown, since a test may open
// more than one. The tab preference belongs to the whole program and is changed by choosing tabs,
// so its value is saved before each test and put back after it.
class InspectorControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    preferences_ = Zell::DPrefs();
    ASSERT_NE(preferences_, nullptr);
    previousTab_ = preferences_->AsFourForKeyPath(SInspectorController::kInspectorTabPreference);
  }
  void TearDown() override {
    // An inspector that a test closed itself is still in the list and gets a second TryToClose
    // here.
    for (const auto& inspector : inspectors_) inspector->TryToClose();
    tavrel::test::CloseAllDocuments();
    // The preference is written last, after the inspectors are closed, so the value left behind is
    // the one found at the start.
    preferences_->SetFourForKeyPath(SInspectorController::kInspectorTabPreference, previousTab_);
  }

  std::shared_ptr<SInspectorController> Inspector() {
    inspectors_.push_back(tavrel::test::ShownInspector());
    return inspectors_.back();
  }
  std::string Title(const std::shared_ptr<SInspectorController>& inspector) {
    return inspector->Window()->AsStringForKeyPath(Zell::DWindowXp::kTitle);
  }
  // A template without the popup gives an empty list, so the comparison in the test fails instead
  // of a null pointer being used.
  std::vector<std::string> FolderTitles(const std::shared_ptr<SInspectorController>& inspector) {
    std::vector<std::string> titles;
    auto popup = Zell::DCast<Zell::DPopupXp>(inspector->FindViewByName(SInspectorController::kAssetDirectoryPopup));
    if (!popup) return titles;
    for (const auto& entry : popup->content_()) titles.push_back(entry->AsStringForKeyPath("Title"));
    return titles;
  }
  // The tab views the template shows.
  std::vector<std::string> ShownTabs(const std::shared_ptr<SInspectorController>& inspector) {
    std::vector<std::string> shown;
    // The result follows this order, whatever the order in the template. A view that is missing
    // counts as not shown.
    for (const char* name : {"ContainerTab", "VideoTab", "AudioTab", "SubtitleTab", "TimeTab"}) {
      auto view = Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(name));
      if (view && view->visible_()) shown.push_back(name);
    }
    return shown;
  }

  std::shared_ptr<Zell::DPreferences> preferences_;
  unsigned int previousTab_ = 0;
  std::vector<std::shared_ptr<SInspectorController>> inspectors_;
};

TEST_F(InspectorControllerTest, FollowsTheFrontmostDocumentsPlayerDocumentAndPresentation) {
  // The two documents differ in edit mode, so each change of the frontmost one must change the
  // player, the presentation, the title and the edit controls together. A control that kept the
  // state of the document before would be caught.
  auto first = OpenShownDocument("quicktime.mov");
  auto second = OpenShownDocument("prores.mov");
  first->editMode = SInspectorController::kEditMode;  // the other stays in inspect mode
  auto inspector = Inspector();
  EXPECT_EQ(inspector->CurrentDocument(), second);  // the last opened is frontmost
  EXPECT_TRUE(inspector->videoInspectActive_());

  ASSERT_TRUE(tavrel::test::BringForward(first));
  EXPECT_EQ(inspector->player_(), std::dynamic_pointer_cast<PlayerController>(first->PlayerController()));
  EXPECT_EQ(inspector->CurrentDocument(), first);
  EXPECT_EQ(inspector->presentation_(), first->presentation());
  EXPECT_EQ(Title(inspector), "quicktime.mov");
  // The edit variants of the document brought forward.
  EXPECT_FALSE(inspector->videoInspectActive_());
  EXPECT_TRUE(inspector->editModeToggle_()->value_());

  ASSERT_TRUE(tavrel::test::BringForward(second));
  ASSERT_NE(inspector->player_(), nullptr);
  EXPECT_EQ(inspector->player_(), std::dynamic_pointer_cast<PlayerController>(second->PlayerController()));
  EXPECT_EQ(inspector->CurrentDocument(), second);
  EXPECT_EQ(inspector->presentation_(), second->presentation());
  EXPECT_EQ(Title(inspector), "prores.mov");
  EXPECT_TRUE(inspector->videoInspectActive_());
  EXPECT_FALSE(inspector->editModeToggle_()->value_());
  // The toggle went off when the second document came forward. Had that been written to the
  // document left behind, the first would no longer be in edit mode.
  EXPECT_EQ(first->editMode(), SInspectorController::kEditMode);  // the toggle wrote nothing back
  // The file, then each folder above it, the file chosen.
  const std::string path = tavrel::test::FixturePath("prores.mov");
  std::vector<std::string> expected = {"prores.mov"};
  // The loop climbs one folder at a time and stops at the root, whose path is a single character.
  // For /a/b/prores.mov the list is prores.mov, b, a.
  for (std::string folder = Zell::DPath::Folder(path); folder.size() > 1; folder = Zell::DPath::Folder(folder))
    expected.push_back(Zell::DPath::Filename(folder));
  EXPECT_EQ(FolderTitles(inspector), expected);
  auto popup = Zell::DCast<Zell::DPopupXp>(inspector->FindViewByName(SInspectorController::kAssetDirectoryPopup));
  ASSERT_NE(popup, nullptr);
  // Calling front() on an empty list is undefined, so the test stops here if there are no entries.
  ASSERT_FALSE(popup->content_().empty());
  EXPECT_EQ(popup->selectedObject_(), popup->content_().front());
  // The location control shows the file through its binding.
  EXPECT_EQ(inspector->assetDirectoryControl_()->path_(), path);

  // A change of edit mode swaps the document's presentation, and the inspector's with it.
  second->editMode = SInspectorController::kEditMode;
  // The same document stays in front; only its mode changed, so the inspector must follow this
  // property as well as the window order.
  EXPECT_EQ(inspector->presentation_(), second->editPresentation());

  tavrel::test::CloseAllDocuments();
  EXPECT_EQ(inspector->player_(), nullptr);
  EXPECT_EQ(inspector->CurrentDocument(), nullptr);
  EXPECT_EQ(inspector->presentation_(), nullptr);
  // The title is emptied too, so the name of the last file does not stay on a window that has no
  // document.
  EXPECT_EQ(Title(inspector), "");
}

TEST_F(InspectorControllerTest, FirstShownAtTheTopRightOfTheUsableAreaAtItsOwnSize) {
  auto inspector = Inspector();
  auto window = std::dynamic_pointer_cast<Zell::DWindow>(inspector->Window());
  ASSERT_NE(window, nullptr);
  auto screen = Zell::DScreens()->ScreenForWindow(window);
  ASSERT_NE(screen, nullptr);
  const Zell::DRect usable = screen->usableFrame_();
  const Zell::DRect frame = window->Frame();
  // The size must equal the one the window asks for, so the position below comes from moving it
  // and not from stretching it to the edge.
  EXPECT_EQ(frame.size, window->contentSize_());  // placed, not resized
  // The right edges must meet: in a usable area from 0 to 1920, a window 300 wide starts at 1620,
  // since 1620 + 300 = 1920.
  EXPECT_EQ(frame.origin.x + frame.size.width, usable.origin.x + usable.size.width);
  // The usable area may start below the top of the screen, for example under a panel, so the top
  // is compared with that area and not with zero.
  EXPECT_EQ(frame.origin.y, usable.origin.y);
}

TEST_F(InspectorControllerTest, OnTheFirstRunNoTabIsNamedAndTheContainerTabShows) {
  // Zero is written explicitly to stand for a first run, because the preferences may already hold
  // a tab.
  preferences_->SetFourForKeyPath(SInspectorController::kInspectorTabPreference, 0);
  auto inspector = Inspector();
  EXPECT_EQ(static_cast<unsigned int>(inspector->selectedTab_()), 0u);
  EXPECT_EQ(ShownTabs(inspector), std::vector<std::string>{"ContainerTab"});
  // Showing the container tab as the default must not store it; the preference stays 0 until a tab
  // is chosen.
  EXPECT_EQ(preferences_->AsFourForKeyPath(SInspectorController::kInspectorTabPreference), 0u);
}

TEST_F(InspectorControllerTest, OpensOnTheStoredTabAndStoresTheTabChosen) {
  preferences_->SetFourForKeyPath(SInspectorController::kInspectorTabPreference, static_cast<unsigned int>(Tab::Time));
  auto inspector = Inspector();
  EXPECT_EQ(inspector->selectedTab_(), Tab::Time);
  EXPECT_EQ(ShownTabs(inspector), std::vector<std::string>{"TimeTab"});

  // The user chooses the audio tab's button.
  auto audio = Zell::DCast<Zell::DRadioButton>(inspector->FindViewByName("AudioTabButton"));
  ASSERT_NE(audio, nullptr);
  // A real mouse click on the widget takes the whole way from the button to the selected tab, the
  // visible view and the preference, which setting the property directly would skip.
  QTest::mouseClick(audio->Widget(), Qt::LeftButton);
  EXPECT_EQ(inspector->selectedTab_(), Tab::Audio);
  EXPECT_EQ(ShownTabs(inspector), std::vector<std::string>{"AudioTab"});
  EXPECT_EQ(preferences_->AsFourForKeyPath(SInspectorController::kInspectorTabPreference),
            static_cast<unsigned int>(Tab::Audio));

  // Closed and opened again: a new controller reads the preference.
  inspector->TryToClose();
  auto again = Inspector();
  // The closed inspector is still held by the test, so a different pointer proves that the audio
  // tab comes from the preference and not from a controller that was kept.
  EXPECT_NE(again, inspector);
  EXPECT_EQ(again->selectedTab_(), Tab::Audio);
  EXPECT_EQ(ShownTabs(again), std::vector<std::string>{"AudioTab"});
}

TEST_F(InspectorControllerTest, TheDrawingsAreRegisteredBeforeTheTemplateIsRead) {
  auto inspector = Inspector();
  auto area = Zell::DCast<Zell::DView>(inspector->FindViewByName("TabArea"));
  ASSERT_NE(area, nullptr);
  // The cast gives null for any other kind of drawing as well as for none, so this passes only if
  // the template's drawing was made as the registered class.
  EXPECT_NE(Zell::DCast<Zell::DRoundedBackgroundDrawing>(area->ShownDrawing()), nullptr);
}

}  // namespace

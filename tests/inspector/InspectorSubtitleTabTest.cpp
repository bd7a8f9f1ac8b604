// The subtitle tab of the inspector from its real template: which area shows for the document's
// subtitle entries, the language choices, and the language variant of each mode.

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "core/util/DLocale.h"
#include "document/model/SDocumentModel.h"
#include "media/tracks/MoxSubtitleTrack.h"

namespace {

// Drives a real inspector window and reads which named views are visible, so what is checked is
// the template's bindings together with the controller. Tests that need a movie open it before
// they show the inspector, then change the document or its model and read visibility again
// straight away, so the views must follow without a further call.
class InspectorSubtitleTabTest : public testing::Test {
 protected:
  void SetUp() override { tavrel::test::InspectorApplication(); }
  void TearDown() override {
    // Still null when a test stops at a fatal assertion before showing the inspector.
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }
  bool Shown(const std::string& name) {
    // A missing view counts as hidden, so an EXPECT_FALSE proves something only because the same
    // name is expected visible elsewhere.
    auto view = Zell::DCast<Zell::DBaseViewXp>(inspector_->FindViewByName(name));
    return view && view->visible_();
  }

  std::shared_ptr<SInspectorController> inspector_;
};

TEST_F(InspectorSubtitleTabTest, TheTableShowsOnlyWhileTheDocumentHasSubtitleEntries) {
  auto document = tavrel::test::OpenShownDocument("decode-h264.mov");
  inspector_ = tavrel::test::ShownInspector();
  auto model = document->documentModel();
  ASSERT_NE(model, nullptr);
  // The movie must start without entries, or the later switch could not be credited to the
  // assignment.
  ASSERT_TRUE(model->subtitleTracks().empty());
  EXPECT_TRUE(Shown("NoSubtitleArea"));
  EXPECT_FALSE(Shown("SubtitleTable"));
  model->subtitleTracks = {Zell::DCreate<MoxSubtitleTrack>()};
  EXPECT_FALSE(Shown("NoSubtitleArea"));
  EXPECT_TRUE(Shown("SubtitleTable"));
  model->subtitleTracks = std::vector<std::shared_ptr<MoxSubtitleTrack>>();
  EXPECT_TRUE(Shown("NoSubtitleArea"));
  EXPECT_FALSE(Shown("SubtitleTable"));
}

TEST_F(InspectorSubtitleTabTest, AFileWithSubtitlesListsThemAndEachModeShowsItsLanguageVariant) {
  auto document = tavrel::test::OpenShownDocument("quicktime.mov");
  inspector_ = tavrel::test::ShownInspector();
  EXPECT_FALSE(Shown("NoSubtitleArea"));
  EXPECT_TRUE(Shown("SubtitleTable"));
  EXPECT_TRUE(Shown("SubtitleLanguageInspect"));
  EXPECT_FALSE(Shown("SubtitleLanguageEdit"));
  // The mode is set on the document, and the inspector has to pick it up from there.
  document->editMode = SInspectorController::kEditMode;
  EXPECT_FALSE(Shown("SubtitleLanguageInspect"));
  EXPECT_TRUE(Shown("SubtitleLanguageEdit"));
  // Without a document nothing changes.
  tavrel::test::CloseAllDocuments();
  // The local pointer still holds the document, so this checks closing, not destruction.
  EXPECT_TRUE(Shown("SubtitleTable"));
}

TEST_F(InspectorSubtitleTabTest, TheLanguageChoicesAreTheLocalesTextsInOrder) {
  inspector_ = tavrel::test::ShownInspector();
  const std::vector<std::string> locales = Zell::DLocale::AvailableLocales();
  // Two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(locales.empty());
  std::vector<std::string> titles;
  for (const auto& language : inspector_->availableLanguages_())
    titles.push_back(language->AsStringForKeyPath("Title"));
  EXPECT_EQ(titles, locales);
}

}  // namespace

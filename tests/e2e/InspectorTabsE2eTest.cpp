// The inspector's five tabs in the real application on a real X server, for each file the inspector
// is tried on (a ProRes movie with 5.1 PCM sound, a time code from 01:00:00:00 and two chapters first):
// each tab is shown by its menu command and kept as a screenshot of the window at its default size,
// which stays one size and fits a 1366x768 screen; no text is cut, read-only numbers read as text,
// and the time tab lists the ProRes movie's chapters at their time codes.

#include "e2e/E2eTest.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "media/presentation/SPresentation.h"
#include "inspector/controller/SInspectorController.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "inspector/timecode/TimeCodeField.h"
#include "support/InspectedClips.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysTextField.h"
#include "views/controls/DTableView.h"
#include "views/controls/DTextField.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

class InspectorTabsE2eTest : public E2eTest {
 protected:
  static std::shared_ptr<SInspectorController> Inspector() {
    auto controller = SAppController::Instance();
    return std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
  }
  // True while the named view of the inspector (a tab, a section) is shown.
  static bool ViewShown(const std::string& tab) {
    return InProcessApplication::OnMain([tab] {
      auto inspector = Inspector();
      auto view = inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(tab)) : nullptr;
      QWidget* widget = view ? view->Element() : nullptr;
      return view && view->visible_() && widget && widget->isVisible();
    });
  }
  // The time codes the chapter table's rows show, in row order.
  static std::vector<std::string> ChapterTimeCodes() {
    return InProcessApplication::OnMain([] {
      std::vector<std::string> codes;
      auto inspector = Inspector();
      auto table = Zell::DCast<Zell::DTableViewXp>(inspector ? inspector->FindViewByName("ChapterTable") : nullptr);
      if (!table) return codes;
      for (const auto& cell : table->CellViews())
        if (auto field = Zell::DCast<Tavrel::TimeCodeField>(cell->FindViewByName("ChapterTime")))
          codes.push_back(field->Widget()->text().toStdString());
      return codes;
    });
  }
  // The texts of the shown tab that are cut: a label narrower than its text that does not show it
  // whole on hover, or any shown control reaching past the window's edge.
  static std::vector<std::string> CutTexts(const std::string& tab) {
    return InProcessApplication::OnMain([tab] {
      std::vector<std::string> cut;
      auto inspector = Inspector();
      auto root = inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(tab)) : nullptr;
      QWidget* window = root && root->Element() ? root->Element()->window() : nullptr;
      std::vector<std::shared_ptr<Zell::DBaseView>> views;
      if (root && window) views.push_back(root);
      while (!views.empty()) {
        auto view = views.back();
        views.pop_back();
        QWidget* widget = view->Element();
        if (!view->visible_() || !widget || !widget->isVisible()) continue;
        for (const auto& child : view->ChildViews()) views.push_back(child);
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!window->rect().contains(inWindow)) cut.push_back(view->DebugName() + " reaches past the window's edge");
        // A table's column titles fit their columns.
        if (auto* table = qobject_cast<QTableView*>(widget)) {
          const QHeaderView* header = table->horizontalHeader();
          for (int section = 0; header && header->isVisible() && section < header->count(); ++section) {
            const QString title = table->model()->headerData(section, Qt::Horizontal).toString();
            if (QFontMetrics(header->font()).horizontalAdvance(title) + 8 > header->sectionSize(section))
              cut.push_back(view->DebugName() + " column \"" + title.toStdString() + "\" is cut");
          }
        }
        auto text = Zell::DCast<Zell::DStaticText>(view);
        auto* label = qobject_cast<QLabel*>(widget);
        if (!text || !label) continue;
        const QString whole = QString::fromStdString(text->FormattedText());
        if (QFontMetrics(label->font()).horizontalAdvance(whole) > label->contentsRect().width() &&
            label->toolTip() != whole)
          cut.push_back(view->DebugName() + " \"" + whole.toStdString() + "\" is cut");
      }
      return cut;
    });
  }
  // The read-only numeric fields of the shown video tab that look editable: framed or typed into.
  static std::vector<std::string> EditableLookingFields() {
    return InProcessApplication::OnMain([] {
      std::vector<std::string> editable;
      auto inspector = Inspector();
      for (const char* name :
           {"CropLeft", "CropTop", "CropRight", "CropBottom", "CropSizeWidth", "CropSizeHeight", "ResizeWidth",
            "ResizeHeight", "ClapLeft", "ClapTop", "ClapRight", "ClapBottom", "ClapSizeWidth", "ClapSizeHeight"}) {
        auto field = Zell::DCast<Zell::DTextField>(inspector ? inspector->FindViewByName(name) : nullptr);
        if (field && field->Widget() && (field->Widget()->isEnabled() || field->Widget()->hasFrame()))
          editable.push_back(name);
      }
      return editable;
    });
  }
  // Chooses the first audio track, as a click on its row does, so that its details and channels show.
  void SelectFirstAudioTrack() {
    const bool chosen = InProcessApplication::OnMain([] {
      auto inspector = Inspector();
      auto presentation = inspector ? inspector->presentation_() : nullptr;
      if (!presentation || presentation->audioTracks().empty()) return false;
      presentation->audioTrackController()->AddToSelection(presentation->audioTracks().front());
      return true;
    });
    if (chosen) EXPECT_TRUE(X().WaitUntil([] { return ViewShown("AudioDetails"); }, "the first track's details"));
  }
  // Opens the file in the application, shows each tab of its inspector and keeps it as a
  // screenshot named by the file and the tab.
  void ShowEachTab(const std::string& movie, const std::string& shotPrefix,
                   const std::function<void(WindowId)>& afterwards = {}) {
    ASSERT_TRUE(RunInProcess({movie}, [&] {
      ASSERT_NE(WaitForPlayer(getpid(), movie), 0u);
      PerformLater("cmd_show_inspector_container");
      const auto found = X().WaitForWindow(std::filesystem::path(movie).filename().string());
      ASSERT_TRUE(found);
      const WindowId inspector = *found;
      const std::vector<std::pair<std::string, std::string>> tabs = {{"cmd_show_inspector_container", "ContainerTab"},
                                                                     {"cmd_show_inspector_video", "VideoTab"},
                                                                     {"cmd_show_inspector_audio", "AudioTab"},
                                                                     {"cmd_show_inspector_subtitle", "SubtitleTab"},
                                                                     {"cmd_show_inspector_time", "TimeTab"}};
      QSize first;
      for (const auto& [command, tab] : tabs) {
        PerformLater(command);
        ASSERT_TRUE(X().WaitUntil([&, tab = tab] { return ViewShown(tab); }, tab.c_str()));
        if (tab == "AudioTab") SelectFirstAudioTrack();
        // The window keeps one size on every tab, and that fits a 1366x768 screen.
        const QRect frame = X().FrameGeometry(inspector);
        EXPECT_LE(frame.width(), 1366) << tab;
        EXPECT_LE(frame.height(), 768) << tab;
        if (first.isEmpty()) first = frame.size();
        EXPECT_EQ(frame.size(), first) << tab;
        const QImage shown = X().GrabWindow(inspector);
        X().KeepScreenshot(shotPrefix + "-" + tab, shown);
        EXPECT_TRUE(NotBlank(shown)) << tab;
        EXPECT_EQ(CutTexts(tab), std::vector<std::string>()) << tab;
        if (tab == "VideoTab") EXPECT_EQ(EditableLookingFields(), std::vector<std::string>());
      }
      if (afterwards) afterwards(inspector);
    }));
  }
  static void PerformLater(const std::string& command) {
    InProcessApplication::OnMain([command] {
      QTimer::singleShot(0, [command] {
        EXPECT_TRUE(Zell::DApp()->PerformCommand(nullptr, command)) << command << " was not performed";
      });
    });
  }
};

TEST_F(InspectorTabsE2eTest, EachTabOfAProResMovieShowsWithinTheWindow) {
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-tabs");
  ASSERT_FALSE(folder.Path().empty());
  const tavrel::test::InspectedClip& prores = tavrel::test::kInspectedClips[1];
  const std::string movie = tavrel::test::MadeInspectedClip(folder.Path(), prores);
  ASSERT_FALSE(movie.empty()) << prores.name;
  ShowEachTab(movie, "inspector", [this](WindowId inspector) {
    // The file's chapters at their own time codes, which start where the video's does: 1.5 s is
    // frame 37.
    EXPECT_EQ(ChapterTimeCodes(), (std::vector<std::string>{"01:00:00:00", "01:00:01:12"}));
    // Transcoded in edit mode, the video tab's numbers are editors, and the window keeps its size.
    const QSize size = X().FrameGeometry(inspector).size();
    PerformLater("cmd_show_inspector_video");
    ASSERT_TRUE(X().WaitUntil([] { return ViewShown("VideoTab"); }, "the video tab"));
    InProcessApplication::OnMain([] {
      auto inspector = Inspector();
      auto document = inspector ? inspector->CurrentDocument() : nullptr;
      if (document) document->editMode = SInspectorController::kEditMode;
    });
    ASSERT_TRUE(X().WaitUntil([] { return ViewShown("VideoModePopup"); }, "edit mode"));
    InProcessApplication::OnMain([] {
      auto inspector = Inspector();
      if (auto presentation = inspector ? inspector->presentation_() : nullptr)
        presentation->videoExportMode = SPresentation::ExportModes::Transcode;
    });
    ASSERT_TRUE(X().WaitUntil([] { return ViewShown("VideoCompressorRow"); }, "the transcode's rows"));
    X().KeepScreenshot("inspector-VideoTab-Transcode", X().GrabWindow(inspector));
    EXPECT_EQ(X().FrameGeometry(inspector).size(), size);
    EXPECT_EQ(CutTexts("VideoTab"), std::vector<std::string>());
    EXPECT_EQ(EditableLookingFields().size(), 14u) << "every number is an editor";
  });
}

class InspectedFileTabs : public InspectorTabsE2eTest,
                          public testing::WithParamInterface<tavrel::test::InspectedClip> {};

TEST_P(InspectedFileTabs, EachTabShowsWithinTheWindow) {
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-tabs");
  ASSERT_FALSE(folder.Path().empty());
  const std::string file = tavrel::test::MadeInspectedClip(folder.Path(), GetParam());
  ASSERT_FALSE(file.empty()) << GetParam().name;
  const std::string stem = std::filesystem::path(file).stem().string();
  ShowEachTab(file, "inspector-" + stem);
}

// The other files the inspector is tried on (the ProRes movie has its own test above).
INSTANTIATE_TEST_SUITE_P(OtherFiles, InspectedFileTabs,
                         testing::Values(tavrel::test::kInspectedClips[0], tavrel::test::kInspectedClips[2],
                                         tavrel::test::kInspectedClips[3], tavrel::test::kInspectedClips[4]),
                         [](const testing::TestParamInfo<tavrel::test::InspectedClip>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace tavrel::e2e

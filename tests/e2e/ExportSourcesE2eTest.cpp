// Export Movie from sources other than MP4, as a user exports them: Ctrl+E, Return on the details
// dialog, a path typed into the save panel, Return.
// - The inspector's fixture in Matroska (H.264 with reordered frames, whose packets carry presentation
//   times only; two AAC tracks; a SubRip subtitle): the save panel offers a QuickTime movie, and the
//   movie holds the picture and both sounds over the whole 20 s, passed through and again with the
//   sound transcoded to PCM, its first and last frames ffmpeg's own of the source.
// - A VP9 WebM with Opus sound: the details dialog says that neither can be passed through into a
//   QuickTime movie, and its Export button starts nothing.
// - A disk too small for the movie: the progress row and an alert say why the export failed.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>

#include "SAppController.h"
#include "document/document/SDocument.h"
#include "document/export/SExportDetailsController.h"
#include "document/export/SExportSession.h"
#include "e2e/ExportSteps.h"
#include "media/presentation/SPresentation.h"
#include "support/SmallTmpfs.h"
#include "support/TemporaryFolder.h"
#include "support/WaitLimit.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

namespace fs = std::filesystem;
using Mode = SPresentation::ExportModes;

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ExportSourcesE2eTest : public EditE2eTest {
 protected:
  // Ctrl+E in the player: the details dialog once its Export button shows.
  void OpenDetails(WindowId player, const std::string& name) {
    ASSERT_TRUE(X().Activate(player));
    X().Key("ctrl+e");
    ASSERT_TRUE(X().WaitForWindow("Export Movie"));
    ASSERT_TRUE(
        X().WaitUntil([] { return !DialogViewOnScreen(kDetails, SExportDetailsController::kExportButton).isNull(); },
                      name + ": the details dialog"));
    X().KeepScreenshot(name + " details");
  }
  // Return on the details dialog, then the path typed into the save panel, whose type is a movie's.
  void ExportTo(const std::string& path, const std::string& name) {
    X().Key("Return");
    ASSERT_TRUE(X().WaitUntil([] { return SavePanelHasFocus(); }, name + ": the save panel"));
    EXPECT_EQ(SavePanelFileType(), "QuickTime Movie (*.mov)") << name;
    X().KeepScreenshot(name + " save panel");
    SaveAs(path);
  }
  // The texts of the export progress window's rows, the window shown from the player when it is not.
  std::vector<std::string> ProgressTexts(WindowId player) {
    if (X().FindWindows("Export Progress").empty()) {
      EXPECT_TRUE(X().Activate(player));
      X().Key("ctrl+alt+p");
    }
    EXPECT_TRUE(DrawnWindow("Export Progress", "the progress window", tavrel::test::kWaitLimit));
    return LabelsOf("Export Progress");
  }
  static bool ExportButtonEnabled() {
    return InProcessApplication::OnMain([] {
      auto document = SAppController::FrontmostDocument();
      auto details = document ? document->exportDetailsController() : nullptr;
      auto button = details && details->View()
                        ? details->View()->FindViewByName(SExportDetailsController::kExportButton)
                        : nullptr;
      QWidget* widget = button ? button->Element() : nullptr;
      return widget && widget->isEnabled();
    });
  }
};

// The movie as ffprobe and ffmpeg read it: a 20 s H.264 picture of 500 frames, the source's first and
// last, and two sound tracks of that codec as long.
void ExpectWholeMovie(const std::string& movie, const std::string& source, const std::string& sound) {
  SCOPED_TRACE(movie);
  ASSERT_TRUE(fs::exists(movie));
  EXPECT_EQ(Probe(movie, "v:0", "stream=codec_name"), "h264");
  EXPECT_EQ(Probe(movie, "v:0", "stream=width,height"), "1280,720");
  EXPECT_EQ(Probe(movie, "v:0", "stream=nb_frames"), "500");
  EXPECT_NEAR(std::atof(Probe(movie, "v:0", "stream=duration").c_str()), 20.0, 1e-6);
  for (const char* track : {"a:0", "a:1"}) {
    EXPECT_EQ(Probe(movie, track, "stream=codec_name"), sound) << track;
    EXPECT_NEAR(std::atof(Probe(movie, track, "stream=duration").c_str()), 20.0, 0.04) << track;
  }
  EXPECT_EQ(Probe(movie, "a:2", "stream=codec_name"), "") << "two sound tracks";
  const QSize small(320, 180);
  const std::string scale = "scale=320:180";
  const QImage first = NthFrame(movie, 0, scale, small), last = NthFrame(movie, 499, scale, small);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(last.isNull());
  EXPECT_LT(Rmse(first, NthFrame(source, 0, scale, small)), 0.01) << "the first frame";
  EXPECT_LT(Rmse(last, NthFrame(source, 499, scale, small)), 0.01) << "the last frame";
  EXPECT_GT(Rmse(last, NthFrame(source, 498, scale, small)), 0.02) << "not the one before";
}

TEST_F(ExportSourcesE2eTest, AMatroskaSourceIsWrittenWholeAsAQuickTimeMovie) {
  const std::string source = InspectMatroskaClip();
  ASSERT_FALSE(source.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-export-matroska");
  ASSERT_FALSE(folder.Path().empty());
  const std::string passed = folder.At("passed.mov"), pcm = folder.At("pcm.mov");
  ASSERT_TRUE(RunInProcess({source}, [&] {
    const WindowId player = OpenForEditing(source);
    ASSERT_NE(player, 0u);
    OpenDetails(player, "passed");
    const std::vector<std::string> offered = LabelsOf("Export Movie");
    EXPECT_TRUE(Contains(offered, "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10, 1280 x 720"))
        << testing::PrintToString(offered);
    EXPECT_TRUE(Contains(offered, "AAC, 48 kHz, 2 Channels\nAAC, 48 kHz, 1 Channel"))
        << testing::PrintToString(offered);
    EXPECT_TRUE(ExportButtonEnabled());
    ExportTo(passed, "passed");
    ASSERT_TRUE(X().WaitUntil([] { return ExportsEnded(1); }, "the movie export ended", std::chrono::seconds(90)));
    EXPECT_TRUE(Contains(ProgressTexts(player), "Complete")) << testing::PrintToString(LabelsOf("Export Progress"));
    X().KeepScreenshot("passed progress");

    // The sound as PCM, chosen in the inspector's audio tab.
    X().Click(InspectorViewOnScreen("AudioTabButton"));
    ASSERT_TRUE(X().WaitUntil([] { return !InspectorViewOnScreen("AudioModePopup").isNull(); }, "the audio tab"));
    ChooseNextItem("AudioModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] { return PresentationIs([](SPresentation& p) { return p.audioExportMode() == Mode::Transcode; }); },
        "the audio transcoded"));
    OpenDetails(player, "pcm");
    EXPECT_TRUE(ExportButtonEnabled());
    ExportTo(pcm, "pcm");
    ASSERT_TRUE(X().WaitUntil([] { return ExportsEnded(2); }, "the PCM export ended", std::chrono::seconds(90)));
    const std::vector<std::string> rows = ProgressTexts(player);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Complete"), 2) << testing::PrintToString(rows);
    X().KeepScreenshot("pcm progress");
  }));
  ExpectWholeMovie(passed, source, "aac");
  ExpectWholeMovie(pcm, source, "pcm_s16be");
}

TEST_F(ExportSourcesE2eTest, WhatAMovieCannotHoldIsRefusedInTheDialogWithTheReason) {
  const std::string source = Vp9WebmClip();
  ASSERT_FALSE(source.empty());
  ASSERT_TRUE(RunInProcess({source}, [&] {
    const WindowId player = WaitForPlayer(getpid(), source);
    ASSERT_NE(player, 0u);
    OpenDetails(player, "vp9");
    const std::vector<std::string> said = LabelsOf("Export Movie");
    EXPECT_TRUE(Contains(said, "QuickTime Movie")) << testing::PrintToString(said);
    EXPECT_TRUE(Contains(said,
                         "Cannot pass Google VP9 through into a QuickTime movie.\n"
                         "Use Video Transcode and export an iTunes Store Package."))
        << testing::PrintToString(said);
    EXPECT_TRUE(Contains(said,
                         "Cannot pass Opus through into a QuickTime movie.\n"
                         "Use Audio Transcode to write the sound as PCM."))
        << testing::PrintToString(said);
    EXPECT_FALSE(ExportButtonEnabled());
    // Escape leaves without an export.
    X().Key("Escape");
    ASSERT_TRUE(X().WaitUntil([] { return !WindowShown("Export Movie"); }, "the details dialog closed"));
    EXPECT_TRUE(ExportsEnded(0)) << "no export queued";
    EXPECT_FALSE(SavePanelHasFocus());
  }));
}

TEST_F(ExportSourcesE2eTest, AFullDiskIsNamedInTheProgressRowAndAnAlert) {
  const std::string source = InspectMatroskaClip();
  ASSERT_FALSE(source.empty());
  tavrel::test::SmallTmpfs disk(64 * 1024);
  if (!disk.Refusal().empty()) GTEST_SKIP() << disk.Refusal();
  const std::string movie = disk.At("full.mov");
  ASSERT_TRUE(RunInProcess({source}, [&] {
    const WindowId player = WaitForPlayer(getpid(), source);
    ASSERT_NE(player, 0u);
    OpenDetails(player, "full");
    ExportTo(movie, "full");
    const ShownAlert alert = WaitForAlert("full-disk alert");
    EXPECT_EQ(alert.title, "Export Failed");
    EXPECT_EQ(alert.message, "\"full.mov\" could not be exported.");
    EXPECT_EQ(alert.informative, "No space left on device.");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    X().Key("Return");
    ASSERT_TRUE(X().WaitUntil([] { return AlertOnScreen().title.empty(); }, "the alert answered"));
    ASSERT_TRUE(X().WaitUntil([] { return ExportsEnded(1); }, "the export ended"));
    const std::vector<std::string> rows = ProgressTexts(player);
    EXPECT_TRUE(Contains(rows, "Failed: No space left on device")) << testing::PrintToString(rows);
    X().KeepScreenshot("full-disk progress");
  }));
  EXPECT_TRUE(fs::is_empty(fs::path(movie).parent_path())) << "neither the movie nor its temporary";
}

}  // namespace
}  // namespace tavrel::e2e

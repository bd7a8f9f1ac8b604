// Edits made as a user makes them, in the real application on a real X server, reach the files the
// exports write: on the inspector's fixture (frame numbers burned in, key frames at 0 and 10 s) the user
// marks a trim with the player's keys away from the key frames, adds the trim row, transcodes the
// sound and exports the movie, which ffprobe and ffmpeg then read: picture and sound start at the in
// frame and last as long as the trim, the time code is the in frame's, the last frame is whole. Then
// the user crops and resizes the transcoded picture in the video tab and exports a frame, which is
// ffmpeg's crop and scale of the same frame.

#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "document/export/SExportDetailsController.h"
#include "document/export/SExportSession.h"
#include "e2e/ClickIntoEditMode.h"
#include "inspector/controller/SInspectorController.h"
#include "media/tracks/MoxVideoTrack.h"
#include "playback/PlayState.h"
#include "playback/PlayerController.h"
#include "support/TemporaryFolder.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

constexpr int64_t kFrameTicks = 400000;  // 25 frames a second
using Mode = SPresentation::ExportModes;

std::shared_ptr<SInspectorController> Inspector() {
  auto controller = SAppController::Instance();
  return std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
}

std::shared_ptr<SPresentation> Presentation() {
  auto document = SAppController::FrontmostDocument();
  return document ? document->presentation() : nullptr;
}

QPoint CentreOf(const std::shared_ptr<Zell::DBaseView>& view) {
  QWidget* widget = view ? view->Element() : nullptr;
  return widget && widget->isVisible() ? widget->mapToGlobal(widget->rect().center()) : QPoint();
}

QPoint CentreOfInspectorView(const std::string& name) {
  return InProcessApplication::OnMain([name] {
    auto inspector = Inspector();
    return CentreOf(inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(name)) : nullptr);
  });
}

int64_t Position() {
  return InProcessApplication::OnMain([] {
    auto shown = Inspector();
    auto player = shown ? shown->player_() : nullptr;
    return player ? player->CurrentPositionTicks() : int64_t(-1);
  });
}

// One value ffprobe shows of the stream ("v:0", "a:1", "d:0") as its first line.
std::string Probe(const std::string& file, const std::string& stream, const std::string& entry) {
  const CommandResult probe =
      RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entry, "-of", "csv=p=0", file});
  return probe.out.substr(0, probe.out.find_first_of("\r\n"));
}

// Frame n of the file (counted from its first shown frame), decoded by ffmpeg, at the size given.
QImage NthFrame(const std::string& file, int n, const std::string& filter, QSize size) {
  const CommandResult decoded = RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:v:0", "-vf",
                                            "select=eq(n\\," + std::to_string(n) + ")," + filter, "-frames:v", "1",
                                            "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                           {}, std::chrono::seconds(60));
  const size_t bytes = size_t(size.width()) * size_t(size.height()) * 3;
  if (!decoded.Ok() || decoded.out.size() < bytes) return QImage();
  return QImage(reinterpret_cast<const uchar*>(decoded.out.data()), size.width(), size.height(), size.width() * 3,
                QImage::Format_RGB888)
      .copy();
}

class EditAndExportE2eTest : public E2eTest {
 protected:
  static void PerformLater(const std::string& command) {
    InProcessApplication::OnMain([command] {
      QTimer::singleShot(0, [command] {
        EXPECT_TRUE(Zell::DApp()->PerformCommand(nullptr, command)) << command << " was not performed";
      });
    });
  }
  void ChooseNextItem(const std::string& popup) {
    const QPoint at = CentreOfInspectorView(popup);
    ASSERT_FALSE(at.isNull()) << popup;
    X().Click(at);
    X().Key("Down");
    X().Key("Return");
  }
  void TypeInto(const std::string& field, const std::string& number) {
    const QPoint at = CentreOfInspectorView(field);
    ASSERT_FALSE(at.isNull()) << field;
    X().Click(at);
    X().Key("ctrl+a");
    X().Run({"xdotool", "type", "--delay", "40", number});
    X().Key("Return");
  }
  // The Right key `count` times, each once the player has taken the one before.
  void StepRight(int count, int64_t& frame) {
    for (int n = 0; n < count; ++n) {
      X().Key("Right");
      ++frame;
      ASSERT_TRUE(X().WaitUntil([&] { return Position() == frame * kFrameTicks; }, "the player one frame on"));
    }
  }
  // Types the path into the save panel that is up and saves.
  void SaveAs(const std::string& path) {
    ASSERT_TRUE(X().WaitUntil([] { return SavePanelHasFocus(); }, "the save panel with the focus"));
    X().Key("ctrl+a");
    EXPECT_TRUE(X().Run({"xdotool", "type", "--delay", "10", path}).Ok());
    X().Key("Return");
  }
  static bool ExportsEnded() {
    return InProcessApplication::OnMain([] {
      auto controller = SAppController::Instance();
      auto sessions = controller ? controller->exportSessions_() : nullptr;
      if (!sessions || sessions->arrangedObjects().empty()) return false;
      for (const auto& object : sessions->arrangedObjects()) {
        auto session = Zell::DCast<SExportSession>(object);
        if (!session || session->currentState() != SExportSession::ExportState::Ended) return false;
      }
      return true;
    });
  }
};

TEST_F(EditAndExportE2eTest, TheTrimmedMovieAndTheResizedFrameAreWhatTheUserMade) {
  const std::string clip = InspectClip();
  ASSERT_FALSE(clip.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-edit-export");
  ASSERT_FALSE(folder.Path().empty());
  const std::string movie = folder.At("trimmed.mov");
  const std::string frameFile = folder.At("frame.png");
  int64_t in = 0, out = 0, shownFrame = -1;
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = WaitForPlayer(getpid(), clip);
    ASSERT_NE(player, 0u);
    PerformLater("cmd_show_inspector_time");
    const auto inspector = X().WaitForWindow(std::filesystem::path(clip).filename().string());
    ASSERT_TRUE(inspector);
    const QPoint toggle = CentreOfInspectorView("EditModeToggle");
    ASSERT_FALSE(toggle.isNull());
    ASSERT_TRUE(ClickIntoEditMode(X(), toggle));

    // In at frame 30 (no key frame: they are 0 and 250), out after frame 80, with the player's keys.
    ASSERT_TRUE(X().Activate(player));
    X().Key("Home");
    ASSERT_TRUE(X().WaitUntil([] { return Position() == 0; }, "the player at the start"));
    int64_t frame = 0;
    StepRight(30, frame);
    X().Key("i");
    StepRight(50, frame);
    X().Key("o");
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          return InProcessApplication::OnMain([&] {
            auto presentation = Presentation();
            if (!presentation || presentation->trimIn() != 30 * kFrameTicks ||
                presentation->trimOut() != 81 * kFrameTicks)
              return false;
            in = presentation->trimIn() / kFrameTicks;
            out = presentation->trimOut() / kFrameTicks;
            return true;
          });
        },
        "the trim from frame 30 to the end of frame 80"));
    const QPoint plus = CentreOfInspectorView("TrimPlusButton");
    ASSERT_FALSE(plus.isNull());
    X().Click(plus);

    // The sound transcoded in the audio tab.
    X().Click(CentreOfInspectorView("AudioTabButton"));
    ASSERT_TRUE(X().WaitUntil([] { return !CentreOfInspectorView("AudioModePopup").isNull(); }, "the audio tab"));
    ChooseNextItem("AudioModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            return presentation && presentation->audioExportMode() == Mode::Transcode;
          });
        },
        "the audio transcoded"));
    X().KeepScreenshot("audio tab");

    // Export Movie from its keys, its details dialog's button, the save panel.
    ASSERT_TRUE(X().Activate(player));
    X().Key("ctrl+e");
    ASSERT_TRUE(X().WaitForWindow("Export Movie"));
    QPoint exportButton;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          exportButton = InProcessApplication::OnMain([] {
            auto document = SAppController::FrontmostDocument();
            auto details = document ? document->exportDetailsController() : nullptr;
            auto view = details ? details->View() : nullptr;
            return CentreOf(
                view ? Zell::DCast<Zell::DBaseView>(view->FindViewByName(SExportDetailsController::kExportButton))
                     : nullptr);
          });
          return !exportButton.isNull();
        },
        "the export details dialog"));
    X().KeepScreenshot("movie details");
    X().Click(exportButton);
    SaveAs(movie);
    EXPECT_TRUE(X().WaitUntil([] { return ExportsEnded(); }, "the movie export ended", std::chrono::seconds(90)));

    // The picture transcoded, cropped to 1080 x 600 and resized to 540 x 300 in the video tab.
    X().Click(CentreOfInspectorView("VideoTabButton"));
    ASSERT_TRUE(X().WaitUntil([] { return !CentreOfInspectorView("VideoModePopup").isNull(); }, "the video tab"));
    ChooseNextItem("VideoModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            return presentation && presentation->videoExportMode() == Mode::Transcode;
          });
        },
        "the video transcoded"));
    TypeInto("CropLeft", "100");
    TypeInto("CropTop", "60");
    TypeInto("CropRight", "100");
    TypeInto("CropBottom", "60");
    TypeInto("ResizeWidth", "540");
    TypeInto("ResizeHeight", "300");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            auto track = presentation ? presentation->VideoTrack() : nullptr;
            return track && track->croppedSize() == Zell::DSize(1080, 600) &&
                   track->resizedSize() == Zell::DSize(540, 300);
          });
        },
        "the picture cropped to 1080 x 600 and resized to 540 x 300"));
    X().KeepScreenshot("video tab");
    // At the end (no subtitle there), the last frame shown.
    ASSERT_TRUE(X().Activate(player));
    X().Key("End");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto shown = Inspector();
            auto player = shown ? shown->player_() : nullptr;
            return player && player->CurrentPlayState() == Tavrel::PlayState::Finished && player->HasShownFrame();
          });
        },
        "the player at the end with a frame shown"));
    const QImage atEnd = X().GrabWindow(player);
    X().KeepScreenshot("player resized at the end", atEnd);
    EXPECT_TRUE(NotBlank(atEnd));
    shownFrame = 499;

    // Export Frame from its keys and the save panel.
    X().Key("ctrl+shift+e");
    SaveAs(frameFile);
    EXPECT_TRUE(X().WaitUntil([&] { return std::filesystem::exists(frameFile); }, "the frame written"));
  }));

  // The movie: picture and both sounds as long as the trim, within a frame; the in frame first, the
  // frame before the out point last, whole; the in frame's time code.
  const double seconds = double(out - in) / 25.0;
  EXPECT_NEAR(std::atof(Probe(movie, "v:0", "stream=duration").c_str()), seconds, 0.04 + 1e-6);
  EXPECT_NEAR(std::atof(Probe(movie, "a:0", "stream=duration").c_str()), seconds, 0.04 + 1e-6);
  EXPECT_NEAR(std::atof(Probe(movie, "a:1", "stream=duration").c_str()), seconds, 0.04 + 1e-6);
  EXPECT_EQ(Probe(movie, "v:0", "stream_tags=timecode"), "01:00:01:05") << "the in frame's";
  const QSize small(320, 180);
  const std::string scale = "scale=320:180";
  const QImage first = NthFrame(movie, 0, scale, small);
  const QImage last = NthFrame(movie, int(out - in - 1), scale, small);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(last.isNull());
  EXPECT_LT(Rmse(first, NthFrame(clip, int(in), scale, small)), 0.02) << "the in frame first";
  EXPECT_GT(Rmse(first, NthFrame(clip, 0, scale, small)), 0.05) << "not the source's first frame";
  EXPECT_LT(Rmse(last, NthFrame(clip, int(out - 1), scale, small)), 0.02) << "the last frame whole";
  X().KeepScreenshot("movie first frame", first);
  X().KeepScreenshot("movie last frame", last);

  // The frame: the crop, then the scale, of the frame shown.
  ASSERT_GE(shownFrame, 0);
  const QImage written(QString::fromStdString(frameFile));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.size(), QSize(540, 300));
  const QImage expected = NthFrame(clip, int(shownFrame), "crop=1080:600:100:60,scale=540:300", QSize(540, 300));
  EXPECT_LE(Rmse(written, expected, 540), 0.02);
  X().KeepScreenshot("exported frame", written);
}

}  // namespace
}  // namespace tavrel::e2e

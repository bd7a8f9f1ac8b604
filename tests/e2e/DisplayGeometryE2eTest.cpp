// What is shown is what is written, in either video mode. On the inspector's fixture (1280 x 720) the
// user, in edit mode, transcodes the video and crops 200 pixels off its left edge: the video tab's
// display size, the player's picture and the chapter images are 1080 x 720. Back in Pass-Through the
// crop is kept for a transcode but applies to nothing: the display size reads 1280 x 720, the player
// shows the whole picture, the chapter images are whole again, Export Frame writes ffmpeg's own
// 1280 x 720 frame and Export Movie a 1280 x 720 movie whose first and last frames are the source's.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SAppController.h"
#include "document/document/SDocument.h"
#include "document/export/SExportDetailsController.h"
#include "document/model/SChapter.h"
#include "e2e/ExportSteps.h"
#include "inspector/controller/SInspectorController.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DStaticText.h"
#include "views/images/DImageXp.h"

namespace tavrel::e2e {
namespace {

using Mode = SPresentation::ExportModes;

// The text the inspector's named static text shows; "" without it.
std::string InspectorText(const std::string& name) {
  return InProcessApplication::OnMain([name] {
    auto inspector = ShownInspector();
    auto text = inspector ? Zell::DCast<Zell::DStaticText>(inspector->FindViewByName(name)) : nullptr;
    return text ? text->FormattedText() : std::string();
  });
}

// The display size the front document's player is laid out from.
QSize ShownDisplaySize() {
  return InProcessApplication::OnMain([] {
    auto document = SAppController::FrontmostDocument();
    auto model = document ? document->documentModel() : nullptr;
    return model ? QSize(int(model->displaySize().width), int(model->displaySize().height)) : QSize();
  });
}

// The sizes of the front document's chapter images, in chapter order (empty where one is missing).
std::vector<QSize> ChapterImageSizes() {
  return InProcessApplication::OnMain([] {
    std::vector<QSize> sizes;
    auto document = SAppController::FrontmostDocument();
    if (!document) return sizes;
    for (const auto& chapter : document->chapters()) {
      auto image = chapter ? chapter->image() : nullptr;
      sizes.push_back(image ? QSize(int(image->Size().width), int(image->Size().height)) : QSize());
    }
    return sizes;
  });
}

class DisplayGeometryE2eTest : public EditE2eTest {
 protected:
  // The video tab's mode pop-up moved one entry down (Transcode) or up (Pass-Through).
  void ChooseVideoMode(Mode mode) {
    QPoint point;
    ASSERT_TRUE(X().WaitUntil([&] { return !(point = InspectorViewOnScreen("VideoModePopup")).isNull(); },
                              "the video mode pop-up"));
    X().Click(point);
    ASSERT_TRUE(X().WaitUntil([] { return PopupOpen(); }, "the video mode pop-up open"));
    X().Key(mode == Mode::Transcode ? "Down" : "Up");
    X().Key("Return");
    ASSERT_TRUE(X().WaitUntil(
        [mode] { return PresentationIs([mode](SPresentation& p) { return p.videoExportMode() == mode; }); },
        "the video mode chosen"));
  }
  // The display size, the player's laid-out size, the player window's width and every chapter image
  // all of the picture's size, once they follow it.
  void ExpectShown(WindowId player, QSize picture, const std::string& name) {
    const std::string size = std::to_string(picture.width()) + " x " + std::to_string(picture.height());
    EXPECT_TRUE(X().WaitUntil([&] { return InspectorText("VideoDisplaySize") == size; }, name + ": Display Size"))
        << InspectorText("VideoDisplaySize");
    EXPECT_TRUE(X().WaitUntil([&] { return ShownDisplaySize() == picture; }, name + ": the player's picture"));
    EXPECT_TRUE(X().WaitUntil([&] { return X().ClientGeometry(player).width() == picture.width(); },
                              name + ": the player window's width"))
        << X().ClientGeometry(player).width();
    EXPECT_TRUE(X().WaitUntil(
        [&] {
          const std::vector<QSize> sizes = ChapterImageSizes();
          if (sizes.size() != 3) return false;
          for (const QSize& image : sizes)
            if (image.isEmpty() ||
                std::abs(image.width() * picture.height() - image.height() * picture.width()) > picture.height())
              return false;
          return true;
        },
        name + ": the chapter images"));
    X().KeepScreenshot(name);
  }
};

TEST_F(DisplayGeometryE2eTest, ACropForATranscodeShowsNowhereOncePassedThrough) {
  const std::string clip = InspectClip();
  ASSERT_FALSE(clip.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-display-geometry");
  ASSERT_FALSE(folder.Path().empty());
  const std::string frameFile = folder.At("frame.png"), movie = folder.At("passed.mov");
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = OpenForEditing(clip);
    ASSERT_NE(player, 0u);
    X().Click(InspectorViewOnScreen("VideoTabButton"));
    ASSERT_TRUE(X().WaitUntil([] { return !InspectorViewOnScreen("VideoModePopup").isNull(); }, "the video tab"));
    ExpectShown(player, QSize(1280, 720), "at first");

    ChooseVideoMode(Mode::Transcode);
    TypeInto("CropLeft", "200");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return PresentationIs([](SPresentation& p) {
            auto track = p.VideoTrack();
            return track && track->croppedSize() == Zell::DSize(1080, 720);
          });
        },
        "the picture cropped to 1080 x 720"));
    ExpectShown(player, QSize(1080, 720), "transcoded");

    ChooseVideoMode(Mode::Passthrough);
    EXPECT_TRUE(X().WaitUntil([] { return InspectorText("VideoDisplaySize") == "1280 x 720"; }, "passed through"));
    EXPECT_TRUE(PresentationIs([](SPresentation& p) { return p.VideoTrack() && p.VideoTrack()->crop().left == 200; }))
        << "the crop kept for a transcode";
    ExpectShown(player, QSize(1280, 720), "passed through");
    // The left half of the picture, which the inspector does not cover, is the first frame's.
    const QImage screen = X().GrabScreen();
    const QRect picture = PictureOnScreen(player, QSize(1280, 720), screen);
    ASSERT_EQ(picture.size(), QSize(1280, 720));
    const QImage left = NthFrame(clip, 0, "crop=640:720:0:0,scale=320:360", QSize(320, 360));
    ASSERT_FALSE(left.isNull());
    EXPECT_LT(Rmse(screen.copy(picture.adjusted(0, 0, -640, 0))
                       .scaled(320, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   left),
              0.05)
        << "the player shows the first frame from its left edge";

    // Export Frame from its keys: the frame the player shows, whole.
    ASSERT_TRUE(X().Activate(player));
    X().Key("ctrl+shift+e");
    SaveAs(frameFile);
    EXPECT_TRUE(X().WaitUntil([&] { return std::filesystem::exists(frameFile); }, "the frame written"));

    // Export Movie from its keys, its details dialog's button, the save panel.
    ExportMovie(player, movie);
  }));

  // The frame: ffmpeg's own first frame, whole.
  const QImage written(QString::fromStdString(frameFile));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.size(), QSize(1280, 720));
  EXPECT_LE(Rmse(written, NthFrame(clip, 0, "null", QSize(1280, 720)), 640), 0.02);
  X().KeepScreenshot("exported frame", written);

  // The movie: the whole picture, the source's first and last frames.
  EXPECT_EQ(Probe(movie, "v:0", "stream=width,height"), "1280,720");
  EXPECT_EQ(Probe(movie, "v:0", "stream=nb_frames"), "500");
  EXPECT_NEAR(std::atof(Probe(movie, "v:0", "stream=duration").c_str()), 20.0, 1e-6);
  const QSize small(320, 180);
  EXPECT_LT(Rmse(NthFrame(movie, 0, "scale=320:180", small), NthFrame(clip, 0, "scale=320:180", small)), 0.01);
  EXPECT_LT(Rmse(NthFrame(movie, 499, "scale=320:180", small), SourceFrame(clip, 499, "scale=320:180", small)), 0.01);
}

}  // namespace
}  // namespace tavrel::e2e

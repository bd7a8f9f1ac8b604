#include "video/view/VideoView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "VideoFixture.h"
#include "core/object/DCreate.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "video/drawing/VideoSurface.h"
#include "views/QtApplication.h"
#include "views/WindowStandIns.h"
#include "views/images/DImage.h"

using namespace Quillmarsh::Mox;
using Tavrel::VideoSurface;
using Tavrel::VideoView;
using Zell::DRect;
using Zell::DSize;

namespace {

// The frame sizes of the player: a 1920 x 1080 surface shown whole.
class VideoViewTest : public ::testing::Test {
 protected:
  // The window member's initialiser runs before this body, so the application is requested after
  // the window is made but before a test makes its first view.
  VideoViewTest() { tavrel::test::QtApplication(); }

  // The frame is set before the view is attached. Views made in one test share the fixture's
  // window, as in the tests that loop over cases.
  std::shared_ptr<VideoView> MakeView(double width, double height) {
    auto view = Zell::DCreate<VideoView>();
    view->frame_ = DRect(0, 0, width, height);
    view->AttachToWindow(window);
    return view;
  }
  // A refused format is recorded as a failure but does not stop the test, and the surface is
  // returned all the same.
  std::shared_ptr<VideoSurface> Surface(int width = 1920, int height = 1080) {
    auto surface = Zell::DCreate<VideoSurface>();
    EXPECT_TRUE(surface->SetFormat(videotest::Properties(FourCC("BGRA"), width, height).get(), nullptr));
    return surface;
  }
  // Source and destination rectangles are the same full-size rectangle, so the scale a test reads
  // back comes from fitting the view and not from a crop. The geometry is assigned before the
  // surface.
  static void ShowWhole(VideoView& view, const std::shared_ptr<VideoSurface>& surface) {
    const DSize size(surface->Width(), surface->Height());
    view.displaySize_ = size;
    view.displaySrcRect_ = DRect(size);
    view.displayDstRect_ = DRect(size);
    view.surface_ = surface;
  }
  // A frame of one BGRA colour, drawn into the surface.
  static void DrawColour(VideoSurface& surface, uint32_t bgra) {
    const int width = surface.Width(), height = surface.Height();
    Tavrel::VideoSampleSet set;
    // A stride of width * 4 leaves no padding between rows, which is what lets the loop below
    // treat the plane as one run of width * height pixels.
    set.videoSample = videotest::Sample(FourCC("BGRA"), width, height, width * 4, height);
    auto ref = MoxPtr<CMediaSampleDataReference>::FromReturned(set.videoSample->GetDataReference());
    // The raw pointer is written to while ref holds the data reference. A value such as 0xFFFF0000
    // is alpha, red, green, blue from the high byte down, which lies in memory as B, G, R, A on a
    // little-endian machine.
    auto* pixels = static_cast<uint32_t*>(static_cast<void*>(static_cast<CPixelDataReference*>(ref.get())->Plane(0)));
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) pixels[i] = bgra;
    surface.DrawSampleSet(set);
  }
  // One fixed pixel format makes the samples comparable with qRgb, which has an alpha of 255, so
  // an equal pixel is also an opaque one.
  static QImage Grab(const VideoView& view) {
    return view.Video()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }

  std::shared_ptr<tavrel::test::StandInWindow> window = Zell::DCreate<tavrel::test::StandInWindow>();
};

TEST_F(VideoViewTest, TemplatesMakeItByItsTypeName) {
  // No name is passed, so the class registers under its own type name, and the element has to be
  // called VideoView to find it.
  Zell::DObjectFactory::Register<VideoView>();
  auto object = Zell::DObjectFactory::CreateObject(
      Zell::DXml::Create(R"(<VideoView FlairHeight="40" FlairPadding="10" GutterTint="0,0,255,255"/>)"));
  auto view = std::dynamic_pointer_cast<VideoView>(object);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Type(), "VideoView");
  EXPECT_EQ(view->flairHeight_(), 40.0);
  EXPECT_EQ(view->flairPadding_(), 10.0);
  // The attribute counts components from 0 to 255 and DColor from 0 to 1, so 255 reads back as 1.
  EXPECT_EQ(view->gutterTint_(), Zell::DColor(0, 0, 1, 1));
}

TEST_F(VideoViewTest, PictureFitsTheWidthAndCentresVertically) {
  struct Case {
    const char* name;
    double height, flairHeight, flairPadding;
    DRect full;
    bool flair;
  };
  // The width sets the scale: 800 / 1920 makes 1080 rows 450 high. A 600 high view leaves 150
  // over, hence 75 above the picture. With a strip of 40 and padding of 10 the picture is centred
  // in 550, hence 50. At 490 the strip takes 40 and the picture fills the remaining 450.
  const Case cases[] = {
      {"exact fit", 450, 0, 0, DRect(0, 0, 800, 450), false},
      {"taller view", 600, 0, 0, DRect(0, 75, 800, 450), false},
      // The picture leaves more than a unit above the strip, so the strip does not show.
      {"flair below a short picture", 600, 40, 10, DRect(0, 50, 800, 450), false},
      {"flair under a filling picture", 490, 40, 0, DRect(0, 0, 800, 450), true},
  };
  auto surface = Surface();
  for (const Case& c : cases) {
    auto view = MakeView(800, c.height);
    view->flairHeight_ = c.flairHeight;
    view->flairPadding_ = c.flairPadding;
    ShowWhole(*view, surface);
    EXPECT_TRUE(view->videoValid_()) << c.name;
    EXPECT_DOUBLE_EQ(view->videoDisplayScale_(), 800.0 / 1920.0) << c.name;
    EXPECT_EQ(view->videoFulRect_(), c.full) << c.name;
    EXPECT_EQ(view->videoDstRect_(), c.full) << c.name;
    EXPECT_EQ(view->videoDisplaySize_(), c.full.size) << c.name;
    EXPECT_EQ(view->flairValid_(), c.flair) << c.name;
    // The widgets are never shown here, so isVisible would be false in any case; isVisibleTo tells
    // whether the strip would appear along with its parent.
    EXPECT_EQ(view->Flair()->isVisibleTo(view->Video()), c.flair) << c.name;
    if (c.flair) {
      // The source is the bottom 40 of the surface's 1080 rows, starting at 1080 - 40 = 1040. The
      // strip keeps its height of 40 in the view and starts where the picture ends, at 450.
      EXPECT_EQ(view->flairSrcRect_(), DRect(0, 1040, 1920, 40)) << c.name;
      EXPECT_EQ(view->flairDstRect_(), DRect(0, 450, 800, 40)) << c.name;
      EXPECT_EQ(view->Flair()->geometry(), QRect(0, 450, 800, 40)) << c.name;
    }
  }
}

TEST_F(VideoViewTest, GuttersScaleWithThePicture) {
  auto view = MakeView(960, 540);
  view->videoGutter_ = Zell::DThickness(10, 0, 10, 0);
  view->gutterTint_ = Zell::DColor(0, 0, 1, 1);
  auto surface = Surface();
  ShowWhole(*view, surface);
  DrawColour(*surface, 0xFF000000);  // opaque black
  ASSERT_DOUBLE_EQ(view->videoDisplayScale_(), 0.5);
  // The gutter is given in surface pixels: 10 at a scale of 0.5 covers 5 in the view.
  EXPECT_EQ(view->gutterDstThickness_(), Zell::DThickness(5, 0, 5, 0));
  const QImage shown = Grab(*view);
  // The tint covers columns 0 to 4 and 955 to 959. The samples lie inside those bands and just
  // within the picture, at its top, middle and bottom rows.
  for (int y : {0, 270, 539}) {
    EXPECT_EQ(shown.pixel(2, y), qRgb(0, 0, 255)) << y;
    EXPECT_EQ(shown.pixel(957, y), qRgb(0, 0, 255)) << y;
    EXPECT_EQ(shown.pixel(6, y), qRgb(0, 0, 0)) << y;
    EXPECT_EQ(shown.pixel(953, y), qRgb(0, 0, 0)) << y;
  }
}

TEST_F(VideoViewTest, PlaceholderIsCentredAtTheTop) {
  auto image = Zell::DCreate<Zell::DImage>();
  QImage pixels(200, 100, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(qRgb(0, 255, 0));
  image->SetImage(pixels);
  auto view = MakeView(800, 600);
  view->placeholderImage_ = image;
  EXPECT_TRUE(view->videoValid_());
  // The 200 x 100 image can grow 4 times in width and 6 times in height; the smaller factor gives
  // 800 x 400. The spare 200 rows all stay below it, unlike a surface's picture, which is centred
  // vertically.
  EXPECT_EQ(view->videoFulRect_(), DRect(0, 0, 800, 400));
  view->frame_ = DRect(0, 0, 800, 200);
  // Now the height limits the factor to 2, giving 400 x 200 with (800 - 400) / 2 = 200 free on the
  // left. Column 100, sampled below, is therefore background.
  EXPECT_EQ(view->videoFulRect_(), DRect(200, 0, 400, 200));
  const QImage shown = Grab(*view);
  EXPECT_EQ(shown.pixel(400, 100), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(100, 100), qRgb(0, 0, 0));
}

TEST_F(VideoViewTest, GrabShowsTheFrameOnBlack) {
  auto view = MakeView(800, 600);
  auto surface = Surface();
  ShowWhole(*view, surface);
  DrawColour(*surface, 0xFFFF0000);  // opaque red
  QImage shown = Grab(*view);
  // The picture occupies rows 75 to 524, so row 300 is in it and row 10 is in the band above.
  EXPECT_EQ(shown.pixel(400, 300), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(400, 10), qRgb(0, 0, 0));
  // The next frame lands in the same surface and shows.
  DrawColour(*surface, 0xFF0000FF);
  shown = Grab(*view);
  EXPECT_EQ(shown.pixel(400, 300), qRgb(0, 0, 255));
}

TEST_F(VideoViewTest, InvalidSizesShowOnlyBlack) {
  auto surface = Surface(1920, 40);
  struct Case {
    const char* name;
    double width, height, flairHeight, flairPadding;
  };
  // The surface is 40 rows high. In the second case 30 + 10 leaves no rows for a picture; in the
  // third 20 - 25 leaves a negative height for it.
  const Case cases[] = {
      {"no width", 0, 600, 0, 0},
      {"flair as tall as the surface", 800, 600, 30, 10},
      // Lower than the strip: the scale would be negative.
      {"view below the strip", 800, 20, 25, 0},
  };
  for (const Case& c : cases) {
    auto view = MakeView(c.width, c.height);
    view->flairHeight_ = c.flairHeight;
    view->flairPadding_ = c.flairPadding;
    ShowWhole(*view, surface);
    DrawColour(*surface, 0xFFFF0000);
    // The third case is left out here: its strip is lower than the surface, so the test checks
    // just its pixels.
    if (c.width <= 0 || c.flairHeight + c.flairPadding >= 40) {
      EXPECT_FALSE(view->videoValid_()) << c.name;
      EXPECT_FALSE(view->flairValid_()) << c.name;
    }
    if (c.width > 0) {
      const QImage shown = Grab(*view);
      // The steps sample a grid, 9 by 86 points for an 800 x 600 image. The frame is red, so a
      // painted picture would show, and the assertion ends the test at the first wrong pixel.
      for (int x = 0; x < shown.width(); x += 97)
        for (int y = 0; y < shown.height(); y += 7) ASSERT_EQ(shown.pixel(x, y), qRgb(0, 0, 0)) << c.name;
    }
  }
}

TEST_F(VideoViewTest, EmptySurfaceFallsBackToThePlaceholderOrBlack) {
  auto view = MakeView(800, 600);
  auto surface = Surface();
  ShowWhole(*view, surface);
  DrawColour(*surface, 0xFFFF0000);
  // Proves that a picture was there, since the null checks after the surface is taken away would
  // otherwise mean nothing.
  ASSERT_FALSE(view->Video()->ImageSource().isNull());
  view->surface_ = std::shared_ptr<VideoSurface>();
  EXPECT_FALSE(view->videoValid_());
  EXPECT_TRUE(view->Video()->ImageSource().isNull());
  EXPECT_EQ(view->Video()->Source3D(), nullptr);
  EXPECT_EQ(Grab(*view).pixel(400, 300), qRgb(0, 0, 0));
  auto image = Zell::DCreate<Zell::DImage>();
  QImage pixels(16, 9, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(qRgb(0, 255, 0));
  image->SetImage(pixels);
  view->placeholderImage_ = image;
  EXPECT_TRUE(view->videoValid_());
  EXPECT_EQ(Grab(*view).pixel(400, 200), qRgb(0, 255, 0));
}

TEST_F(VideoViewTest, AResetSurfaceDropsThePictureAndItsPixels) {
  // The view keeps the pixels it paints alive until the reset takes them away.
  auto view = MakeView(800, 450);
  auto surface = Surface(64, 36);
  ShowWhole(*view, surface);
  DrawColour(*surface, 0xFFFF0000);
  // A weak pointer, because a strong one held by the test would itself keep the pixels alive and
  // expired() could not become true.
  std::weak_ptr<Tavrel::CommonSurface> shown = view->Video()->Source3D();
  ASSERT_FALSE(shown.expired());
  surface->ResetFormat();  // the view follows the reset: the picture disappears
  EXPECT_TRUE(view->Video()->ImageSource().isNull());
  EXPECT_TRUE(shown.expired());
  EXPECT_EQ(Grab(*view).pixel(400, 200), qRgb(0, 0, 0));
}

// The view has the surface convert its frames at the size the picture is painted at, and follows a
// new size of the view; the painted picture is the frame, copied as it is.
TEST_F(VideoViewTest, TheFrameIsConvertedAtTheSizeThePictureIsShownAt) {
  auto view = MakeView(32, 18);
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(videotest::Properties(FourCC("NV12"), 64, 36, FourCC("r709")).get(), nullptr));
  ShowWhole(*view, surface);
  Tavrel::VideoSampleSet set;
  set.videoSample = videotest::Halves(FourCC("NV12"), 64, 36, 16, 235);
  surface->DrawSampleSet(set);
  ASSERT_NE(surface->Backing(), nullptr);
  // The view is half the frame's size in both directions, so the backing is 32 x 18 before
  // anything has been grabbed.
  EXPECT_EQ(surface->Backing()->size(), QSize(32, 18));
  QImage shown = Grab(*view);
  EXPECT_EQ(shown.size(), QSize(32, 18));
  // The left half carries luma 16 and the right 235, the black and white of video range, which
  // become about 0 and 255. The tolerance of 2 allows for rounding in the conversion.
  EXPECT_NEAR(qGreen(shown.pixel(4, 9)), 0, 2);
  EXPECT_NEAR(qGreen(shown.pixel(27, 9)), 255, 2);
  // Wider than tall: the picture is fitted to the height.
  view->frame_ = DRect(0, 0, 200, 27);
  // The factor is 27 / 36 = 0.75, so 64 columns become 48. The backing changes with the frame
  // alone, without a new sample being drawn.
  EXPECT_EQ(surface->Backing()->size(), QSize(48, 27));
  shown = Grab(*view);
  EXPECT_EQ(shown.pixel(10, 13), qRgb(0, 0, 0));
  // The 48 columns start at 76 and their halves meet at 100, so 14 to either side falls well
  // inside each half.
  EXPECT_NEAR(qGreen(shown.pixel(100 - 14, 13)), 0, 2);
  EXPECT_NEAR(qGreen(shown.pixel(100 + 14, 13)), 255, 2);
}

// The strip under a picture that fills the view's width: the picture's bottom rows, blurred, across
// the whole strip. A hard edge in them becomes a soft ramp there, about the blur's reach wide,
// whatever size the frame was converted to.
TEST_F(VideoViewTest, TheStripUnderThePictureIsItsBottomRowsBlurredAcrossTheWholeStrip) {
  // The 640 x 360 frame is shown at half size, 180 high, and 180 + 40 fills the view exactly,
  // which the strip needs in order to show.
  auto view = MakeView(320, 220);
  view->flairHeight_ = 40;
  view->flairPadding_ = 0;
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(videotest::Properties(FourCC("NV12"), 640, 360, FourCC("r709")).get(), nullptr));
  ShowWhole(*view, surface);
  Tavrel::VideoSampleSet set;
  set.videoSample = videotest::Halves(FourCC("NV12"), 640, 360, 16, 235);
  surface->DrawSampleSet(set);
  ASSERT_TRUE(view->flairValid_());
  ASSERT_EQ(view->Flair()->geometry(), QRect(0, 180, 320, 40));
  const QImage shown = Grab(*view);
  // The strip covers rows 180 to 219 and the frame's hard edge falls at column 160. At 60 columns
  // from the edge the colours are still flat, while at 10 columns the ramp has begun. The last
  // loop rules out a dip between columns 90 and 229.
  for (int y : {181, 200, 219}) {
    EXPECT_LE(qGreen(shown.pixel(0, y)), 2) << y;
    EXPECT_LE(qGreen(shown.pixel(100, y)), 2) << y;
    EXPECT_GE(qGreen(shown.pixel(220, y)), 253) << y;
    EXPECT_GE(qGreen(shown.pixel(319, y)), 253) << y;
    EXPECT_GT(qGreen(shown.pixel(150, y)), 10) << y;
    EXPECT_LT(qGreen(shown.pixel(170, y)), 245) << y;
    for (int x = 91; x < 230; ++x) ASSERT_GE(qGreen(shown.pixel(x, y)), qGreen(shown.pixel(x - 1, y))) << x << "," << y;
  }
}

// The strip's blur: a flat picture stays flat up to its edges (they are continued, not faded), and a
// hard edge becomes a ramp as wide as the radius each way.
TEST(FlairBlur, FlatStaysFlatAndAnEdgeBecomesARamp) {
  QImage flat(24, 6, QImage::Format_ARGB32_Premultiplied);
  flat.fill(qRgb(200, 100, 50));
  // The blur works in place. Columns 0 and 23 are the outermost, where a blur that took in empty
  // pixels would darken the colour.
  Tavrel::FlairElement::Blur(flat, 5);
  for (int x : {0, 11, 23}) EXPECT_EQ(flat.pixel(x, 0), qRgb(200, 100, 50)) << x;
  QImage edge(40, 4, QImage::Format_ARGB32_Premultiplied);
  // The edge lies between columns 19 and 20. With a radius of 6, columns 5 and 34 are out of its
  // reach and 18 and 21 are on the ramp.
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 4; ++y) edge.setPixel(x, y, x < 20 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  Tavrel::FlairElement::Blur(edge, 6);
  EXPECT_EQ(qGreen(edge.pixel(5, 2)), 0);
  EXPECT_EQ(qGreen(edge.pixel(34, 2)), 255);
  EXPECT_GT(qGreen(edge.pixel(18, 2)), 10);
  EXPECT_LT(qGreen(edge.pixel(21, 2)), 245);
  for (int x = 1; x < 40; ++x) EXPECT_GE(qGreen(edge.pixel(x, 2)), qGreen(edge.pixel(x - 1, 2))) << x;
}

}  // namespace

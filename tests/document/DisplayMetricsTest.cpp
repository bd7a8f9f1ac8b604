/*
 * Measures how a document turns track settings and two model flags into the size, source,
 * destination and gutters of the shown picture. Tests write the settings, mostly inside a change
 * batch so that they are measured together, and read the geometry back from the model. Placeholder
 * tests call the update by hand instead. Notification counters, attached after the starting state
 * is applied, check how often a result is announced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/object/DChangeBatch.h"
#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "playback/IPlaceholderImages.h"
#include "views/images/DImage.h"

using Zell::DRect;
using Zell::DSize;
using Zell::DThickness;

namespace tavrel::test {
namespace {

struct Geometry {
  DSize size{};
  DRect source{};
  DRect destination{};
  DThickness gutter{};
};

// The tolerance is needed for thirds: 640.0 * 4 / 3 has no exact double, and the document may
// reach it by another order of operations.
bool Near(double a, double b) { return std::abs(a - b) < 1e-9; }
bool Near(const DRect& a, const DRect& b) {
  return Near(a.origin.x, b.origin.x) && Near(a.origin.y, b.origin.y) && Near(a.size.width, b.size.width) &&
         Near(a.size.height, b.size.height);
}
// Sizes and gutters are wrapped in rectangles so that one tolerance covers all four parts.
// EXPECT_EQ finds this operator because it sits in the namespace of Geometry.
bool operator==(const Geometry& a, const Geometry& b) {
  return Near(DRect(a.size), DRect(b.size)) && Near(a.source, b.source) && Near(a.destination, b.destination) &&
         Near(DRect(a.gutter.left, a.gutter.top, a.gutter.right, a.gutter.bottom),
              DRect(b.gutter.left, b.gutter.top, b.gutter.right, b.gutter.bottom));
}
std::ostream& operator<<(std::ostream& out, const DRect& r) {
  return out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << "size " << g.size.width << "x" << g.size.height << " source " << g.source << " destination "
             << g.destination << " gutter " << DRect(g.gutter.left, g.gutter.top, g.gutter.right, g.gutter.bottom);
}

// A video track's edit settings and the model's two flags.
struct TrackSettings {
  DSize video{};
  DThickness crop{};
  DThickness cleanAperture{};
  DSize target{};
  // Together with a zero target the initial mode means no resize: 1920 wide with 8 cropped from
  // each side stays 1904. With a target it scales the cropped picture to it.
  MoxVideoTrack::ResizeModes mode = MoxVideoTrack::ResizeModes::Initial;
  DSize pixelAspect{};
  bool showGutters = false;
  bool showPAR = false;
};

struct MetricsCase {
  std::string name;
  TrackSettings settings;
  Geometry expected;
};

// The test library looks for this function by name and prints the case's name through it, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const MetricsCase& c, std::ostream* out) { *out << c.name; }

class DisplayMetricsTest : public DocumentTest {
 protected:
  // The edits of these cases are a transcode's: a picture passed through is shown as stored.
  void SetUp() override {
    DocumentTest::SetUp();
    // The track joins the presentation before the tests change it, so every later write to it is a
    // change to a track the document already shows.
    Asset().videoTrack = track;
    presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  }

  void Apply(const TrackSettings& s) {
    // The batch ends when Apply returns. Until then nothing is computed, so no geometry is made
    // from half of the settings, and the caller can read the result at once.
    Zell::DChangeBatch batch;
    track->videoSize = s.video;
    track->crop = s.crop;
    track->cleanAperture = s.cleanAperture;
    track->resizeTargetSize = s.target;
    track->resizeMode = s.mode;
    track->pixelAspectRatio = s.pixelAspect;
    Model().showGutters = s.showGutters;
    Model().showPAR = s.showPAR;
  }

  Geometry Shown() {
    return Geometry{Model().displaySize(), Model().displaySrcRect(), Model().displayDstRect(), Model().displayGutter()};
  }

  std::shared_ptr<MoxVideoTrack> track = Zell::DCreate<MoxVideoTrack>();
};

class DisplayMetricsCaseTest : public DisplayMetricsTest, public testing::WithParamInterface<MetricsCase> {
 protected:
  void SetUp() override { DisplayMetricsTest::SetUp(); }
};

TEST_P(DisplayMetricsCaseTest, GeometryFollowsTheTrack) {
  Apply(GetParam().settings);
  EXPECT_EQ(Shown(), GetParam().expected);
}

using Mode = MoxVideoTrack::ResizeModes;
const DSize kHd{1920, 1080};

// Thicknesses run left, top, right, bottom. FitLetterboxes scales 1920x1080 by 0.375 to 720x405,
// and half of the 171 rows left over is 85.5. FillCutsTheWideSidesInSourcePixels needs a square of
// 1080 source pixels, so (1920 - 1080) / 2 = 420 go from each side.
// CleanApertureCutsAResizedPictureAtTheSourceScale has a source twice the target, so 10 target
// pixels cut 20 source pixels and 1880 remain. In NoWidthLeftKeepsThePixelAspectFactorOne the
// aperture takes 50 + 50 of 100 target pixels, so the width is 0 and offers nothing to divide by.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayMetricsCaseTest,
    testing::Values(MetricsCase{"CropCutsTheSource",
                                {kHd, {8, 0, 8, 0}},
                                {{1904, 1080}, {8, 0, 1904, 1080}, {0, 0, 1904, 1080}, {}}},
                    MetricsCase{"CropAsGutters",
                                {kHd, {8, 0, 8, 0}, {}, {}, Mode::Initial, {}, true},
                                {kHd, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {8, 0, 8, 0}}},
                    MetricsCase{"CropAndCleanApertureAddUp",
                                {kHd, {8, 0, 8, 0}, {2, 4, 2, 4}},
                                {{1900, 1072}, {10, 4, 1900, 1072}, {0, 0, 1900, 1072}, {}}},
                    MetricsCase{"PixelAspectWidens",
                                {{720, 480}, {}, {}, {}, Mode::Initial, {4, 3}, false, true},
                                {{960, 480}, {0, 0, 720, 480}, {0, 0, 960, 480}, {}}},
                    MetricsCase{"PixelAspectScalesThePillarbox",
                                {{640, 480}, {}, {}, {720, 480}, Mode::Fit, {4, 3}, false, true},
                                {{960, 480}, {0, 0, 640, 480}, {40.0 * 4 / 3, 0, 640.0 * 4 / 3, 480}, {}}},
                    MetricsCase{"PixelAspectScalesTheSideGutters",
                                {{720, 480}, {8, 2, 8, 2}, {}, {}, Mode::Initial, {4, 3}, true, true},
                                {{960, 480}, {0, 0, 720, 480}, {0, 0, 960, 480}, {8.0 * 4 / 3, 2, 8.0 * 4 / 3, 2}}},
                    MetricsCase{"PixelAspectIgnoredWhenNotShown",
                                {{720, 480}, {}, {}, {}, Mode::Initial, {4, 3}, false, false},
                                {{720, 480}, {0, 0, 720, 480}, {0, 0, 720, 480}, {}}},
                    MetricsCase{"FitLetterboxes",
                                {kHd, {}, {}, {720, 576}, Mode::Fit},
                                {{720, 576}, {0, 0, 1920, 1080}, {0, 85.5, 720, 405}, {}}},
                    MetricsCase{"StretchFillsTheTarget",
                                {kHd, {}, {}, {720, 720}, Mode::Stretch},
                                {{720, 720}, {0, 0, 1920, 1080}, {0, 0, 720, 720}, {}}},
                    MetricsCase{"FillCutsTheWideSidesInSourcePixels",
                                {kHd, {}, {}, {720, 720}, Mode::Fill},
                                {{720, 720}, {420, 0, 1080, 1080}, {0, 0, 720, 720}, {}}},
                    MetricsCase{"FillCutsTheTallSidesInSourcePixels",
                                {{1080, 1920}, {}, {}, {720, 720}, Mode::Fill},
                                {{720, 720}, {0, 420, 1080, 1080}, {0, 0, 720, 720}, {}}},
                    MetricsCase{"UnscaledCutsTheCentreOfALargerSource",
                                {kHd, {}, {}, {1280, 720}, Mode(0)},
                                {{1280, 720}, {320, 180, 1280, 720}, {0, 0, 1280, 720}, {}}},
                    MetricsCase{"UnscaledCentresASmallerSource",
                                {{640, 360}, {}, {}, {1280, 720}, Mode(0)},
                                {{1280, 720}, {0, 0, 640, 360}, {320, 180, 640, 360}, {}}},
                    // A typed resize target (the initial mode) scales the cropped picture to it.
                    MetricsCase{"TheInitialModeScalesTheCroppedPicture",
                                {{1280, 720}, {100, 60, 100, 60}, {}, {540, 300}, Mode::Initial},
                                {{540, 300}, {100, 60, 1080, 600}, {0, 0, 540, 300}, {}}},
                    MetricsCase{"CleanApertureCutsAResizedPictureAtTheSourceScale",
                                {kHd, {}, {10, 0, 10, 0}, {960, 540}, Mode::Stretch},
                                {{940, 540}, {20, 0, 1880, 1080}, {0, 0, 940, 540}, {}}},
                    MetricsCase{"CleanApertureAsGuttersOfAResizedPicture",
                                {kHd, {8, 0, 8, 0}, {10, 0, 10, 0}, {960, 540}, Mode::Stretch, {}, true},
                                {{960, 540}, {8, 0, 1904, 1080}, {0, 0, 960, 540}, {10, 0, 10, 0}}},
                    MetricsCase{"NoWidthLeftKeepsThePixelAspectFactorOne",
                                {{200, 100}, {}, {50, 0, 50, 0}, {100, 100}, Mode::Stretch, {4, 3}, false, true},
                                {{0, 100}, {100, 0, 0, 100}, {0, 0, 0, 100}, {}}}),
    [](const testing::TestParamInfo<MetricsCase>& info) { return info.param.name; });

class FixedPlaceholder : public Tavrel::IPlaceholderImages {
 public:
  // The size is written straight into the image's fields, so no picture has to be loaded or
  // decoded.
  explicit FixedPlaceholder(DSize size) : image_(Zell::DCreate<Zell::DImage>()) {
    image_->width_ = size.width;
    image_->height_ = size.height;
  }
  std::shared_ptr<Zell::DImageXp> AudioOnlyImage() override { return image_; }
  std::shared_ptr<Zell::DImageXp> UnsupportedVideoImage() override { return nullptr; }

 private:
  std::shared_ptr<Zell::DImage> image_;
};

class PlaceholderTest : public DocumentTest {
 protected:
  // The instance is shared by the whole process. Left set, it would give later tests a placeholder
  // they did not ask for.
  void TearDown() override { Tavrel::IPlaceholderImages::SetInstance({}); }

  void AddAudioTrack() {
    Asset().audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{Zell::DCreate<MoxAudioTrack>()};
  }

  std::shared_ptr<FixedPlaceholder> placeholder = std::make_shared<FixedPlaceholder>(DSize(320, 240));
};

TEST_F(PlaceholderTest, AudioOnlyFileShowsThePlaceholderWhole) {
  Tavrel::IPlaceholderImages::SetInstance(placeholder);
  AddAudioTrack();
  // No video track is set, so the size can come only from the placeholder. Calling the update
  // outright keeps the test independent of what else would trigger it.
  document->UpdateDisplayMetrics();
  EXPECT_EQ(Model().displaySize(), DSize(320, 240));
  EXPECT_EQ(Model().displaySrcRect(), DRect(0, 0, 320, 240));
  EXPECT_EQ(Model().displayDstRect(), DRect(0, 0, 320, 240));
  EXPECT_EQ(Model().displayGutter(), DThickness());
}

TEST_F(PlaceholderTest, NoPictureGivesZeros) {
  // Audio but no placeholder, then a placeholder but no audio.
  AddAudioTrack();
  document->UpdateDisplayMetrics();
  EXPECT_EQ(Model().displaySize(), DSize());
  // An empty list has to count as no audio, or the placeholder set next would give 320x240 here.
  Asset().audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{};
  Tavrel::IPlaceholderImages::SetInstance(placeholder);
  document->UpdateDisplayMetrics();
  EXPECT_EQ(Model().displaySize(), DSize());
  EXPECT_EQ(Model().displaySrcRect(), DRect());
  EXPECT_EQ(Model().displayDstRect(), DRect());
}

TEST_F(DisplayMetricsTest, ChangesInOneBatchComputeOnce) {
  // Applied before the counters exist, so the first measurement is not counted below.
  Apply({kHd});
  NotificationCounter announced(Model(), "DisplayMetricsChanged");
  NotificationCounter sizes(Model(), "DisplaySize");
  {
    Zell::DChangeBatch batch;
    // Three different values, so a computation for each write would show as a count of 3. Only the
    // last one may be seen: 1920 - 8 - 8 = 1904.
    track->crop = DThickness(2, 0, 2, 0);
    track->crop = DThickness(4, 0, 4, 0);
    track->crop = DThickness(8, 0, 8, 0);
    EXPECT_EQ(sizes.count, 0) << "nothing is computed before the batch ends";
  }
  EXPECT_EQ(sizes.count, 1);
  EXPECT_EQ(announced.count, 1);
  EXPECT_EQ(Model().displaySize(), DSize(1904, 1080));
}

TEST_F(DisplayMetricsTest, UnchangedGeometryAnnouncesNothing) {
  Apply({kHd});
  NotificationCounter announced(Model(), "DisplayMetricsChanged");
  // Writing a property's own value back must not announce anything.
  track->crop = track->crop();
  EXPECT_EQ(announced.count, 0);
  {
    // A computation runs, and finds the same values.
    Zell::DChangeBatch batch;
    Model().showGutters = true;
    Model().showGutters = false;
  }
  EXPECT_EQ(announced.count, 0);
  track->pixelAspectRatio = DSize(2, 1);
  EXPECT_EQ(announced.count, 0) << "the pixel aspect ratio is not shown";
  // Only now does the 2:1 ratio count: it makes the 1920 pixels 3840 wide, which is the one real
  // change in this test.
  Model().showPAR = true;
  EXPECT_EQ(announced.count, 1);
}

TEST_F(DisplayMetricsTest, ANewPresentationIsMeasured) {
  auto other = Zell::DCreate<SPresentation>();
  auto otherTrack = Zell::DCreate<MoxVideoTrack>();
  otherTrack->videoSize = DSize(640, 360);
  other->asset()->videoTrack = otherTrack;
  // The track and its size were in place before the document got this presentation, so the
  // assignment itself has to start the measurement.
  document->presentation = other;
  EXPECT_EQ(Model().displaySize(), DSize(640, 360));
}

// Passed through, the movie holds the stored picture: the crop and the resize kept for a transcode
// show nowhere, the clean aperture and the pixel aspect ratio it carries do; each switch of the mode
// is announced once, and the track's display size reads as the player shows.
TEST_F(DisplayMetricsTest, APassedThroughPictureIsShownAsStoredWithItsApertureAndPixelAspect) {
  Apply({{1280, 720}, {200, 0, 0, 0}, {4, 0, 4, 0}, {960, 540}, Mode::Stretch, {4, 3}, false, true});
  // The crop leaves 1080x720, stretched to 960x540. The aperture takes 4 from each side, leaving
  // 952, and 952 * 4 / 3 is 1269.33, expected as 1270. In the source those 4 pixels are 4 * 1080 /
  // 960 = 4.5, so it starts at 204.5 and is 1080 - 9 = 1071 wide.
  const Geometry transcoded{{1270, 540}, {204.5, 0, 1071, 720}, {0, 0, 1270, 540}, {}};
  // Without crop and resize the aperture applies to the stored pixels: 1280 - 8 = 1272, and 1272 *
  // 4 / 3 is exactly 1696.
  const Geometry passed{{1696, 720}, {4, 0, 1272, 720}, {0, 0, 1696, 720}, {}};
  EXPECT_EQ(Shown(), transcoded);
  EXPECT_EQ(track->displaySize(), DSize(1270, 540));
  // Created after the first geometry has been checked, so the counts of 1 and 2 below stand for
  // the two mode switches alone.
  NotificationCounter announced(Model(), "DisplayMetricsChanged");
  presentation->videoExportMode = SPresentation::ExportModes::Passthrough;
  EXPECT_EQ(Shown(), passed);
  EXPECT_EQ(track->displaySize(), DSize(1696, 720));
  EXPECT_EQ(announced.count, 1);
  EXPECT_EQ(track->crop(), DThickness(200, 0, 0, 0)) << "kept for the next transcode";
  presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  EXPECT_EQ(Shown(), transcoded);
  EXPECT_EQ(announced.count, 2);
  // A crop made while passing through waits for the transcode too.
  presentation->videoExportMode = SPresentation::ExportModes::Passthrough;
  track->crop = DThickness(0, 100, 0, 100);
  EXPECT_EQ(Shown(), passed);
}

TEST(DisplayMetricsFirstTest, FirstComputationAlwaysAnnounces) {
  // Built without the fixture, so no presentation or track has been set by the test when the
  // counter is attached.
  auto document = Zell::DCreate<SDocument>();
  NotificationCounter announced(*document->documentModel(), "DisplayMetricsChanged");
  document->UpdateDisplayMetrics();
  EXPECT_EQ(announced.count, 1) << "all zeros, still announced";
  // The same zeros again are no news. Comparing with the previous values is enough from the second
  // computation on, but not for the first.
  document->UpdateDisplayMetrics();
  EXPECT_EQ(announced.count, 1);
}

}  // namespace
}  // namespace tavrel::test

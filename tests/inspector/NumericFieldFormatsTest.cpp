/*
 * Drives the inspector's crop, clean aperture, resize and time code formats against a presentation
 * and video track built by hand. One fixture wires track, document, controller and a recording
 * window together; the parameterized cases commit a text to a bound format and compare the
 * verdict, the alert and the replacement text. The same fixture covers missing controllers and
 * windows, typing, and the text of the resized size. The time code tests use a second fixture,
 * which publishes its presentation through the application controller and takes frame rates from
 * real files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "core/object/DCreate.h"
#include "core/properties/DPropertyObjectT.h"
#include "inspector/formats/SClapBottomFormat.h"
#include "inspector/formats/SClapLeftFormat.h"
#include "inspector/formats/SClapRightFormat.h"
#include "inspector/formats/SClapSizeHeightFormat.h"
#include "inspector/formats/SClapSizeWidthFormat.h"
#include "inspector/formats/SClapTopFormat.h"
#include "inspector/formats/SCropBottomFormat.h"
#include "inspector/formats/SCropLeftFormat.h"
#include "inspector/formats/SCropRightFormat.h"
#include "inspector/formats/SCropSizeHeightFormat.h"
#include "inspector/formats/SCropSizeWidthFormat.h"
#include "inspector/formats/SCropTopFormat.h"
#include "inspector/formats/SResizeHeightFormat.h"
#include "inspector/formats/SResizeWidthFormat.h"
#include "inspector/formats/SResizedSizeFormat.h"
#include "inspector/formats/STicksTimecodeFormat.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/MoxFixtures.h"
#include "views/window/DWindowXp.h"

namespace {

using Zell::DCreate;
using Zell::DSize;
using Zell::DThickness;

struct Alert {
  std::string message;
  std::string recovery;
};

// A window without a platform window that keeps the error alerts shown on it.
class AlertWindow : public Zell::DWindowXp {
 public:
  void Show(bool) override {}
  void Hide() override {}
  void Close() override {}
  void Activate() override {}
  // Adds to the list instead of keeping the last alert, so a format that speaks twice for one
  // commit is noticed by the check for exactly one.
  void ShowErrorWithRecovery(const std::string& message, const std::string& recovery) override {
    alerts.push_back({message, recovery});
  }

  std::vector<Alert> alerts;
};

// Offers the presentation through the document, apart from the controller's own property of the
// same name. The windowless case below sets only the document's, the time code tests only the
// controller's.
class GeometryDocument : public Zell::DDocument {
 public:
  void MakeWindowControllers() override {}

  Zell::DPropertyObjectT<SPresentation> presentation{this, "Presentation"};
};

// The inspector's part that the formats read: its document and its presentation.
class GeometryController : public Zell::DWindowController {
 public:
  void LoadWindow() override {}

  Zell::DPropertyObjectT<SPresentation> presentation{this, "Presentation"};
};

// What a committed edit came to.
struct Commit {
  bool accepted = false;
  std::string replacement;
  std::vector<Alert> alerts;
};

constexpr const char* kPrevious = "1234";
// Loaded into the replacement before a commit. Finding it there afterwards shows that the format
// wrote nothing, which an empty string could not tell from a written empty text.
constexpr const char* kUntouched = "untouched";

class NumericFieldFormatsTest : public testing::Test {
 protected:
  // The presentation goes into both the document and the controller, and the window is set because
  // inset fields are not checked without one. The crop limits come from the 1920 x 1080 given to
  // the track last.
  void SetUp() override {
    presentation->asset()->videoTrack = track;
    // The geometry checked here is a transcode's: a passed-through picture has no crop or resize.
    presentation->videoExportMode = SPresentation::ExportModes::Transcode;
    document->presentation = presentation;
    controller->document_ = document;
    controller->presentation = presentation;
    controller->SetWindow(window);
    track->videoSize = DSize(1920, 1080);
  }
  void TearDown() override { controller->WindowClosed(); }

  template <typename Format>
  std::shared_ptr<Format> Bound() {
    auto format = DCreate<Format>();
    format->SetController(controller);
    return format;
  }

  Commit CommitText(Zell::DFormatter& format, const std::string& text) {
    // Cleared so that the alerts counted belong to this commit alone, as some tests commit several
    // texts on the same window.
    window->alerts.clear();
    Commit commit;
    commit.replacement = kUntouched;
    commit.accepted = format.IsValidStringChange(text, kPrevious, commit.replacement);
    commit.alerts = window->alerts;
    return commit;
  }

  std::shared_ptr<SPresentation> presentation = DCreate<SPresentation>();
  std::shared_ptr<MoxVideoTrack> track = DCreate<MoxVideoTrack>();
  std::shared_ptr<GeometryDocument> document = DCreate<GeometryDocument>();
  std::shared_ptr<GeometryController> controller = DCreate<GeometryController>();
  std::shared_ptr<AlertWindow> window = DCreate<AlertWindow>();
};

// --- the commit checks ---

template <typename Format>
std::shared_ptr<SDimensionFormat> Make() {
  // Returns the format unbound. The tables store this function and not a format, so the format is
  // made while its case runs and can be bound to that case's own controller.
  return DCreate<Format>();
}

struct CommitCase {
  const char* name;
  std::function<std::shared_ptr<SDimensionFormat>()> make;
  std::string text;
  // Edges are given as left, top, right, bottom: {0, 0, 100, 0} takes 100 pixels off the right.
  DThickness crop;
  DThickness cleanAperture;
  bool accepted;
  // Empty for no alert.
  std::string message;
  // Carries the limits the format worked out, so a wrong limit fails the case even when the
  // refusal itself is right.
  std::string recovery;
};

// GoogleTest finds this overload by its argument's type and prints the case by name; without it a
// failure would dump the struct's bytes.
void PrintTo(const CommitCase& c, std::ostream* os) { *os << c.name; }

class CommitChecks : public NumericFieldFormatsTest, public testing::WithParamInterface<CommitCase> {};

// The video is 1920 x 1080, resized to 1280 x 720.
TEST_P(CommitChecks, AcceptOrAlertAndShowThePreviousText) {
  const CommitCase& c = GetParam();
  track->crop = c.crop;
  track->cleanAperture = c.cleanAperture;
  // The clean aperture limits come from this resized picture and the crop limits from the encoded
  // one. Because the sizes differ, a mix-up shows in the texts as 1920 where 1280 belongs.
  track->resizeTargetSize = DSize(1280, 720);
  std::shared_ptr<SDimensionFormat> format = c.make();
  format->SetController(controller);

  // An inset may reach the picture minus the opposite inset minus the minimum of 220 wide or 16
  // high. With 100 off the right, left goes up to 1920 - 100 - 220 = 1600, and 1601 is refused
  // because 219 would remain. Sums that reach the whole picture get their own message instead: 300
  // + 1700 passes 1920. A right crop of 1800 makes the limit -100, so even 0 is refused, without
  // an alert.
  const Commit commit = CommitText(*format, c.text);

  EXPECT_EQ(commit.accepted, c.accepted);
  // Both an accepted text and a silent refusal come here: neither may raise an alert or write a
  // replacement.
  if (c.message.empty()) {
    EXPECT_TRUE(commit.alerts.empty());
    EXPECT_EQ(commit.replacement, kUntouched);
  } else {
    ASSERT_EQ(commit.alerts.size(), 1u);
    EXPECT_EQ(commit.alerts[0].message, c.message);
    EXPECT_EQ(commit.alerts[0].recovery, c.recovery);
    EXPECT_EQ(commit.replacement, kPrevious);
  }
}

// With no inset the left crop may take 1920 - 220 = 1700 and the clean aperture top 720 - 16 =
// 704.
const DThickness kNone;

// Sizes must lie between 220 x 16 and an upper bound that depends on the field: the encoded 1920 x
// 1080 for a crop, the resized 1280 x 720 for the clean aperture, 5120 either way for a resize.
// Both ends belong to the range, so 220 and 1920 pass while 219 and 1921 do not. A number of
// eleven digits has to count as too large, though it does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CommitChecks,
    testing::Values(
        CommitCase{"EmptyWidth", Make<SCropSizeWidthFormat>, "", kNone, kNone, false, "You must specify a crop width.",
                   "Enter an even value between 220 and 1920."},
        CommitCase{"EmptyHeight", Make<SCropSizeHeightFormat>, "", kNone, kNone, false,
                   "You must specify a crop height.", "Enter an even value between 16 and 1080."},
        CommitCase{"HeightAtMinimum", Make<SCropSizeHeightFormat>, "16", kNone, kNone, true, "", ""},
        CommitCase{"HeightBelowMinimum", Make<SCropSizeHeightFormat>, "15", kNone, kNone, false,
                   "The crop height cannot be less than 16 pixels.", "Enter an even value between 16 and 1080."},
        CommitCase{"WidthAtMinimum", Make<SCropSizeWidthFormat>, "220", kNone, kNone, true, "", ""},
        CommitCase{"WidthBelowMinimum", Make<SCropSizeWidthFormat>, "219", kNone, kNone, false,
                   "The crop width cannot be less than 220 pixels.", "Enter an even value between 220 and 1920."},
        CommitCase{"WidthOfTheEncodedPicture", Make<SCropSizeWidthFormat>, "1920", kNone, kNone, true, "", ""},
        CommitCase{"WidthBeyondTheEncodedPicture", Make<SCropSizeWidthFormat>, "1921", kNone, kNone, false,
                   "The crop width can not be larger than the encoded video width.",
                   "Enter an even value between 220 and 1920."},
        CommitCase{"HeightBeyondTheEncodedPicture", Make<SCropSizeHeightFormat>, "1081", kNone, kNone, false,
                   "The crop height can not be larger than the encoded video height.",
                   "Enter an even value between 16 and 1080."},
        CommitCase{"TooManyDigitsForANumber", Make<SCropSizeWidthFormat>, "99999999999", kNone, kNone, false,
                   "The crop width can not be larger than the encoded video width.",
                   "Enter an even value between 220 and 1920."},
        CommitCase{"ClapWidthOfTheResizedPicture", Make<SClapSizeWidthFormat>, "1280", kNone, kNone, true, "", ""},
        CommitCase{"ClapWidthBeyondTheResizedPicture", Make<SClapSizeWidthFormat>, "1281", kNone, kNone, false,
                   "The clean aperture width can not be larger than the resized video width.",
                   "Enter an even value between 220 and 1280."},
        CommitCase{"ClapHeightBeyondTheResizedPicture", Make<SClapSizeHeightFormat>, "721", kNone, kNone, false,
                   "The clean aperture height can not be larger than the resized video height.",
                   "Enter an even value between 16 and 720."},
        CommitCase{"ResizeWidthUpTo5120", Make<SResizeWidthFormat>, "5120", kNone, kNone, true, "", ""},
        CommitCase{"ResizeHeightUpTo5120", Make<SResizeHeightFormat>, "5120", kNone, kNone, true, "", ""},
        CommitCase{"ResizeWidthBeyond5120", Make<SResizeWidthFormat>, "5121", kNone, kNone, false,
                   "The resize width can not be larger than the maximum video width.",
                   "Enter an even value between 220 and 5120."},
        CommitCase{"ResizeWidthBelowMinimum", Make<SResizeWidthFormat>, "100", kNone, kNone, false,
                   "The resize width cannot be less than 220 pixels.", "Enter an even value between 220 and 5120."},
        CommitCase{"ResizeHeightBelowMinimum", Make<SResizeHeightFormat>, "8", kNone, kNone, false,
                   "The resize height cannot be less than 16 pixels.", "Enter an even value between 16 and 5120."}));

// Each inset row names the opposite inset it is checked against, so a field reading the wrong edge
// shows in the limit of the recovery text.
INSTANTIATE_TEST_SUITE_P(
    Insets, CommitChecks,
    testing::Values(
        CommitCase{"LeftAtTheLimit", Make<SCropLeftFormat>, "1600", {0, 0, 100, 0}, kNone, true, "", ""},
        CommitCase{"LeftOneBeyondTheLimit",
                   Make<SCropLeftFormat>,
                   "1601",
                   {0, 0, 100, 0},
                   kNone,
                   false,
                   "The width, after the crop is applied, must be at least 220 pixels.",
                   "Enter a value between 0 and 1600."},
        CommitCase{"TopOneBeyondTheLimit",
                   Make<SCropTopFormat>,
                   "1025",
                   {0, 0, 0, 40},
                   kNone,
                   false,
                   "The height, after the crop is applied, must be at least 16 pixels.",
                   "Enter a value between 0 and 1024."},
        CommitCase{"LeftReachingTheRightCrop",
                   Make<SCropLeftFormat>,
                   "300",
                   {0, 0, 1700, 0},
                   kNone,
                   false,
                   "The crop left, plus the crop right, can not be larger than, or equal to, the encoded video width.",
                   "Enter a value between 0 and 0."},
        CommitCase{"RightReachingTheLeftCrop",
                   Make<SCropRightFormat>,
                   "1820",
                   {100, 0, 0, 0},
                   kNone,
                   false,
                   "The crop right, plus the crop left, can not be larger than, or equal to, the encoded video width.",
                   "Enter a value between 0 and 1600."},
        CommitCase{"TopReachingTheBottomCrop",
                   Make<SCropTopFormat>,
                   "1040",
                   {0, 0, 0, 40},
                   kNone,
                   false,
                   "The crop top, plus the crop bottom, can not be larger than, or equal to, the encoded video height.",
                   "Enter a value between 0 and 1024."},
        CommitCase{"BottomReachingTheTopCrop",
                   Make<SCropBottomFormat>,
                   "1040",
                   {0, 40, 0, 0},
                   kNone,
                   false,
                   "The crop bottom, plus the crop top, can not be larger than, or equal to, the encoded video height.",
                   "Enter a value between 0 and 1024."},
        CommitCase{"ClapLeftReachingTheRight",
                   Make<SClapLeftFormat>,
                   "1220",
                   kNone,
                   {0, 0, 60, 0},
                   false,
                   "The clean aperture left, plus the clean aperture right, can not be larger than, or equal to, the "
                   "resized video width.",
                   "Enter a value between 0 and 1000."},
        CommitCase{"ClapRightAtTheLimit", Make<SClapRightFormat>, "1000", kNone, {60, 0, 0, 0}, true, "", ""},
        CommitCase{"ClapRightReachingTheLeft",
                   Make<SClapRightFormat>,
                   "1220",
                   kNone,
                   {60, 0, 0, 0},
                   false,
                   "The clean aperture right, plus the clean aperture left, can not be larger than, or equal to, the "
                   "resized video width.",
                   "Enter a value between 0 and 1000."},
        CommitCase{"ClapTopReachingTheBottom",
                   Make<SClapTopFormat>,
                   "700",
                   kNone,
                   {0, 0, 0, 20},
                   false,
                   "The clean aperture top, plus the clean aperture bottom, can not be larger than, or equal to, the "
                   "resized video height.",
                   "Enter a value between 0 and 684."},
        CommitCase{"ClapBottomReachingTheTop",
                   Make<SClapBottomFormat>,
                   "700",
                   kNone,
                   {0, 20, 0, 0},
                   false,
                   "The clean aperture bottom, plus the clean aperture top, can not be larger than, or equal to, the "
                   "resized video height.",
                   "Enter a value between 0 and 684."},
        CommitCase{"EmptyInset", Make<SCropLeftFormat>, "", kNone, kNone, false, "You must specify a crop left.",
                   "Enter a value between 0 and 1700."},
        CommitCase{"SevenDigitInset", Make<SCropLeftFormat>, "0000001", kNone, kNone, false,
                   "You must specify a crop left.", "Enter a value between 0 and 1700."},
        CommitCase{"InsetThatIsNoNumber", Make<SClapTopFormat>, "x", kNone, kNone, false,
                   "You must specify a clean aperture top.", "Enter a value between 0 and 704."},
        CommitCase{"ZeroInset", Make<SCropBottomFormat>, "0", kNone, kNone, true, "", ""},
        // Nothing could be entered that leaves the minimum: refused without a word.
        CommitCase{"NoRoomLeft", Make<SCropLeftFormat>, "0", {0, 0, 1800, 0}, kNone, false, "", ""}));

TEST_F(NumericFieldFormatsTest, NegativePictureRefusesSilently) {
  track->videoSize = DSize(-10, -10);
  // Guards the setup: had the track raised a negative size to zero, the refusals below would say
  // nothing about negative pictures.
  ASSERT_LT(track->videoSize().width, 0);
  for (const std::shared_ptr<SDimensionFormat>& format :
       {Make<SCropSizeWidthFormat>(), Make<SCropSizeHeightFormat>(), Make<SCropLeftFormat>(), Make<SCropTopFormat>()}) {
    format->SetController(controller);
    // The upper bound of -10 lies under the minimum size, and for the left crop -10 - 220 gives
    // -230, so there is no range an alert could offer.
    const Commit commit = CommitText(*format, "0");
    EXPECT_FALSE(commit.accepted);
    EXPECT_TRUE(commit.alerts.empty());
    EXPECT_EQ(commit.replacement, kUntouched);
  }
}

TEST_F(NumericFieldFormatsTest, WithoutAControllerEverythingIsAccepted) {
  auto unbound = DCreate<SCropSizeWidthFormat>();
  auto expiring = DCreate<SCropLeftFormat>();
  auto other = DCreate<GeometryController>();
  other->presentation = presentation;
  expiring->SetController(other);
  other.reset();
  for (Zell::DFormatter* format : std::vector<Zell::DFormatter*>{unbound.get(), expiring.get()}) {
    // A bound width format refuses each of these: nothing entered, above 1920, and below 220.
    for (const std::string text : {"", "99999999999", "1"}) {
      const Commit commit = CommitText(*format, text);
      EXPECT_TRUE(commit.accepted) << text;
      EXPECT_EQ(commit.replacement, kUntouched);
    }
  }
}

TEST_F(NumericFieldFormatsTest, InsetsAreCheckedOnlyWhileTheControllerHasAWindow) {
  // Has a document but no window. 5000 lies far beyond the 1920 wide picture, so a bound inset
  // field with a window would refuse it.
  auto windowless = DCreate<GeometryController>();
  windowless->document_ = document;
  auto inset = DCreate<SCropLeftFormat>();
  inset->SetController(windowless);
  std::string replacement = kUntouched;
  EXPECT_TRUE(inset->IsValidStringChange("5000", kPrevious, replacement));

  // A size is still refused; there is only no window to tell it on.
  auto size = DCreate<SCropSizeWidthFormat>();
  size->SetController(windowless);
  EXPECT_FALSE(size->IsValidStringChange("5000", kPrevious, replacement));
  EXPECT_EQ(replacement, kPrevious);
}

// --- typing ---

TEST_F(NumericFieldFormatsTest, TypingTakesDigitsOnly) {
  const std::vector<std::shared_ptr<SDimensionFormat>> formats = {
      Bound<SCropSizeWidthFormat>(), Bound<SClapTopFormat>(), Bound<SResizeHeightFormat>()};
  for (const auto& format : formats) {
    // Typing is judged by its characters alone. Empty and overlong texts pass here, as a field may
    // be cleared and refilled while typing; the range is checked at the commit.
    for (const std::string text : {"", "0", "0012", "5120", "99999999999"})
      EXPECT_TRUE(format->IsValidString(text)) << text;
    for (const std::string text : {"-1", " 1", "1 ", "1.5", "1,000", "+2", "x"}) {
      EXPECT_FALSE(format->IsValidString(text)) << text;
    }
  }
}

// --- the resized size ---

TEST_F(NumericFieldFormatsTest, ResizedSizeShowsNoneWithoutAResizeTarget) {
  auto format = DCreate<SResizedSizeFormat>();
  track->resizeTargetSize = DSize(853.3333333, 480);
  // Unbound, the format shows the value as the track itself prints it.
  EXPECT_EQ(format->FormatValue(track, "ResizedSize"), track->AsStringForKeyPath("ResizedSize"));

  format->SetController(controller);
  // Six significant digits are kept: 853.3333333 shows as 853.333, and the whole 480 gets no
  // decimals.
  EXPECT_EQ(format->FormatValue(track, "ResizedSize"), "853.333 x 480");
  // Each target has one side at or below zero and the other valid, so a single bad side must be
  // enough for None.
  for (const DSize target : {DSize(0, 480), DSize(1280, 0), DSize(-1280, 720), DSize(1280, -2)}) {
    track->resizeTargetSize = target;
    EXPECT_EQ(format->FormatValue(track, "ResizedSize"), "None") << target.width << " x " << target.height;
  }
  // A valid target is put back first, so the None below comes from the missing track. The format
  // is still handed the old track, which shows that it looks the track up through its controller.
  track->resizeTargetSize = DSize(1280, 720);
  presentation->asset()->videoTrack = std::shared_ptr<MoxVideoTrack>();
  EXPECT_EQ(format->FormatValue(track, "ResizedSize"), "None");
}

// --- time codes of ticks ---

constexpr int64_t kTicksPerSecond = 10000000;

// The format here is not bound to a controller. It reaches the inspector through the application
// controller's "Inspector" key, which SetUp fills.
class TicksTimecode : public testing::Test {
 protected:
  void SetUp() override {
    inspector->presentation = presentation;
    application = Zell::DApp()->Controller();
    ASSERT_TRUE(application);
    application->SetObjectForKeyPath("Inspector", inspector);
  }
  // The application controller outlives the fixture, so the inspector must be taken out or later
  // tests would find it.
  void TearDown() override { application->SetObjectForKeyPath("Inspector", nullptr); }

  void Show(const std::string& fixture) {
    // Kept in the fixture and not in a local, so the reader lives on after Show returns while the
    // asset is in use.
    reader = tavrel::test::OpenFixture(fixture);
    ASSERT_TRUE(reader) << fixture;
    auto asset = DCreate<MoxAsset>();
    ASSERT_EQ(asset->LoadTracks(reader.get()).Type(), Zell::DError::kNoError);
    ASSERT_TRUE(asset->videoTrack());
    presentation->asset = asset;
  }

  std::string At(int64_t ticks) {
    presentation->trimIn = ticks;
    return format->FormatValue(presentation, "TrimIn");
  }

  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CAssetReader2> reader;
  std::shared_ptr<SPresentation> presentation = DCreate<SPresentation>();
  std::shared_ptr<GeometryController> inspector = DCreate<GeometryController>();
  std::shared_ptr<Zell::DAppController> application;
  std::shared_ptr<STicksTimecodeFormat> format = DCreate<STicksTimecodeFormat>();
};

TEST_F(TicksTimecode, CountsFramesAtTheTrackRate) {
  Show("media-1080.mov");  // 25 frames per second: 400000 ticks a frame
  EXPECT_EQ(At(0), "00:00:00:00");
  // 1.2 seconds are 12000000 ticks, or 30 frames of 400000: one second and five frames.
  EXPECT_EQ(At(12 * kTicksPerSecond / 10), "00:00:01:05");
  // One tick short of frame 31, which still counts as frame 30 because part of a frame is dropped.
  EXPECT_EQ(At(12 * kTicksPerSecond / 10 + 399999), "00:00:01:05");
  // The largest frame number a signed 32-bit integer holds. 2147483647 / 25 is 85899345 seconds
  // and 22 frames, or 23860 hours, 55 minutes and 45 seconds; the hours start over at 24, which
  // leaves 4.
  EXPECT_EQ(At(int64_t{2147483647} * 400000), "04:55:45:22");
  // One frame more no longer fits in 32 signed bits, and dashes are shown rather than a wrapped
  // count.
  EXPECT_EQ(At(int64_t{2147483648} * 400000), "--:--:--:--");
}

TEST_F(TicksTimecode, CountsNtscFramesWithoutDroppingAny) {
  Show("media-ntsc.mov");  // 30000/1001: a drop-frame count would read 00:01:00;02 at frame 1800
  // Multiplied before dividing to stay exact: 600600000 ticks, or 60.06 seconds. Frames are
  // counted 30 to the second, so 1800 of them read as one minute.
  EXPECT_EQ(At(int64_t{1800} * 1001 * kTicksPerSecond / 30000), "00:01:00:00");
}

TEST_F(TicksTimecode, ShowsThePlainValueWithoutAVideoTrackToCountIn) {
  presentation->asset()->videoTrack = DCreate<MoxVideoTrack>();  // no file behind it
  EXPECT_EQ(At(12 * kTicksPerSecond), "120000000");
  Show("media-1080.mov");
  // The file's track can be counted in now and the presentation is still handed in, so the plain
  // value here comes from the missing inspector.
  application->SetObjectForKeyPath("Inspector", nullptr);
  EXPECT_EQ(At(12 * kTicksPerSecond), "120000000");
}

}  // namespace

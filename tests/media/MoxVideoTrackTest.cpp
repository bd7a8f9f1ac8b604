/*
 * Checks MoxVideoTrack both on empty tracks given values by hand and on tracks that Loaded takes
 * from fixture movies. The derived sizes form a chain: the video size less the crop, replaced by
 * the resize target if there is one, less the clean aperture, with the width then scaled by the
 * pixel aspect ratio. Other tests cover what a reload or a copy keeps, what happens without an
 * asset or a time scale, and how edits are turned into the integers of the output properties.
 * Where messages matter, a LogCapture is constructed ahead of the call that is expected to log or
 * to stay silent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "core/util/DLocale.h"
#include "core/util/DLocaleXp.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "media/tracks/MoxClosedCaptionTrack.h"
#include "media/tracks/MoxCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/format/VideoFormat.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;
using Zell::DSize;
using Zell::DThickness;

namespace {

// A compressor whose "Format" drives its "FormatString", as the export's compressors do.
class TestCompressor : public MoxCompressor {
 public:
  // The name is returned by reference, so it lives in a function-local static that outlasts the
  // call.
  const std::string& ModelTypeName() const override {
    static const std::string name = "TestCompressor";
    return name;
  }
  // The tests that use this class need only its format, so it makes no real compressor.
  CAssetVideoCompressor* CreateVideoCompressor() override { return nullptr; }
  std::string FormatDescription() override { return formatString(); }
  // The base class handles the change first. The property is then recognised by its address, not
  // by its key, so only a change of this object's own format rewrites formatString.
  void DidChangeProperty(const Zell::DProperty& property) override {
    MoxCompressor::DidChangeProperty(property);
    if (&property == &format) formatString = "format " + AsStringForKeyPath("Format");
  }
  Zell::DPropertyT<unsigned int> format{this, "Format"};
};

// Gives null when the asset did not load, which is why callers assert the track before using it.
// The track does not keep its asset alive, so the LoadedAsset has to stay in scope for as long as
// the track needs its file.
std::shared_ptr<MoxVideoTrack> Loaded(tavrel::test::LoadedAsset& loaded) {
  return loaded.asset ? loaded.asset->videoTrack() : nullptr;
}

// One row of the size table: five inputs from video to ratio, then the four sizes expected from
// them. A DThickness lists left, top, right, bottom, so {10, 0, 10, 0} takes 20 from the width and
// nothing from the height.
struct SizeCase {
  const char* name;
  DSize video;
  DThickness crop;
  // Counts only when both components are set; {} and {1280, 0} both leave the cropped size as it
  // is.
  DSize target;
  DThickness clean;
  // Horizontal term first: {4, 3} widens a picture by 4/3. With a vertical term of 0 the width
  // stays unscaled.
  DSize ratio;
  DSize cropped;
  DSize resized;
  DSize aperture;
  DSize display;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DerivedSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(DerivedSizes, FollowEveryInputAndNeverGoNegative) {
  const SizeCase& c = GetParam();
  auto track = Zell::DCreate<MoxVideoTrack>();
  // The inputs are assigned one at a time to a live track and the sizes are read only afterwards,
  // so each result must reflect the last state of every input.
  track->videoSize = c.video;
  track->crop = c.crop;
  track->resizeTargetSize = c.target;
  track->cleanAperture = c.clean;
  track->pixelAspectRatio = c.ratio;
  // Reading by key path rather than through the members also ties the test to the property names.
  EXPECT_EQ(track->AsSizeForKeyPath("CroppedSize"), c.cropped);
  EXPECT_EQ(track->AsSizeForKeyPath("ResizedSize"), c.resized);
  EXPECT_EQ(track->AsSizeForKeyPath("CleanApertureSize"), c.aperture);
  EXPECT_EQ(track->AsSizeForKeyPath("DisplaySize"), c.display);
  // Has no column of its own in SizeCase because the exported picture is the resized one: clean
  // aperture and pixel aspect ratio affect only how it is shown.
  EXPECT_EQ(track->AsSizeForKeyPath("ExportPictureSize"), c.resized);
}

// The sums behind the less obvious rows: 720 x 4/3 is 960; 720 x 10/11 is 654.5, rounded up to
// 655; a clean aperture of 8 on both sides gives 720 - 16 = 704. Where the insets exceed the
// picture the result stops at 0: 320 - 400 and 240 - 300 both give 0, and so does 720 - 800. A
// ratio of -4:3 would give a width of -960 and is also held at 0, while the height keeps its 480.
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedSizes,
    testing::Values(
        SizeCase{
            "Crop", {1920, 1080}, {10, 0, 10, 0}, {}, {}, {}, {1900, 1080}, {1900, 1080}, {1900, 1080}, {1900, 1080}},
        SizeCase{"ResizeTarget",
                 {1920, 1080},
                 {10, 0, 10, 0},
                 {1280, 720},
                 {},
                 {},
                 {1900, 1080},
                 {1280, 720},
                 {1280, 720},
                 {1280, 720}},
        SizeCase{"HalfTargetIgnored",
                 {1920, 1080},
                 {},
                 {1280, 0},
                 {},
                 {},
                 {1920, 1080},
                 {1920, 1080},
                 {1920, 1080},
                 {1920, 1080}},
        SizeCase{"CleanAperture", {720, 480}, {}, {}, {8, 0, 8, 0}, {}, {720, 480}, {720, 480}, {704, 480}, {704, 480}},
        SizeCase{"PixelAspect4to3", {720, 480}, {}, {}, {}, {4, 3}, {720, 480}, {720, 480}, {720, 480}, {960, 480}},
        SizeCase{"PixelAspect10to11RoundsUp",
                 {720, 480},
                 {},
                 {},
                 {},
                 {10, 11},
                 {720, 480},
                 {720, 480},
                 {720, 480},
                 {655, 480}},
        SizeCase{"PixelAspectWithoutVerticalTerm",
                 {720, 480},
                 {},
                 {},
                 {},
                 {4, 0},
                 {720, 480},
                 {720, 480},
                 {720, 480},
                 {720, 480}},
        SizeCase{"CropLargerThanPicture", {320, 240}, {200, 0, 200, 300}, {}, {}, {}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        SizeCase{"CleanApertureLargerThanPicture",
                 {720, 480},
                 {},
                 {},
                 {400, 0, 400, 0},
                 {},
                 {720, 480},
                 {720, 480},
                 {0, 480},
                 {0, 480}},
        SizeCase{"NegativePixelAspect", {720, 480}, {}, {}, {}, {-4, 3}, {720, 480}, {720, 480}, {720, 480}, {0, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

// Edits the crop through the asset's key paths, then sets further properties directly and reloads.
// The reload drops the crop, the resize target and the deinterlacing mode, but keeps the resize
// mode, the transcode format and the compressor.
TEST(MoxVideoTrackTest, CropOnAnHdFileAndAReloadResetsTheEdits) {
  auto loaded = LoadFixture("media-1080.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->videoSize(), DSize(1920, 1080));
  // The path starts at the asset and reaches the track through its "VideoTrack" property; the
  // result says whether the write was accepted.
  ASSERT_TRUE(loaded.asset->SetThicknessForKeyPath("VideoTrack.Crop", DThickness(10, 0, 10, 0)));
  EXPECT_EQ(loaded.asset->AsSizeForKeyPath("VideoTrack.CroppedSize"), DSize(1900, 1080));
  EXPECT_EQ(loaded.asset->AsSizeForKeyPath("VideoTrack.ResizedSize"), DSize(1900, 1080));
  EXPECT_EQ(loaded.asset->AsSizeForKeyPath("VideoTrack.ExportPictureSize"), DSize(1900, 1080));

  auto compressor = Zell::DCreate<TestCompressor>();
  track->compressor = compressor;
  track->resizeTargetSize = DSize(1280, 720);
  track->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::DoubleRate;
  // A new track starts with resize mode 1 and format 'apch', so 3 here and 'ap4h' below would show
  // up as changed if the reload reset them.
  track->resizeMode = static_cast<MoxVideoTrack::ResizeModes>(3);
  track->transcodeFormat = static_cast<int>(FourCC("ap4h"));
  track->Reload();
  EXPECT_EQ(track->crop(), DThickness());
  EXPECT_EQ(track->resizeTargetSize(), DSize());
  EXPECT_EQ(track->deinterlacingMode(), MoxVideoTrack::DeinterlacingModes::None);
  // Back to 1920 from the 1900 read above, so the derived sizes are recomputed when the reload
  // clears the crop.
  EXPECT_EQ(track->croppedSize(), DSize(1920, 1080));
  EXPECT_EQ(static_cast<int>(track->resizeMode()), 3);
  EXPECT_EQ(track->transcodeFormat(), static_cast<int>(FourCC("ap4h")));
  EXPECT_EQ(track->compressor(), compressor);
}

TEST(MoxVideoTrackTest, PixelAspectRatioOnAStandardDefinitionFile) {
  auto loaded = LoadFixture("media-ntsc.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->videoSize(), DSize(720, 480));
  track->pixelAspectRatio = DSize(4, 3);
  EXPECT_EQ(track->displaySize(), DSize(960, 480));
  track->pixelAspectRatio = DSize(10, 11);
  EXPECT_EQ(track->displaySize(), DSize(655, 480));
  // A ratio of 0:0 means no scaling, so the display size falls back to the clean aperture size
  // instead of dividing by zero.
  track->pixelAspectRatio = DSize(0, 0);
  EXPECT_EQ(track->displaySize(), track->cleanApertureSize());
}

// A clip stored 320 x 240 that its display matrix turns a quarter clockwise: the track's sizes are the
// shown picture's; what a writer describes (it keeps the matrix) is turned back.
TEST(MoxVideoTrackTest, AQuarterTurnShowsThePictureUpright) {
  auto loaded = LoadFixture("display-cw.mp4");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  // The file stores 320 x 240; the quarter turn exchanges the sides before the size reaches the
  // track.
  EXPECT_EQ(track->videoSize(), DSize(240, 320));
  EXPECT_EQ(track->displaySize(), DSize(240, 320));
  EXPECT_EQ(track->encodedSize(), DSize(320, 240)) << "the size the file stores";
  EXPECT_TRUE(track->Orientation().SwapsSides());
  // Given in terms of the shown picture: 20 off the left and 10 off the bottom leave 240 - 20 =
  // 220 by 320 - 10 = 310.
  track->crop = DThickness(20, 0, 0, 10);
  EXPECT_EQ(track->exportPictureSize(), DSize(220, 310));
  EXPECT_EQ(track->StoredSize(track->exportPictureSize()), DSize(310, 220));
  // The shown left edge is the stored bottom, the shown bottom the stored right.
  EXPECT_EQ(track->StoredInsets(track->crop()), DThickness(0, 0, 10, 20));
  track->cleanAperture = DThickness(4, 0, 0, 0);
  MoxPtr<CVideoProperties> output = track->OutputVideoProperties();
  ASSERT_TRUE(output);
  // The description keeps the stored size in full; the crop set above does not shrink it.
  EXPECT_EQ(output->GetWidth(), 320);
  EXPECT_EQ(output->GetHeight(), 240);
  // Rectangle32 lists top, bottom, left, right, unlike DThickness. The 4 on the shown left edge
  // therefore appears as the stored bottom inset.
  EXPECT_EQ(output->GetCleanAperture(), (Rectangle32{0, 4, 0, 0}));
  int32_t matrix[9];
  EXPECT_TRUE(output->GetDisplayMatrix(matrix));
}

TEST(MoxVideoTrackTest, LoadsWhatTheFileSaysAboutItsVideo) {
  auto loaded = LoadFixture("media-1080.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  EXPECT_EQ(static_cast<uint32_t>(track->format()), VideoFormat::H264);
  EXPECT_EQ(track->subsampling(), Subsampling::k420);
  // A frame rate is held as a DSize of numerator and denominator, here 25/1.
  EXPECT_EQ(track->framerate(), DSize(25, 1));
  EXPECT_EQ(track->fieldOrder(), MoxVideoTrack::FieldOrderModes::Progressive);
  EXPECT_GT(track->timeScale(), 0);
  EXPECT_GT(track->duration(), 0);
  // At 25 frames a second 0.4 seconds are ten frames; the tolerance is a little over one frame of
  // 0.04 seconds.
  EXPECT_NEAR(track->durationSeconds(), 0.4, 0.05);
  EXPECT_DOUBLE_EQ(track->durationSeconds(), double(track->duration()) / double(track->timeScale()));
  // Stored as the bibliographic "ger": the locale of "deu".
  EXPECT_EQ(track->language(), Zell::DLocaleXp::CreateFromIdentifier("deu")->Identifier());
  // Backs up the comparison before it, which would also hold if both identifiers were undefined.
  EXPECT_NE(track->language(), "und");
  // The track's metadata items, arranged by their controller.
  EXPECT_FALSE(track->metadata().empty());
  EXPECT_EQ(track->AsVectorForKeyPath("MetadataController.ArrangedObjects"), track->metadata());
  for (const auto& object : track->metadata()) EXPECT_FALSE(Zell::DCast<MoxMetadata>(object)->isForConsumer());
  // Tick conversions in the track's own units.
  EXPECT_EQ(track->FromTicks(10'000'000), track->timeScale());
  // The inverse of the conversion above: 10,000,000 ticks make one second, and so do timeScale()
  // units of the track.
  EXPECT_EQ(track->ToTicks(track->timeScale()), 10'000'000);
  EXPECT_DOUBLE_EQ(track->SecondsFromTicks(5'000'000), 0.5);
}

// A file that states no language yields "und" rather than an empty string, and the field order of
// an interlaced stream is taken from the file instead of staying at the progressive default.
TEST(MoxVideoTrackTest, UndefinedLanguageAndInterlacedFieldOrder) {
  auto quicktime = LoadFixture("quicktime.mov");
  ASSERT_TRUE(Loaded(quicktime));
  EXPECT_EQ(Loaded(quicktime)->language(), "und");
  auto interlaced = LoadFixture("mpeg2.ts");
  ASSERT_TRUE(Loaded(interlaced));
  EXPECT_EQ(Loaded(interlaced)->fieldOrder(), MoxVideoTrack::FieldOrderModes::UpperFieldFirst);
}

TEST(MoxVideoTrackTest, ATrackWithoutVideoPropertiesShowsThePlaceholderSize) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  tavrel::test::LogCapture log;
  // Setting a null asset still runs the loading step, which is what puts the 300 x 200 placeholder
  // in place. A track that was merely created leaves VideoSize unpopulated.
  track->SetAsset(nullptr, 0);
  EXPECT_EQ(track->videoSize(), DSize(300, 200));
  EXPECT_EQ(track->displaySize(), DSize(300, 200));
  EXPECT_EQ(track->exportPictureSize(), DSize(300, 200));
  EXPECT_EQ(track->encodedSize(), DSize(300, 200));
  EXPECT_EQ(track->duration(), 0);
  EXPECT_FALSE(track->VideoIndexer());
  EXPECT_FALSE(track->VideoProperties());
  EXPECT_FALSE(track->OutputVideoProperties());
  // Both calls must cope with the missing asset: they leave the duration at 0 and the metadata
  // empty, and log nothing.
  track->UpdateDuration();
  track->LoadMetadata();
  EXPECT_EQ(track->duration(), 0);
  EXPECT_TRUE(track->metadata().empty());
  EXPECT_TRUE(log.Lines().empty());
  // No time scale: every conversion gives 0.
  EXPECT_EQ(track->FromTicks(10'000'000), 0);
  EXPECT_EQ(track->ToTicks(25), 0);
  EXPECT_EQ(track->SecondsFromTicks(10'000'000), 0.0);
}

// Destroys the asset while the track is still held. Values already loaded, such as duration and
// format, survive a later update and reload, but the size is replaced by the placeholder.
TEST(MoxVideoTrackTest, AnOrphanedTrackKeepsItsValuesAndReloadsOnlyThePlaceholder) {
  auto loaded = LoadFixture("media-1080.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  const int64_t duration = track->duration();
  // Drops the asset while the test goes on holding the track. Asset() comes back empty afterwards,
  // so the track does not own the asset it came from.
  loaded.asset.reset();
  EXPECT_FALSE(track->Asset());
  EXPECT_FALSE(track->Reader());
  track->UpdateDuration();
  track->Reload();
  EXPECT_EQ(track->videoSize(), DSize(300, 200));
  EXPECT_EQ(track->duration(), duration);
  EXPECT_EQ(track->format(), static_cast<int>(VideoFormat::H264));
}

TEST(MoxVideoTrackTest, DurationSecondsIsReadOnlyAndFollowsTheTimeScale) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  // The seconds are duration divided by time scale, 50 / 25 = 2.0, and are recomputed when either
  // one changes.
  track->timeScale = 25;
  track->duration = 50;
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 2.0);
  {
    tavrel::test::LogCapture log;
    // Both ways in, the key path and the property's own Set, have to report the refusal through
    // their result.
    EXPECT_FALSE(track->SetDoubleForKeyPath("DurationSeconds", 7.0));
    EXPECT_FALSE(track->durationSeconds.Set(7.0));
    EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set DurationSeconds"));
  }
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 2.0);
  track->timeScale = 0;
  EXPECT_EQ(track->durationSeconds(), 0.0);
  // Plain division would give 50 / -25 = -2; a time scale that is not positive yields 0 instead.
  track->timeScale = -25;
  EXPECT_EQ(track->durationSeconds(), 0.0);
}

TEST(MoxVideoTrackTest, DerivedSizesRefuseOutsideWrites) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  // With no crop, target, aperture or ratio set, all five derived sizes equal the video size, so
  // one expected value serves the whole loop.
  track->videoSize = DSize(640, 480);
  tavrel::test::LogCapture log;
  for (const char* key : {"CroppedSize", "ResizedSize", "CleanApertureSize", "DisplaySize", "ExportPictureSize"}) {
    EXPECT_FALSE(track->SetSizeForKeyPath(key, DSize(1, 1))) << key;
    EXPECT_EQ(track->AsSizeForKeyPath(key), DSize(640, 480)) << key;
    // The message contains the key, so a line logged for an earlier key in the loop cannot satisfy
    // the check for a later one.
    EXPECT_TRUE(log.Contains(std::string("READ ONLY: Attempt to set ") + key)) << key;
  }
}

// Pins down the state of a new track. Four properties start populated with a value; the keys in
// the list below exist but count as unpopulated until something is loaded or assigned.
TEST(MoxVideoTrackTest, DeclaresEveryPropertyWithItsInitialValue) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  EXPECT_EQ(track->ModelTypeName(), "VideoTrack");
  EXPECT_EQ(track->AsInt32ForKeyPath("FieldOrder"), 1);
  EXPECT_TRUE(track->IsPopulatedForKeyPath("FieldOrder"));
  EXPECT_EQ(track->AsInt32ForKeyPath("DeinterlacingMode"), 0);
  EXPECT_TRUE(track->IsPopulatedForKeyPath("DeinterlacingMode"));
  EXPECT_EQ(track->AsInt32ForKeyPath("ResizeMode"), 1);
  EXPECT_TRUE(track->IsPopulatedForKeyPath("ResizeMode"));
  // Read as a string, the format is the decimal number of its four-character code, not its
  // letters.
  EXPECT_EQ(track->AsStringForKeyPath("TranscodeFormat"), std::to_string(int(FourCC("apch"))));
  EXPECT_TRUE(track->IsPopulatedForKeyPath("TranscodeFormat"));
  EXPECT_TRUE(track->metadataController());
  EXPECT_FALSE(track->compressor());
  for (const char* key : {"VideoSize",
                          "Duration",
                          "DurationSeconds",
                          "TimeScale",
                          "Format",
                          "BitRate",
                          "Subsampling",
                          "Colorspace",
                          "Language",
                          "Framerate",
                          "Crop",
                          "CroppedSize",
                          "ResizeTargetSize",
                          "ResizedSize",
                          "CleanAperture",
                          "CleanApertureSize",
                          "PixelAspectRatio",
                          "DisplaySize",
                          "ExportPictureSize",
                          "EncodedSize",
                          "Metadata",
                          "Compressor"}) {
    // An assertion rather than an expectation: a missing property ends the test here, before the
    // loops further down dereference what FindPropertyForKey returns.
    ASSERT_NE(track->FindPropertyForKey(key), nullptr) << key;
    EXPECT_FALSE(track->IsPopulatedForKeyPath(key)) << key;
  }
  for (const char* key : {"DurationSeconds", "CroppedSize", "ResizedSize", "CleanApertureSize", "DisplaySize",
                          "ExportPictureSize", "EncodedSize"})
    EXPECT_TRUE(track->FindPropertyForKey(key)->IsReadOnly()) << key;
  for (const char* key : {"VideoSize", "Crop", "PixelAspectRatio", "FieldOrder", "Language"})
    EXPECT_FALSE(track->FindPropertyForKey(key)->IsReadOnly()) << key;
}

// Deinterlacing at either rate makes the output progressive, which is 1, whatever the source
// order. An unknown mode is logged and leaves the source order, here 3, as it was.
TEST(MoxVideoTrackTest, EffectiveFieldOrderAfterDeinterlacing) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  track->fieldOrder = MoxVideoTrack::FieldOrderModes::LowerFieldFirst;
  EXPECT_EQ(track->EffectiveFieldOrder(), 3);
  track->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::SingleRate;
  EXPECT_EQ(track->EffectiveFieldOrder(), 1);
  track->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::DoubleRate;
  EXPECT_EQ(track->EffectiveFieldOrder(), 1);
  track->deinterlacingMode = static_cast<MoxVideoTrack::DeinterlacingModes>(7);
  tavrel::test::LogCapture log;
  EXPECT_EQ(track->EffectiveFieldOrder(), 3);
  EXPECT_TRUE(log.Contains("unsupported deinterlaing mode: 7"));
}

TEST(MoxVideoTrackTest, TheCompressorsFormatDecidesTheSubsampling) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  auto compressor = Zell::DCreate<TestCompressor>();
  compressor->format = FourCC("ap4x");
  track->compressor = compressor;
  EXPECT_EQ(track->subsampling(), Subsampling::k444);
  // The compressor is already attached, so this checks that the track follows later format changes
  // and does not only read the format on assignment.
  compressor->format = FourCC("apch");
  EXPECT_EQ(track->subsampling(), Subsampling::k422);
  compressor->format = FourCC("ap4h");
  EXPECT_EQ(track->subsampling(), Subsampling::k444);
  // Taking the compressor away leaves the subsampling at the last value it decided.
  track->compressor = std::shared_ptr<MoxCompressor>();
  EXPECT_EQ(track->subsampling(), Subsampling::k444);
}

TEST(MoxVideoTrackTest, OutputPropertiesCarryTheEditsInTheLibrarysIntegers) {
  auto loaded = LoadFixture("media-1080.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  // Fractions are cut off, not rounded: 10.9 becomes 10 and 11.2 becomes 11, and the insets 8.7,
  // 1.5, 8.2 and 2.9 become 8, 1, 8 and 2.
  track->pixelAspectRatio = DSize(10.9, 11.2);
  track->cleanAperture = DThickness(8.7, 1.5, 8.2, 2.9);
  track->colorspace = ColorSpace::kRec709;
  track->language = "fr";
  auto output = track->OutputVideoProperties();
  ASSERT_TRUE(output);
  EXPECT_EQ(output->GetPixelAspectRatio(), (Rational<long>(10, 11)));
  EXPECT_EQ(output->GetCleanAperture(), (Rectangle32{1, 2, 8, 8}));
  EXPECT_EQ(output->GetColorSpace(), ColorSpace::kRec709);
  char a = 0, b = 0, c = 0;
  // The three letters come back through reference arguments and a negative result means failure.
  // The two-letter "fr" has been expanded to the three-letter "fra".
  ASSERT_GE(output->GetLanguage(a, b, c), 0);
  EXPECT_EQ(std::string({a, b, c}), "fra");
  EXPECT_EQ(output->GetWidth(), 1920);
  // The description belongs to the caller alone; nothing else holds a reference to it.
  EXPECT_EQ(output->GetReferenceCount(), 1);

  // Values a plain cast would make undefined saturate instead.
  track->pixelAspectRatio = DSize(std::numeric_limits<double>::quiet_NaN(), 1e12);
  track->cleanAperture = DThickness(-1e12, std::numeric_limits<double>::infinity(), 0, 0);
  output = track->OutputVideoProperties();
  ASSERT_TRUE(output);
  // NaN becomes 0, and 1e12 stops at the largest 32-bit value although the Rational itself holds
  // longs.
  EXPECT_EQ(output->GetPixelAspectRatio(), (Rational<long>(0, std::numeric_limits<int32_t>::max())));
  EXPECT_EQ(output->GetCleanAperture().left, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(output->GetCleanAperture().top, std::numeric_limits<int32_t>::max());
}

TEST(MoxVideoTrackTest, ACopyTakesTheAssetAndIndexButNotTheTimeScale) {
  auto loaded = LoadFixture("media-1080.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  auto copy = Zell::DCreate<MoxVideoTrack>();
  copy->CopyFrom(track);
  EXPECT_EQ(copy->Asset(), loaded.asset);
  EXPECT_EQ(copy->TrackIndex(), 0);
  EXPECT_EQ(copy->videoSize(), DSize(1920, 1080));
  // The seconds agree even though the copy has no time scale to compute them from, so they are not
  // evidence that ticks can be converted: the conversion below gives 0.
  EXPECT_EQ(copy->durationSeconds(), track->durationSeconds());
  EXPECT_FALSE(copy->HasTimeScale());
  EXPECT_EQ(copy->FromTicks(10'000'000), 0);
  EXPECT_TRUE(copy->VideoIndexer());
}

TEST(MoxVideoTrackTest, CaptionsAreATrackOverTheSameVideoMedium) {
  auto loaded = LoadFixture("captions.mov");
  auto track = Loaded(loaded);
  ASSERT_TRUE(track);
  auto captions = track->CreateClosedCaptionTrack();
  ASSERT_TRUE(captions);
  EXPECT_EQ(captions->Asset(), loaded.asset);
  EXPECT_EQ(captions->TrackIndex(), track->TrackIndex());
  EXPECT_EQ(captions->ModelTypeName(), "SubtitleTrack");
  // Each call makes a new track. The first is still held by captions, so its address cannot be
  // reused for the second.
  EXPECT_NE(captions, track->CreateClosedCaptionTrack());
}

TEST(MoxVideoTrackTest, NewMetadataGetsANewController) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  // Holding on to the first controller keeps its address taken, which makes the inequality below
  // meaningful.
  auto first = track->metadataController();
  auto item = Zell::DCreate<MoxMetadata>();
  track->metadata = Zell::DObjectVector{item};
  ASSERT_TRUE(track->metadataController());
  EXPECT_NE(track->metadataController(), first);
  EXPECT_EQ(track->metadataController()->arrangedObjects(), (Zell::DObjectVector{item}));
}

TEST(MoxVideoTrackTest, ResizeTargetNeedsBothComponents) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  EXPECT_FALSE(track->HasResizeTarget());
  track->resizeTargetSize = DSize(640, 0);
  EXPECT_FALSE(track->HasResizeTarget());
  track->resizeTargetSize = DSize(640, 360);
  EXPECT_TRUE(track->HasResizeTarget());
  // The static helper follows the same rule as the display size: a ratio of 0:0 returns the size
  // unchanged.
  EXPECT_EQ(MoxVideoTrack::ApplyPixelAspectRatio(DSize(720, 480), DSize(0, 0)), DSize(720, 480));
}

}  // namespace

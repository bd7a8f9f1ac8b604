/*
 * Exercises the ProRes export settings from the chosen format code to the finished output
 * description. The plain tests build a compressor and track by hand and look at texts, subsampling
 * and refusals. The export tests load a real file, edit its track, build the media-layer
 * compressor and read back the properties it was given. The parameterised suites at the end feed
 * the rate doubling and the ratio-to-fraction conversion with limit values. Track and compressor
 * refer to each other, and an output is built only while the compressor can still reach a video
 * track with source properties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "GermanNumbers.h"
#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/RObject.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;
using Zell::DSize;
using Zell::DThickness;

namespace {

// A loaded file's video track with a ProRes compressor attached both ways, as the inspector does.
struct Export {
  tavrel::test::LoadedAsset loaded;
  // Keeps the track alive for the whole test. The compressor's own link to it is weak, so without
  // an owner here a build could find no track and give null.
  std::shared_ptr<MoxVideoTrack> track;
  std::shared_ptr<MoxProResCompressor> compressor = Zell::DCreate<MoxProResCompressor>();

  // Leaves track null when the file did not load or has no video track, so a test must assert
  // e.track before it edits the track or asks for an output.
  explicit Export(const std::string& fixture) : loaded(LoadFixture(fixture)) {
    if (loaded.asset) track = loaded.asset->videoTrack();
    if (!track) return;
    compressor->track = track;
    track->compressor = compressor;
  }

  // The output description of a newly built media-layer compressor; empty when none was built.
  RObject<CVideoProperties> Output() {
    // The wrapper takes over the reference that the create call returns. A count of exactly 1
    // afterwards shows that nothing else still holds the new object.
    RObject<CAssetVideoCompressor> built(compressor->CreateVideoCompressor());
    if (!built) return {};
    EXPECT_EQ(built->GetReferenceCount(), 1);
    EXPECT_EQ(built->GetEncoder(), FourCC("appr"));
    // The description gets a wrapper of its own because built releases the compressor when this
    // function returns.
    return RObject<CVideoProperties>(built->GetProperties());
  }
};

TEST(MoxProResCompressorTest, StartsAsProRes422HqWithItsFormatText) {
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  EXPECT_EQ(compressor->ModelTypeName(), "MoxProResCompressor");
  EXPECT_EQ(compressor->format(), FourCC("apch"));
  // The text is the format's name, then " - ", then the four characters of the code in quotes.
  // FormatDescription() uses the name without the code.
  EXPECT_EQ(compressor->formatString(), "Apple ProRes 422 HQ - 'apch'");
  EXPECT_EQ(compressor->AsStringForKeyPath("FormatString"), "Apple ProRes 422 HQ - 'apch'");
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ");
}

struct ProResFormatCase {
  const char* name;
  uint32_t code;
  const char* formatString;
  const char* description;
};

class MoxProResCompressorFormat : public testing::TestWithParam<ProResFormatCase> {};

TEST_P(MoxProResCompressorFormat, FormatTextFollowsTheCode) {
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  // Setting the format through its key path must refresh the text just as assigning the property
  // does.
  ASSERT_TRUE(compressor->SetFourForKeyPath("Format", GetParam().code));
  EXPECT_EQ(compressor->formatString(), GetParam().formatString);
  EXPECT_EQ(compressor->FormatDescription(), GetParam().description);
}

// Any code is taken; one the media layer cannot name keeps an empty name before its characters.
INSTANTIATE_TEST_SUITE_P(Codes, MoxProResCompressorFormat,
                         testing::Values(ProResFormatCase{"ProRes4444", FourCC("ap4h"), "Apple ProRes 4444 - 'ap4h'",
                                                          "Apple ProRes 4444"},
                                         ProResFormatCase{"ProRes4444XQ", FourCC("ap4x"),
                                                          "Apple ProRes 4444 XQ - 'ap4x'", "Apple ProRes 4444 XQ"},
                                         ProResFormatCase{"ProRes422Proxy", FourCC("apco"),
                                                          "Apple ProRes 422 Proxy - 'apco'", "Apple ProRes 422 Proxy"},
                                         ProResFormatCase{"UnknownCode", FourCC("zzzz"), " - 'zzzz'", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoxProResCompressorTest, SettingTheSameFormatAgainChangesNothing) {
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  int notifications = 0;
  compressor->formatString.AddObserver(compressor->Sharable(), [&] { ++notifications; });
  // Puts a marker in place of the derived text. If assigning the same code rebuilt the text, the
  // marker would be lost and the observer would be called a second time.
  compressor->formatString = "shown";
  ASSERT_EQ(notifications, 1);
  compressor->format = FourCC("apch");
  EXPECT_EQ(compressor->formatString(), "shown");
  EXPECT_EQ(notifications, 1);
}

TEST(MoxProResCompressorTest, TheVideoTracksSubsamplingFollowsTheChosenFormat) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  // Only the track's link to the compressor is needed here, since the track asks the compressor's
  // format for its subsampling. The 4444 code gives 4:4:4 and the 422 codes give 4:2:2, in both
  // directions of change.
  track->compressor = compressor;
  EXPECT_EQ(track->subsampling(), Subsampling::k422);
  compressor->format = FourCC("ap4x");
  EXPECT_EQ(track->subsampling(), Subsampling::k444);
  compressor->format = FourCC("apcn");
  EXPECT_EQ(track->subsampling(), Subsampling::k422);
}

TEST(MoxProResCompressorTest, DescriptionAddsTheVideoTracksDisplaySize) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  compressor->track = track;
  track->videoSize = DSize(1920, 1080);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ, 1920 x 1080");
  track->videoSize = DSize(720, 480);
  // The shown width is 720 * 10 / 11 = 654.54..., given as the whole number 655. The height is not
  // scaled.
  track->pixelAspectRatio = DSize(10, 11);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ, 655 x 480");
  // The stream's default: six significant digits.
  track->pixelAspectRatio = DSize();
  // With an empty ratio the size is shown as it is. The seven digits of 1234567 do not fit into
  // six, so the exponent form appears, while 1080.25 has exactly six and stays complete.
  track->videoSize = DSize(1234567, 1080.25);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ, 1.23457e+06 x 1080.25");
  // The texts must not change while this object is alive: a decimal comma in 1080.25 or a grouping
  // mark in 1920 would fail the comparisons.
  tavrel::test::ScopedGermanNumbers german;
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ, 1.23457e+06 x 1080.25");
  track->videoSize = DSize(1920, 1080);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ, 1920 x 1080");
}

TEST(MoxProResCompressorTest, WithoutAVideoTrackNothingIsBuiltAndTheNameStandsAlone) {
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  EXPECT_EQ(compressor->CreateVideoCompressor(), nullptr);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ");

  auto audio = Zell::DCreate<MoxAudioTrack>();
  // A track of another kind can be assigned, but it counts as no video track: nothing is built and
  // no size is added.
  compressor->track = audio;
  EXPECT_EQ(compressor->CreateVideoCompressor(), nullptr);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ");

  auto video = Zell::DCreate<MoxVideoTrack>();
  video->videoSize = DSize(640, 360);
  compressor->track = video;
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ, 640 x 360");
  video.reset();  // the track is held weakly
  EXPECT_EQ(compressor->CreateVideoCompressor(), nullptr);
  EXPECT_EQ(compressor->FormatDescription(), "Apple ProRes 422 HQ");
}

TEST(MoxProResCompressorTest, AVideoTrackWithoutSourcePropertiesBuildsNothing) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  compressor->track = track;
  // The size rules out an empty picture as the cause, so the missing source properties alone must
  // stop the build.
  track->videoSize = DSize(1920, 1080);
  EXPECT_EQ(compressor->CreateVideoCompressor(), nullptr);
}

TEST(MoxProResCompressorTest, BuildsFromTheEditedTrackWithoutDeinterlacing) {
  Export e("media-ntsc.mov");
  ASSERT_TRUE(e.track);
  // The chosen code has to reach the output, while size, time scale and rate come from the track
  // and its source. The rate stays the exact fraction 30000/1001 and is not turned into a decimal.
  e.compressor->format = FourCC("ap4h");
  RObject<CVideoProperties> out = e.Output();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetFormat(), FourCC("ap4h"));
  EXPECT_EQ(out->GetWidth(), 720);
  EXPECT_EQ(out->GetHeight(), 480);
  EXPECT_EQ(out->GetTimeScale(), 30000);
  EXPECT_EQ(out->GetFrameRate(), (Rational<long long>(30000, 1001)));
  // The source's own field order, even where it is unknown (0) and the track shows progressive.
  MoxPtr<CVideoProperties> source = e.track->VideoProperties();
  ASSERT_TRUE(source);
  EXPECT_EQ(out->GetFieldOrder(), source->GetFieldOrder());
  EXPECT_EQ(out->GetCleanAperture(), Rectangle32());
}

TEST(MoxProResCompressorTest, DoubleRateDeinterlacingDoublesTheRateAndTheTimeScale) {
  Export e("media-ntsc.mov");
  ASSERT_TRUE(e.track);
  ASSERT_EQ(e.track->timeScale(), 30000);
  // Each source frame gives two output frames, so 30000/1001 becomes 60000/1001. The time scale
  // doubles as well, which keeps one output frame at 1001 ticks.
  e.track->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::DoubleRate;
  RObject<CVideoProperties> out = e.Output();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetTimeScale(), 60000);
  EXPECT_EQ(out->GetFrameRate(), (Rational<long long>(60000, 1001)));
  EXPECT_EQ(out->GetFieldOrder(), FieldOrder::kProgressive);
}

TEST(MoxProResCompressorTest, DeinterlacingModesSetTheFieldOrderAndAnUnknownOneIsLogged) {
  Export e("decode-mpeg2i.ts");
  ASSERT_TRUE(e.track);
  // The source has to be interlaced here. Otherwise the progressive result of the single-rate mode
  // could not be told apart from a field order that was merely copied.
  ASSERT_EQ(e.track->fieldOrder(), MoxVideoTrack::FieldOrderModes::UpperFieldFirst);
  const long long sourceScale = e.track->timeScale();
  {
    RObject<CVideoProperties> out = e.Output();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetFieldOrder(), FieldOrder::kUpperFirst);
  }
  // One output frame per source frame: the picture becomes progressive but the time scale stays
  // that of the source.
  e.track->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::SingleRate;
  {
    RObject<CVideoProperties> out = e.Output();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetFieldOrder(), FieldOrder::kProgressive);
    EXPECT_EQ(out->GetTimeScale(), sourceScale);
  }
  // The value 7 stands for a mode the export does not handle. The build still succeeds and behaves
  // as without deinterlacing, keeping field order and time scale, and only the log tells of it.
  e.track->deinterlacingMode = static_cast<MoxVideoTrack::DeinterlacingModes>(7);
  tavrel::test::LogCapture log;
  RObject<CVideoProperties> out = e.Output();
  ASSERT_TRUE(out);
  EXPECT_TRUE(log.Contains("attmpt to export using an unsupported deinterlace mode\n"));
  EXPECT_EQ(out->GetFieldOrder(), FieldOrder::kUpperFirst);
  EXPECT_EQ(out->GetTimeScale(), sourceScale);
}

TEST(MoxProResCompressorTest, ExportSizeAndCleanApertureAreTruncated) {
  Export e("media-1080.mov");
  ASSERT_TRUE(e.track);
  // Rounding would give 1920 here and 9 for the aperture edges below. The expected 1919 and 8 show
  // that the fractions are cut off.
  e.track->resizeTargetSize = DSize(1919.6, 1080);
  e.track->cleanAperture = DThickness(8.7, 0, 8.7, 0);
  RObject<CVideoProperties> out = e.Output();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetWidth(), 1919);
  EXPECT_EQ(out->GetHeight(), 1080);
  // Only left and right are set. The other two edges keep their initial values, matching the zeros
  // in the track's aperture.
  Rectangle32 expected;
  expected.left = 8;
  expected.right = 8;
  EXPECT_EQ(out->GetCleanAperture(), expected);
}

TEST(MoxProResCompressorTest, AnEmptyExportPictureBuildsNothing) {
  Export e("media-1080.mov");
  ASSERT_TRUE(e.track);
  // The first crop takes 1920 from the left, the second 600 + 600 = 1200 from top and bottom.
  // Either leaves nothing of this picture, once in width and once in height.
  for (const DThickness crop : {DThickness(1920, 0, 0, 0), DThickness(0, 600, 0, 600)}) {
    e.track->crop = crop;
    EXPECT_FALSE(e.Output());
  }
  // The crop is cleared first so that the next refusal can come only from the target size.
  e.track->crop = DThickness();
  e.track->resizeTargetSize = DSize(0.5, 1080);  // truncates to no width
  EXPECT_FALSE(e.Output());
  e.track->resizeTargetSize = DSize(std::nan(""), 1080);  // no target: the cropped picture
  EXPECT_TRUE(e.Output());
}

struct FieldRateCase {
  const char* name;
  long long timeScale;
  Rational<long long> rate;
  // True when the doubled values can still be stored, which is also the result expected from
  // SetFieldRate().
  bool fits;
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const FieldRateCase& c, std::ostream* os) { *os << c.name; }

class MoxProResCompressorFieldRate : public testing::TestWithParam<FieldRateCase> {};

TEST_P(MoxProResCompressorFieldRate, DoublesOnlyWhatStillFits) {
  const FieldRateCase& c = GetParam();
  RObject<CVideoProperties> source(new CVideoProperties());
  source->SetTimeScale(c.timeScale);
  source->SetFrameRate(c.rate);
  RObject<CVideoProperties> output(new CVideoProperties());
  // The 7s are markers. A refused doubling must leave both in place, so the function may not write
  // the time scale and only then find that the rate does not fit.
  output->SetTimeScale(7);
  output->SetFrameRate(Rational<long long>(7, 1));
  EXPECT_EQ(MoxProResCompressor::SetFieldRate(*source, *output), c.fits);
  if (c.fits) {
    EXPECT_EQ(output->GetTimeScale(), c.timeScale * 2);
    EXPECT_EQ(output->GetFrameRate(), (Rational<long long>(c.rate.numerator * 2, c.rate.denominator)));
  } else {
    EXPECT_EQ(output->GetTimeScale(), 7);
    EXPECT_EQ(output->GetFrameRate(), (Rational<long long>(7, 1)));
  }
}

// The limit for the rate is 32 bits signed after doubling: 1073741823 * 2 = 2147483646 still fits,
// 1073741824 * 2 = 2147483648 does not, and neither does -1073741825 * 2 = -2147483650. The
// denominator is not doubled but must fit too. The time scale may use 64 bits, and
// 4611686018427387904 is 2^62, whose double is one more than the largest value.
INSTANTIATE_TEST_SUITE_P(Rates, MoxProResCompressorFieldRate,
                         testing::Values(FieldRateCase{"Ntsc", 30000, {30000, 1001}, true},
                                         FieldRateCase{"LargestNumerator", 30000, {1073741823, 1}, true},
                                         FieldRateCase{"NumeratorBeyond32Bits", 30000, {1073741824, 1}, false},
                                         FieldRateCase{"NegativeBeyond32Bits", 30000, {-1073741825, 1}, false},
                                         FieldRateCase{"DenominatorBeyond32Bits", 30000, {25, 4294967296LL}, false},
                                         FieldRateCase{"TimeScaleBeyond64Bits", 4611686018427387904LL, {25, 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RatioCase {
  const char* name;
  DSize ratio;
  Rational<long> expected;
};

class MoxProResCompressorRatio : public testing::TestWithParam<RatioCase> {};

TEST_P(MoxProResCompressorRatio, PixelAspectRatioIsWrittenAsAFraction) {
  Export e("media-ntsc.mov");
  ASSERT_TRUE(e.track);
  // The two terms are divided first and the quotient is turned back into a fraction: 20 / 22 gives
  // 10/11, and 1.5 / 1.25 = 1.2 gives 6/5. Where that is impossible, each term is cut to a whole
  // number by itself, so {4, 0} stays {4, 0} and a term that is not a number becomes 0.
  e.track->pixelAspectRatio = GetParam().ratio;
  RObject<CVideoProperties> out = e.Output();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetPixelAspectRatio(), GetParam().expected);
}

// Without a positive vertical term or a positive fraction the output keeps the truncated ratio.
INSTANTIATE_TEST_SUITE_P(Ratios, MoxProResCompressorRatio,
                         testing::Values(RatioCase{"TenToEleven", {10, 11}, {10, 11}},
                                         RatioCase{"ReducedFromTwentyToTwentyTwo", {20, 22}, {10, 11}},
                                         RatioCase{"Pi", {3.14159265358979, 1}, {104348, 33215}},
                                         RatioCase{"FractionalTerms", {1.5, 1.25}, {6, 5}},
                                         RatioCase{"NoVerticalTerm", {4, 0}, {4, 0}},
                                         RatioCase{"Negative", {-4, 3}, {-4, 3}},
                                         RatioCase{"ZeroWidth", {0, 3}, {0, 3}},
                                         RatioCase{"NotANumber", {std::nan(""), 1}, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FractionCase {
  const char* name;
  double x;
  // Both terms are whole numbers held as doubles, small enough here to be exact, so the test
  // compares them without a tolerance.
  double numerator;
  double denominator;
};

class MoxProResCompressorFraction : public testing::TestWithParam<FractionCase> {};

TEST_P(MoxProResCompressorFraction, ContinuedFractionStopsAfterSixTerms) {
  // For pi the six terms are 3, 7, 15, 1, 292, 1, with the steps 3/1, 22/7, 333/106, 355/113,
  // 103993/33102 and 104348/33215. The last one is the expected result.
  const MoxProResCompressor::Fraction f = MoxProResCompressor::RatioFraction(GetParam().x);
  EXPECT_EQ(f.numerator, GetParam().numerator);
  EXPECT_EQ(f.denominator, GetParam().denominator);
}

// The expansion also ends early when the remainder is close to zero: 2.00005 gives 2/1, not a
// fraction with a huge denominator. The same stop keeps rounding noise out of simple ratios such
// as 10/11 = [0; 1, 10].
INSTANTIATE_TEST_SUITE_P(Values, MoxProResCompressorFraction,
                         testing::Values(FractionCase{"TenElevenths", 10.0 / 11.0, 10, 11},
                                         FractionCase{"NineTenths", 0.9, 9, 10},
                                         FractionCase{"FourThirds", 4.0 / 3.0, 4, 3},
                                         FractionCase{"ThreeHalves", 1.5, 3, 2}, FractionCase{"One", 1, 1, 1},
                                         FractionCase{"NearlyWhole", 2.00005, 2, 1},
                                         FractionCase{"Pi", 3.14159265358979, 104348, 33215},
                                         // sqrt(2) = [1; 2, 2, 2, ...]: six terms give 99/70.
                                         FractionCase{"SquareRootOfTwo", 1.4142135623730951, 99, 70}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

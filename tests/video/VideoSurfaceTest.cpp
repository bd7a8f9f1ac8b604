/*
 * Follows a video frame from the format its reader offers to the picture on the surface. SetFormat
 * maps the reader's format to a surface format and picks a renderer; DrawSampleSet then has that
 * renderer copy or convert the sample, and Backing gives the picture whose pixels are compared. A
 * format must be set before a set is drawn, and a renderer once picked stays until the format is
 * reset. The samples are built in memory by the fixture, with flat or stepped values so that the
 * expected colours can be worked out by hand.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/object/DCreate.h"
#include "VideoFixture.h"
#include "video/drawing/VideoFormatHooks.h"
#include "video/drawing/VideoSurface.h"
#include "mox/base/CValueList.h"
#include "video/renda/DXVARenda.h"
#include "video/surface/CommonGraphicsContext.h"
#include "video/surface/CommonGraphicsSurface.h"
#include "support/LogCapture.h"
#include "video/renda/RGBRenda.h"
#include "video/renda/StretchRectRenda.h"

using namespace Quillmarsh::Mox;
using namespace videotest;
using Tavrel::VideoSurface;
using Tavrel::VideoSurfaceXp;
using tavrel::test::LogCapture;

namespace {

// Several reader formats share one surface format: I420 and YV12 both become NV12, 24BG becomes
// BGRA and YV16 becomes YUYV. CanSetFormat must agree with the table, and a format outside it is
// refused with a log line.
TEST(VideoSurfaceFormats, ReaderFormatsMapToTheirSurfaceFormats) {
  const std::pair<const char*, const char*> table[] = {{"UYVY", "UYVY"}, {"24BG", "BGRA"}, {"BGRA", "BGRA"},
                                                       {"I420", "NV12"}, {"NV12", "NV12"}, {"YUYV", "YUYV"},
                                                       {"YV12", "NV12"}, {"YV16", "YUYV"}};
  auto surface = Zell::DCreate<VideoSurface>();
  for (auto [reader, drawn] : table) {
    EXPECT_EQ(VideoSurfaceXp::SurfaceFormat(Code(reader)), Code(drawn)) << reader;
    EXPECT_TRUE(surface->CanSetFormat(Code(reader))) << reader;
  }
  EXPECT_FALSE(surface->CanSetFormat(FourCC("RGBA")));
  LogCapture log;
  EXPECT_FALSE(surface->SetFormat(Properties(FourCC("RGBA"), 16, 16).get(), nullptr));
  EXPECT_TRUE(log.Contains("unable to map video reader format to surface format"));
}

// An odd height rounds the chroma rows down: 5 luma rows and 5 / 2 = 2 chroma rows make 7.
TEST(VideoSurfaceFormats, Nv12OfHeightFiveCopiesSevenRows) {
  auto props = Properties(FourCC("NV12"), 8, 5);
  auto sample = Sample(FourCC("NV12"), 8, 5, 8, 8);
  auto ref = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  // All 8 source rows are filled, 8 * 8 = 64 bytes, so that copying one row too many would show as
  // a 7 in the last destination row.
  std::memset(static_cast<CPixelDataReference*>(ref.get())->Plane(0), 7, 64);
  // The destination stride of 16 is twice the picture's width, which leaves 8 bytes after each row
  // that the copy must not touch.
  std::vector<uint8_t> dst(16 * 8, 0);
  ASSERT_TRUE(VideoSurfaceXp::CopySampleData(sample.get(), props.get(), dst.data(), dst.size(), 16, FourCC("NV12")));
  for (int row = 0; row < 8; ++row) EXPECT_EQ(dst[size_t(row) * 16], row < 7 ? 7 : 0) << row;
  EXPECT_EQ(dst[8], 0);  // only width bytes a row
}

// Four rows at stride 16 need 64 bytes on both sides. The source of 3 rows has 48 and the
// shortened destination 63, and each alone is enough to refuse the copy.
TEST(VideoSurfaceFormats, CopyRefusesBuffersShorterThanTheirRows) {
  auto props = Properties(FourCC("BGRA"), 4, 4);
  std::vector<uint8_t> dst(16 * 4);
  auto shortSource = Sample(FourCC("BGRA"), 4, 4, 16, 3);
  EXPECT_FALSE(
      VideoSurfaceXp::CopySampleData(shortSource.get(), props.get(), dst.data(), dst.size(), 16, FourCC("BGRA")));
  auto whole = Sample(FourCC("BGRA"), 4, 4, 16, 4);
  EXPECT_FALSE(
      VideoSurfaceXp::CopySampleData(whole.get(), props.get(), dst.data(), dst.size() - 1, 16, FourCC("BGRA")));
  EXPECT_TRUE(VideoSurfaceXp::CopySampleData(whole.get(), props.get(), dst.data(), dst.size(), 16, FourCC("BGRA")));
  // The same buffers that just passed are refused when BGRA properties meet an NV12 target.
  EXPECT_FALSE(VideoSurfaceXp::CopySampleData(whole.get(), props.get(), dst.data(), dst.size(), 16, FourCC("NV12")));
}

// A result of 0 means that no particular format is asked for, which is also the answer when there
// are no properties.
TEST(VideoFormatHooks, NativeFullChromaAsksForBgra) {
  const std::tuple<int32_t, const char*, uint32_t> table[] = {
      {Subsampling::k444, "Native 4:4:4 subsampling. Requesting BGRA", FourCC("BGRA")},
      {Subsampling::k440, "Native 4:4:0 subsampling. Requesting BGRA", FourCC("BGRA")},
      {Subsampling::k420, nullptr, 0},
      {Subsampling::k422, nullptr, 0},
  };
  for (auto [code, line, format] : table) {
    // A new capture for each row, so that a line logged for an earlier row cannot satisfy or spoil
    // this one.
    LogCapture log;
    auto props = Properties(FourCC("I420"), 16, 16);
    props->SetSubsampling(code);
    EXPECT_EQ(Tavrel::VideoFormatHooks::ChooseVideoFormat(props.get()), format) << code;
    // Rows without an expected line must log nothing at all.
    EXPECT_TRUE(line ? log.Contains(line) : log.Lines().empty()) << code;
  }
  EXPECT_EQ(Tavrel::VideoFormatHooks::ChooseVideoFormat(nullptr), 0u);
}

// The reader's order decides: RGBA and v210 are passed over because the surface cannot show them,
// and NV12 wins over BGRA because it comes first. An empty list or a null surface gives 0.
TEST(VideoFormatHooks, PicksTheReadersFirstFormatTheSurfaceShows) {
  auto surface = Zell::DCreate<VideoSurface>();
  auto formats = MoxPtr<CValueList<unsigned int>>::Create();
  EXPECT_EQ(Tavrel::VideoFormatHooks::PickVideoFormat(surface.get(), formats.get()), 0u);
  for (const char* code : {"RGBA", "v210", "NV12", "BGRA"}) formats->Add(Code(code));
  EXPECT_EQ(Tavrel::VideoFormatHooks::PickVideoFormat(surface.get(), formats.get()), FourCC("NV12"));
  EXPECT_EQ(Tavrel::VideoFormatHooks::PickVideoFormat(nullptr, formats.get()), 0u);
}

// Asking for the reader's context succeeds but yields null, while creating one without a surface
// fails. With a surface, the context that comes back must be able to make surfaces that carry a
// texture.
TEST(VideoFormatHooks, ContextsForTheReaderAndTheSubtitles) {
  CGraphicsContext* context = reinterpret_cast<CGraphicsContext*>(1);
  EXPECT_TRUE(Tavrel::VideoFormatHooks::GetVideoGraphicsContext(context));
  EXPECT_EQ(context, nullptr);
  EXPECT_FALSE(Tavrel::VideoFormatHooks::CreateGraphicsContext(nullptr, context));
  EXPECT_EQ(context, nullptr);
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(Tavrel::VideoFormatHooks::CreateGraphicsContext(surface.get(), context));
  auto owned = MoxPtr<CGraphicsContext>::FromReturned(context);
  ASSERT_NE(owned.get(), nullptr);
  EXPECT_TRUE(owned->IsType(Tavrel::CommonGraphicsContext::kType));
  // The context holds the only reference to its pool, and its surfaces are shareable textures.
  auto pool = MoxPtr<CGraphicsSurfacePool>::FromReturned(owned->GetSurfacePool());
  EXPECT_NE(pool.get(), nullptr);
  auto props = Properties(FourCC("BGRA"), 32, 16);
  CGraphicsSurface* made = nullptr;
  ASSERT_EQ(owned->CreateSurface(props.get(), made), kOK);
  auto surfaceMade = MoxPtr<CGraphicsSurface>::FromReturned(made);
  auto common = surfaceMade.TypeCast<Tavrel::CommonGraphicsSurface>();
  ASSERT_TRUE(common);
  EXPECT_TRUE(common->GetTexture());
  EXPECT_TRUE(common->GetCommonSurface());
}

TEST(VideoSurfaceRenderers, BgraPicksTheCopyingRendererWithoutConverter) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("BGRA"), 32, 16).get(), nullptr));
  auto* renda = dynamic_cast<Tavrel::RGBRenda*>(surface->Renderer());
  ASSERT_NE(renda, nullptr);
  EXPECT_FALSE(renda->HasConverter());
  // A second format keeps the first renderer.
  EXPECT_TRUE(surface->SetFormat(Properties(FourCC("NV12"), 32, 16).get(), nullptr));
  // Compared by address, so a new renderer of the same type would fail too.
  EXPECT_EQ(surface->Renderer(), renda);
}

TEST(VideoSurfaceRenderers, Nv12PicksTheColourRendererThenThePlainOne) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("NV12"), 32, 16).get(), nullptr));
  EXPECT_NE(dynamic_cast<Tavrel::DXVARenda*>(surface->Renderer()), nullptr);
  // Without this reset the surface would keep its first renderer, and the forced failure below
  // would never be met.
  surface->ResetFormat();
  // The switch is static and applies beyond this surface, so it is turned off again right after
  // the one call that needs it. The call between is checked with EXPECT rather than ASSERT, which
  // would leave the test early with the switch still on.
  Tavrel::DXVARenda::SetInitFailsForTesting(true);
  EXPECT_TRUE(surface->SetFormat(Properties(FourCC("NV12"), 32, 16).get(), nullptr));
  Tavrel::DXVARenda::SetInitFailsForTesting(false);
  EXPECT_NE(dynamic_cast<Tavrel::StretchRectRenda*>(surface->Renderer()), nullptr);
}

TEST(VideoSurfaceRenderers, ZeroWidthResetsAndFails) {
  auto surface = Zell::DCreate<VideoSurface>();
  int resets = 0;
  // Observed before the first SetFormat, so the single reset expected at the end spans both calls.
  surface->formatReset.AddObserver(surface, [&] { ++resets; });
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("BGRA"), 32, 16).get(), nullptr));
  auto zero = Properties(FourCC("BGRA"), 0, 16);
  // A zero width does not just leave the old format in place: the surface is reset and ends with
  // no properties.
  EXPECT_FALSE(surface->SetFormat(zero.get(), nullptr));
  EXPECT_EQ(surface->Properties(), nullptr);
  EXPECT_EQ(resets, 1);
}

TEST(VideoSurfaceRenderers, ProcessingValuesFromTheProperties) {
  // 1001 / 30000 of a second is 333666.67 units of 100 ns, and the fraction is dropped.
  EXPECT_EQ(Tavrel::DXVARenda::FrameDuration100ns(1001, 30000), 333666);
  for (int32_t code : {0x11, 0x21, 0x41}) EXPECT_EQ(Tavrel::DXVARenda::DxSubsampling(code, 0), 7u) << code;
  // For this code the field order decides: progressive gives 4, upper field first gives 0.
  EXPECT_EQ(Tavrel::DXVARenda::DxSubsampling(0x22, FieldOrder::kProgressive), 4u);
  EXPECT_EQ(Tavrel::DXVARenda::DxSubsampling(0x22, FieldOrder::kUpperFirst), 0u);
  // These spaces default to the 16 to 235 range, and the full-range flag overrides that.
  for (const char* space : {"r202", "n601", "p601", "r601", "r709"}) {
    EXPECT_EQ(Tavrel::DXVARenda::DxNominalRange(Code(space), false), Tavrel::DXVARenda::kNominalRange16_235) << space;
    EXPECT_EQ(Tavrel::DXVARenda::DxNominalRange(Code(space), true), Tavrel::DXVARenda::kNominalRange0_255) << space;
  }
  // sRGB is full range even without the flag, while a colour space of 0 leaves the range unknown.
  EXPECT_EQ(Tavrel::DXVARenda::DxNominalRange(FourCC("sRGB"), false), Tavrel::DXVARenda::kNominalRange0_255);
  EXPECT_EQ(Tavrel::DXVARenda::DxNominalRange(0, false), Tavrel::DXVARenda::kNominalRangeUnknown);
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("NV12"), 32, 16).get(), nullptr));
  auto* renda = dynamic_cast<Tavrel::DXVARenda*>(surface->Renderer());
  ASSERT_NE(renda, nullptr);
  // The fixture sets a time scale of 30000 and a frame duration of 1001, so the renderer's rate is
  // 30000 / 1001 and its duration matches the value worked out above.
  EXPECT_EQ(renda->FrameDuration(), 333666);
  EXPECT_EQ(renda->RateNumerator(), 30000u);
  EXPECT_EQ(renda->RateDenominator(), 1001u);
}

// Draws a flat frame and gives the blue byte of its middle pixel.
int DrawnValue(const char* format, uint8_t y, bool fullRange) {
  auto surface = Zell::DCreate<VideoSurface>();
  auto props = Properties(Code(format), 16, 16, FourCC("r709"));
  props->SetSubsampling(Subsampling::k420);  // progressive: sited on the left
  props->SetFullRange(fullRange);
  if (!surface->SetFormat(props.get(), nullptr)) return -1;
  Tavrel::VideoSampleSet set;
  set.videoSample = Flat(Code(format), 16, 16, y);
  surface->DrawSampleSet(set);
  const QImage* image = surface->Backing();
  if (!image) return -1;
  // Neutral chroma makes red, green and blue equal, so one of them is enough to tell the grey
  // level.
  return qBlue(image->pixel(8, 8));
}

TEST(VideoSurfaceColour, TaggedLimitedRangeSpansBlackToWhite) {
  for (const char* format : {"I420", "NV12"}) {
    // Limited range maps 16 to 0 and 235 to (235 - 16) * 255 / 219 = 255.
    EXPECT_NEAR(DrawnValue(format, 16, false), 0, 2) << format;
    EXPECT_NEAR(DrawnValue(format, 235, false), 255, 2) << format;
    // BT.709 limited: (126 - 16) * 255 / 219
    EXPECT_NEAR(DrawnValue(format, 126, false), 128, 2) << format;
    EXPECT_NEAR(DrawnValue(format, 0, true), 0, 2) << format;
    EXPECT_NEAR(DrawnValue(format, 255, true), 255, 2) << format;
    // Full range passes luma through unchanged, so 16 stays 16 here, where limited range turned it
    // into 0.
    EXPECT_NEAR(DrawnValue(format, 16, true), 16, 2) << format;
  }
}

// The red of a row of grey whose Cr steps from neutral to 170 at chroma column 4, drawn at the given
// field order (progressive 4:2:0 sites its chroma on the left luma column).
std::vector<int> RedAcrossAChromaStep(const char* format, long fieldOrder) {
  // Half size in both directions gives 8 by 2 chroma samples, and the step at chroma column 4
  // falls between luma columns 7 and 8.
  const int width = 16, height = 4;
  auto surface = Zell::DCreate<VideoSurface>();
  auto props = Properties(Code(format), width, height, FourCC("r709"));
  props->SetSubsampling(Subsampling::k420);
  props->SetFieldOrder(fieldOrder);
  if (!surface->SetFormat(props.get(), nullptr)) return {};
  Tavrel::VideoSampleSet set;
  // Twice the height in rows is more than the 6 rows of luma and chroma that a 4:2:0 picture of
  // height 4 takes at this stride.
  set.videoSample = Sample(Code(format), width, height, width, height * 2);
  auto ref = MoxPtr<CMediaSampleDataReference>::FromReturned(set.videoSample->GetDataReference());
  auto* pixels = static_cast<CPixelDataReference*>(ref.get());
  // Constant luma, so that any change of red along the row comes from Cr alone.
  std::memset(pixels->Plane(0), 126, size_t(width) * height);
  const bool interleaved = Code(format) == FourCC("NV12");
  for (int row = 0; row < height / 2; ++row)
    for (int column = 0; column < width / 2; ++column) {
      const uint8_t cr = column < 4 ? 128 : 170;
      if (interleaved) {
        // NV12 keeps Cb and Cr side by side, so the pair for a chroma column starts at twice its
        // index. Cb stays neutral throughout.
        pixels->Plane(1)[row * width + 2 * column] = 128;
        pixels->Plane(1)[row * width + 2 * column + 1] = cr;
      } else {
        // I420 has a plane for each of Cb and Cr, with half the luma stride, so the column is the
        // index itself.
        pixels->Plane(1)[row * (width / 2) + column] = 128;
        pixels->Plane(2)[row * (width / 2) + column] = cr;
      }
    }
  surface->DrawSampleSet(set);
  const QImage* image = surface->Backing();
  if (!image) return {};
  std::vector<int> red;
  // Every chroma row holds the same step, so one row of the picture stands for all of them.
  for (int x = 0; x < width; ++x) red.push_back(qRed(image->pixel(x, 1)));
  return red;
}

TEST(VideoSurfaceColour, ChromaSitingFollowsTheSubsampling) {
  // The arguments are values that DxSubsampling returns. In the test above, 0x22 gave 4 for
  // progressive and 0 for upper field first, the two field orders drawn here; a siting of -1, -1
  // is the unknown one.
  EXPECT_EQ(Tavrel::DXVARenda::ChromaSiting(7), std::make_pair(0, 0));
  EXPECT_EQ(Tavrel::DXVARenda::ChromaSiting(4), std::make_pair(0, 128));
  EXPECT_EQ(Tavrel::DXVARenda::ChromaSiting(0), std::make_pair(-1, -1));
  const std::vector<int> left = RedAcrossAChromaStep("NV12", FieldOrder::kProgressive);
  const std::vector<int> unknown = RedAcrossAChromaStep("NV12", FieldOrder::kUpperFirst);
  ASSERT_EQ(left.size(), 16u);
  ASSERT_EQ(unknown.size(), 16u);
  // Columns 2 and 14 lie well away from the step at column 8, so they give the two plain levels
  // without any blending.
  const int neutral = left[2], full = left[14];
  // In limited BT.709, Cr 170 adds about 1.793 * (170 - 128) = 75 to a grey of 128, giving a red
  // near 203. The upper bound makes sure that red is not clipped, which would spoil the quarter
  // step measured below.
  ASSERT_GT(full - neutral, 50);
  ASSERT_LT(full, 250);
  // Unknown siting: each chroma sample covers its two luma columns.
  EXPECT_NEAR(unknown[7], neutral, 2);
  EXPECT_NEAR(unknown[8], full, 2);
  // Cosited on the left: the scaler takes the chroma of each column pair a quarter sample further on,
  // so the pair before the step already leans towards it.
  EXPECT_NEAR(left[6], neutral + (full - neutral) / 4, 3);
  EXPECT_NEAR(left[7], neutral + (full - neutral) / 4, 3);
  EXPECT_NEAR(left[8], full, 2);
  // The planar fast path pairs the columns whatever the siting.
  EXPECT_EQ(RedAcrossAChromaStep("I420", FieldOrder::kProgressive),
            RedAcrossAChromaStep("I420", FieldOrder::kUpperFirst));
}

TEST(VideoSurfaceDrawing, EqualSetNotifiesNothingNewSubtitleNotifiesInOrder) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("BGRA"), 8, 8).get(), nullptr));
  std::vector<std::string> seen;
  surface->sampleReceived.AddObserver(surface, [&] { seen.push_back("SampleReceived"); });
  surface->subtitleReceived.AddObserver(surface, [&] { seen.push_back("SubtitleReceived"); });
  // A surface that has drawn nothing already has an empty current set, so drawing another empty
  // one is no change and raises no event.
  Tavrel::VideoSampleSet empty;
  surface->DrawSampleSet(empty);
  EXPECT_TRUE(seen.empty());
  Tavrel::VideoSampleSet withSubtitle;
  withSubtitle.subtitleSample = MoxPtr<CSubtitleSample>::Create();
  surface->DrawSampleSet(withSubtitle);
  // The subtitle event comes both before and after the sample event, so an observer must expect it
  // twice for one set.
  EXPECT_EQ(seen, (std::vector<std::string>{"SubtitleReceived", "SampleReceived", "SubtitleReceived"}));
  // This subtitle sample has no picture, so no subtitle surface appears, yet the set still becomes
  // the current one.
  EXPECT_EQ(surface->SubtitleSurface(), nullptr);
  EXPECT_TRUE(surface->CurrentSet() == withSubtitle);
}

TEST(VideoSurfaceDrawing, FailedVideoDrawKeepsTheCurrentSet) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("BGRA"), 8, 8).get(), nullptr));
  Tavrel::VideoSampleSet good;
  good.videoSample = Sample(FourCC("BGRA"), 8, 8, 32, 8);
  surface->DrawSampleSet(good);
  ASSERT_TRUE(surface->CurrentSet() == good);
  // Starts as a copy of the good set, so the two differ in the video sample alone.
  Tavrel::VideoSampleSet bad = good;
  // Two rows at stride 32 are 64 bytes, while 8 rows need 256.
  bad.videoSample = Sample(FourCC("BGRA"), 8, 8, 32, 2);  // too short to copy
  surface->DrawSampleSet(bad);
  EXPECT_TRUE(surface->CurrentSet() == good);
}

// A sample with no data reference is not a failed draw. Unlike the short buffer above, it takes
// the picture away and becomes the current set.
TEST(VideoSurfaceDrawing, SampleWithoutDataClearsTheHoldAndCountsAsDrawn) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("BGRA"), 8, 8).get(), nullptr));
  Tavrel::VideoSampleSet frame;
  frame.videoSample = Sample(FourCC("BGRA"), 8, 8, 32, 8);
  surface->DrawSampleSet(frame);
  // Makes sure that there is a picture to lose, or the null backing below would prove nothing.
  ASSERT_NE(surface->Backing(), nullptr);
  Tavrel::VideoSampleSet blank;
  blank.videoSample = MoxPtr<CVideoSample>::Create();
  surface->DrawSampleSet(blank);
  EXPECT_EQ(surface->Backing(), nullptr);
  EXPECT_TRUE(surface->CurrentSet() == blank);
}

TEST(VideoSurfaceDrawing, FailingDeinterlacerFailsTheDrawWithoutFallback) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("BGRA"), 8, 8).get(), nullptr));
  // Set after the format and before the draw, so the frame goes through the deinterlacer first.
  surface->deinterlace.Set(true);
  LogCapture log;
  Tavrel::VideoSampleSet frame;
  frame.videoSample = Sample(0, 8, 8, 32, 8);  // pixels of no known format: the processor refuses them
  surface->DrawSampleSet(frame);
  // The shared stem matches whichever form of the word the log line uses.
  EXPECT_TRUE(log.Contains("deinterlac"));
  // No backing shows that the frame did not reach the surface by a plain copy after the
  // deinterlacer failed.
  EXPECT_EQ(surface->Backing(), nullptr);
  EXPECT_FALSE(surface->CurrentSet() == frame);
}

// A frame converted at the size it is shown at: the picture is that size, the frame on show is drawn
// again at once, and the frame's own size comes back with 0 by 0. A renderer that only copies keeps
// the frame's size and draws nothing again.
TEST(VideoSurfaceDrawing, AShownSizeConvertsTheFrameToItAndRedrawsTheFrameOnShow) {
  auto surface = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(surface->SetFormat(Properties(FourCC("NV12"), 64, 36, FourCC("r709")).get(), nullptr));
  int received = 0;
  surface->sampleReceived.AddObserver(surface, [&] { ++received; });
  Tavrel::VideoSampleSet set;
  // Luma 16 on the left and 235 on the right become black and white in limited range, so the
  // picture's halves can be told apart after scaling.
  set.videoSample = Halves(FourCC("NV12"), 64, 36, 16, 235);
  surface->DrawSampleSet(set);
  ASSERT_NE(surface->Backing(), nullptr);
  EXPECT_EQ(surface->Backing()->size(), QSize(64, 36));
  // Counting starts afresh, so that the next value covers only the redraw made by SetShownSize.
  received = 0;
  surface->SetShownSize(32, 18);
  ASSERT_NE(surface->Backing(), nullptr);
  EXPECT_EQ(surface->Backing()->size(), QSize(32, 18));
  EXPECT_EQ(received, 1);
  // Columns 4 and 27 of 32 correspond to about 8 and 54 of 64, each well inside its half, so
  // blending at the middle edge cannot reach them.
  EXPECT_NEAR(qGreen(surface->Backing()->pixel(4, 9)), 0, 2);
  EXPECT_NEAR(qGreen(surface->Backing()->pixel(27, 9)), 255, 2);
  surface->SetShownSize(32, 18);  // no change: nothing drawn
  EXPECT_EQ(received, 1);
  // The next frame comes at the shown size too.
  Tavrel::VideoSampleSet next;
  // The halves are swapped, so that a picture left over from the first frame would fail the check
  // at column 4.
  next.videoSample = Halves(FourCC("NV12"), 64, 36, 235, 16);
  surface->DrawSampleSet(next);
  EXPECT_EQ(surface->Backing()->size(), QSize(32, 18));
  EXPECT_NEAR(qGreen(surface->Backing()->pixel(4, 9)), 255, 2);
  surface->SetShownSize(0, 0);
  EXPECT_EQ(surface->Backing()->size(), QSize(64, 36));
  // One redraw for 32 by 18, one for the next frame and one for the return to the frame's own
  // size.
  EXPECT_EQ(received, 3);

  auto copying = Zell::DCreate<VideoSurface>();
  ASSERT_TRUE(copying->SetFormat(Properties(FourCC("BGRA"), 8, 8).get(), nullptr));
  Tavrel::VideoSampleSet bgra;
  bgra.videoSample = Sample(FourCC("BGRA"), 8, 8, 32, 8);
  copying->DrawSampleSet(bgra);
  int copied = 0;
  // Added after the first draw, so the count stays at 0 unless SetShownSize draws the frame again.
  copying->sampleReceived.AddObserver(copying, [&] { ++copied; });
  copying->SetShownSize(4, 4);
  EXPECT_EQ(copying->Backing()->size(), QSize(8, 8));
  EXPECT_EQ(copied, 0);
}

}  // namespace

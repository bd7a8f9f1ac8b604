/*
 * Runs a video processor, a composition built on it and a format converter over decoded test clips
 * and one synthetic frame, and checks sizes, times, frame counts and pixels of the results. A
 * processor takes its input properties and settings first, then Begin, then turns of
 * AddSourceSample and GetTargetSample. The helpers at namespace scope open a clip, fetch its next
 * frame, or read pixels under a lock, so that the tests can compare pictures numerically. The
 * expected values rest on the fixtures: decode-h264.mov gives 320 x 240 frames and
 * decode-mpeg2i.ts reports field order 2.
 */
#include "mox/video/CAssetVideoProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/graphics/CGraphicsContext_Memory.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/video/CAssetVideoComposition.h"
#include "mox/video/CAssetVideoProcessorIPP.h"
#include "mox/video/CVideoFormatConverter.h"

using namespace Quillmarsh::Mox;

namespace {

// Hands back a reader that has already begun, or null when Begin fails. Callers that must
// configure the reader before Begin create it directly instead.
RObject<CAssetVideoDecompressor> Reader(const char* fixture) {
  RObject<CAssetVideoDecompressor> r(CAssetVideoDecompressor::Create(MoxTest::Source(fixture, 0)));
  if (r && r->Begin() != kOK) r.SafeRelease();
  return r;
}

// Reads the next sample, so it gives the first frame only on a fresh reader; the loops below call
// it repeatedly to walk through the clip. A failed read is recorded as a test failure but does not
// stop the caller.
RObject<CVideoSample> FirstFrame(CAssetVideoReader* r) {
  RObject<CVideoSample> s;
  EXPECT_EQ(r->ReadSample(*&s), kOK);
  return s;
}

struct Bgra {
  uint8_t b, g, r, a;
};
// Works only on packed pixels of four bytes in b, g, r, a order, and does not check x and y
// against the picture. Rows are stepped by the stride, not by width * 4, because rows may be
// padded. The bytes are copied into the result while the lock is held.
Bgra PixelAt(CVideoSample* s, int x, int y) {
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  const uint8_t* p = lock.GetData() + size_t(y) * size_t(lock.GetStride()) + size_t(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

struct ResizeCase {
  const char* name;
  int32_t mode;
  bool pillarbox;  // the 4:3 source leaves filled columns at the sides of the 16:9 target
};

class ProcessorResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ProcessorResize, CropAndTargetGiveTargetSizedBgraFrames) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> in(reader->GetProperties());
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  ASSERT_TRUE(p);
  p->SetInputProperties(in.get());
  // The first two values come off the height and the last two off the width, as the size checks
  // further down show, so this leaves 310 x 230 of 320 x 240.
  p->SetCrop(Rectangle32{10, 0, 10, 0});
  // The last four arguments match the fill that the edge check expects: colour 0, 0, 0 and alpha
  // 255.
  p->SetResizeMode(GetParam().mode, 0.0, 0.0, 0.0, 1.0);
  p->SetTargetDimensions(640, 360);
  ASSERT_EQ(p->Begin(), kOK);
  RObject<CVideoProperties> outProps;
  ASSERT_EQ(p->GetOutputProperties(*&outProps), kOK);
  EXPECT_EQ(outProps->GetWidth(), 640);
  EXPECT_EQ(outProps->GetHeight(), 360);
  EXPECT_EQ(outProps->GetFormat(), FourCC("BGRA"));
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> frame = FirstFrame(reader.get());
    ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
    RObject<CVideoSample> out;
    ASSERT_EQ(p->GetTargetSample(*&out), kOK);
    EXPECT_EQ(out->GetTime(), frame->GetTime());
    RObject<CMediaSampleDataReference> data(out->GetDataReference());
    ASSERT_TRUE(data->IsType(CPixelDataReference::kType));
    auto* pix = static_cast<CPixelDataReference*>(data.get());
    EXPECT_EQ(pix->GetWidth(), 640);
    EXPECT_EQ(pix->GetHeight(), 360);
    EXPECT_EQ(pix->GetFormat(), FourCC("BGRA"));
    // Column 0 at half height lies in the fill whenever the picture keeps its shape. Unscaled, 310
    // columns centred in 640 leave 165 on each side; scaled to the full height of 360, the picture
    // is about 485 wide and leaves about 77.
    const Bgra edge = PixelAt(out.get(), 0, 180);
    if (GetParam().pillarbox) {
      EXPECT_EQ(edge.r + edge.g + edge.b, 0);
      EXPECT_EQ(edge.a, 255);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ProcessorResize,
                         ::testing::Values(ResizeCase{"NoScaling", 0, true}, ResizeCase{"InitialScales", 1, false},
                                           ResizeCase{"Fit", 2, true}, ResizeCase{"Fill", 3, false},
                                           ResizeCase{"Stretch", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the first frame of the clip through a fresh processor with the given crop, mode and target.
// The result is null if any step fails, so callers must test it before reading pixels.
RObject<CVideoSample> Processed(Rectangle32 crop, int32_t mode, int32_t width, int32_t height) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  if (!reader) return {};
  RObject<CVideoProperties> in(reader->GetProperties());
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetInputProperties(in.get());
  p->SetCrop(crop);
  p->SetResizeMode(mode, 0.0, 0.0, 0.0, 1.0);
  p->SetTargetDimensions(width, height);
  RObject<CVideoSample> out;
  if (p->Begin() != kOK) return out;
  RObject<CVideoSample> frame = FirstFrame(reader.get());
  if (p->AddSourceSample(frame.get(), nullptr) != kOK || p->GetTargetSample(*&out) != kOK) out.SafeRelease();
  return out;
}

// The root mean square difference, 0 to 1, between the picture and the other one halved (each of its
// pixels the mean of two by two).
double DifferenceFromHalved(CVideoSample* picture, CVideoSample* other, int width, int height) {
  // The other picture must be at least twice as wide and high as the given size: for 135 x 105 the
  // loops read up to column 269 and row 209 of it.
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Bgra got = PixelAt(picture, x, y);
      const Bgra a = PixelAt(other, 2 * x, 2 * y), b = PixelAt(other, 2 * x + 1, 2 * y);
      const Bgra c = PixelAt(other, 2 * x, 2 * y + 1), d = PixelAt(other, 2 * x + 1, 2 * y + 1);
      const double want[3] = {(a.b + b.b + c.b + d.b) / 4.0, (a.g + b.g + c.g + d.g) / 4.0,
                              (a.r + b.r + c.r + d.r) / 4.0};
      const int have[3] = {got.b, got.g, got.r};
      // Dividing by 255 squared brings each squared difference into 0 to 1. Alpha is left out,
      // hence three channels per pixel here and the factor 3 in the final mean.
      for (int i = 0; i < 3; ++i) sum += (have[i] - want[i]) * (have[i] - want[i]) / (255.0 * 255.0);
    }
  return std::sqrt(sum / (double(width) * height * 3));
}

// A crop and a resize target in the initial mode, as the user types them: the cropped picture is
// scaled to the target (here to half of it), not cut 1:1 around its centre.
TEST(CAssetVideoProcessor, TheInitialModeScalesTheCroppedPicture) {
  // The height loses 16 + 14 and the width 24 + 26, which gives 210 and 270. Both are even, so the
  // half-size target is exactly 135 x 105.
  const Rectangle32 crop{16, 14, 24, 26};  // 270 x 210 of 320 x 240
  RObject<CVideoSample> scaled = Processed(crop, 1, 135, 105);
  // The target equals the crop's own size, so mode 0 yields the crop pixel for pixel as the
  // reference to be halved.
  RObject<CVideoSample> cropped = Processed(crop, 0, 270, 210);
  // The middle 135 x 105 of the crop, shown 1:1.
  RObject<CVideoSample> centre = Processed(Rectangle32{16 + 52, 14 + 53, 24 + 67, 26 + 68}, 0, 135, 105);
  ASSERT_TRUE(scaled && cropped && centre);
  const double halved = DifferenceFromHalved(scaled.get(), cropped.get(), 135, 105);
  // 0.03 of full scale is about 7.6 levels out of 255, which leaves room for a scaling filter that
  // differs from a plain two by two mean.
  EXPECT_LE(halved, 0.03);
  // The counter-check, on green alone: had the processor cut out the middle, the scaled picture
  // would equal the centre and this distance would be near 0. It must instead exceed three times
  // the distance from the halved crop.
  double cut = 0;
  for (int y = 0; y < 105; ++y)
    for (int x = 0; x < 135; ++x) {
      const Bgra p = PixelAt(scaled.get(), x, y), q = PixelAt(centre.get(), x, y);
      cut += (double(p.g) - q.g) * (double(p.g) - q.g) / (255.0 * 255.0);
    }
  EXPECT_GT(std::sqrt(cut / (135.0 * 105)), 3 * halved) << "scaled, not cut";
}

// With neither a target nor a resize mode set, the output is the source less the crop: 30 + 40 off
// the width, 10 + 20 off the height.
TEST(CAssetVideoProcessor, WithoutTargetTheCropDecidesTheSize) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  RObject<CVideoProperties> in(reader->GetProperties());
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetInputProperties(in.get());
  p->SetCrop(Rectangle32{10, 20, 30, 40});
  ASSERT_EQ(p->Begin(), kOK);
  RObject<CVideoSample> frame = FirstFrame(reader.get());
  ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
  RObject<CVideoSample> out;
  ASSERT_EQ(p->GetTargetSample(*&out), kOK);
  RObject<CMediaSampleDataReference> data(out->GetDataReference());
  auto* pix = static_cast<CPixelDataReference*>(data.get());
  EXPECT_EQ(pix->GetWidth(), 320 - 70);
  EXPECT_EQ(pix->GetHeight(), 240 - 30);
}

// Mode 1 gives one output for each input, available right after the frame is added and carrying
// that frame's time and number. No later frame is needed to complete it.
TEST(CAssetVideoProcessor, SingleFrameDeinterlacingAnswersAtOnce) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-mpeg2i.ts");
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> in(reader->GetProperties());
  EXPECT_EQ(in->GetFieldOrder(), 2);
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetInputProperties(in.get());
  p->SetDeinterlacingMode(1);
  p->SetTargetFieldOrder(1);
  ASSERT_EQ(p->Begin(), kOK);
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> frame = FirstFrame(reader.get());
    ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
    RObject<CVideoSample> out;
    ASSERT_EQ(p->GetTargetSample(*&out), kOK);
    EXPECT_EQ(out->GetTime(), frame->GetTime());
    EXPECT_EQ(out->GetFrameNumber(), frame->GetFrameNumber());
  }
  // Each added frame has already been fetched, so another request must fail rather than repeat the
  // last picture.
  RObject<CVideoSample> none;
  EXPECT_NE(p->GetTargetSample(*&none), kOK);
}

// Rows of white and black (two fields that differ wholly, as after motion between them): a lone
// frame deinterlaced comes out with the kept field's lines in between, a progressive one as it was.
TEST(CAssetVideoProcessor, ALoneInterlacedFrameLosesItsCombing) {
  CPixelDataReference::Layout layout;
  layout.format = FourCC("BGRA");
  layout.width = 64;
  layout.height = 48;
  layout.planes = 1;
  layout.stride[0] = 64 * 4;
  layout.length = size_t(layout.stride[0]) * 48;
  RObject<CPixelDataReference> pixels(CPixelDataReference::Allocate(layout));
  ASSERT_TRUE(pixels);
  // Even rows become 255 and odd rows 0 in all four bytes, so neighbouring rows differ by the full
  // 255.
  for (int y = 0; y < 48; ++y) std::memset(pixels->Plane(0) + y * layout.stride[0], y % 2 ? 0 : 255, 64 * 4);
  RObject<CVideoSample> comb(new CVideoSample());
  comb->SetDataReference(pixels.get());
  // Finds the largest green step between neighbouring rows in the middle column. Rows 8 to 40 are
  // read, which keeps the picture's top and bottom edges out of the measure.
  const auto contrast = [](CVideoSample* s) {
    int most = 0;
    for (int y = 8; y < 40; ++y)
      most = std::max(most, std::abs(int(PixelAt(s, 32, y).g) - int(PixelAt(s, 32, y + 1).g)));
    return most;
  };
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    RObject<CVideoProperties> in(new CVideoProperties());
    in->SetWidth(64);
    in->SetHeight(48);
    in->SetFormat(FourCC("BGRA"));
    in->SetTimeScale(25);
    in->SetFrameDuration(1);
    // Mode 0 gets field order 1, the progressive case that must pass unchanged; the deinterlacing
    // modes get 2, so that the frame counts as interlaced.
    in->SetFieldOrder(mode ? 2 : 1);
    RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
    p->SetInputProperties(in.get());
    p->SetDeinterlacingMode(mode);
    p->SetTargetFieldOrder(1);
    ASSERT_EQ(p->Begin(), kOK);
    ASSERT_EQ(p->AddSourceSample(comb.get(), nullptr), kOK);
    RObject<CVideoSample> out;
    ASSERT_EQ(p->GetTargetSample(*&out), kOK);
    // Untouched rows keep a step near 255, hence the bound of 200. Once the lines of one field
    // fill the whole picture the steps are near 0, and 40 allows for some filtering. For mode 2
    // only the first output is looked at.
    if (mode == 0)
      EXPECT_GT(contrast(out.get()), 200);
    else
      EXPECT_LT(contrast(out.get()), 40);
  }
}

TEST(CAssetVideoComposition, FieldRateDeinterlacingDoublesTheFrameCount) {
  RObject<CAssetVideoDecompressor> plain = Reader("decode-mpeg2i.ts");
  int source = 0;
  for (RObject<CVideoSample> s; plain->ReadSample(*&s) == kOK;) ++source;
  // Guards the final comparison, which would hold trivially as 0 = 0 if the clip could not be
  // read.
  ASSERT_GT(source, 10);

  // Created directly because the Reader helper would already call Begin; here the composition is
  // given the reader first and is then begun itself.
  RObject<CAssetVideoDecompressor> reader(CAssetVideoDecompressor::Create(MoxTest::Source("decode-mpeg2i.ts", 0)));
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetDeinterlacingMode(2);
  p->SetTargetFieldOrder(1);
  RObject<CAssetVideoComposition> c(new CAssetVideoComposition());
  ASSERT_EQ(c->SetSource(reader.get()), kOK);
  ASSERT_EQ(c->SetProcessor(p.get()), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  RObject<CVideoProperties> props(c->GetProperties());
  RObject<CVideoProperties> in(reader->GetProperties());
  // Twice the time scale makes the time grid twice as fine, so the second picture made from a
  // source frame can have a time of its own.
  EXPECT_EQ(props->GetTimeScale(), 2 * in->GetTimeScale());
  EXPECT_EQ(props->GetFieldOrder(), 1);
  int frames = 0;
  // Starting at -1 lets a first frame at time 0 pass the strict comparison, which then catches two
  // fields given the same time.
  int64_t last = -1;
  for (;;) {
    RObject<CVideoSample> s;
    Status st = c->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    EXPECT_GT(s->GetTime(), last);
    last = s->GetTime();
    ++frames;
  }
  // The count must be exact, so the last source frame has to yield both of its pictures before the
  // end of data is reported.
  EXPECT_EQ(frames, 2 * source);
}

TEST(CVideoFormatConverter, ConvertsIntoMemoryOrIntoTheContextsSurfaces) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  RObject<CVideoProperties> in(reader->GetProperties());
  ASSERT_EQ(in->GetFormat(), FourCC("I420"));
  RObject<CVideoSample> frame = FirstFrame(reader.get());

  RObject<CVideoFormatConverter> plain(new CVideoFormatConverter());
  plain->SetInputProperties(in.get());
  ASSERT_EQ(plain->SetOutputFormat(FourCC("BGRA")), kOK);
  // The refused format must leave the converter usable: Begin and Convert still succeed below.
  EXPECT_EQ(plain->SetOutputFormat(FourCC("RGBA")), kErrUnsupported);
  RObject<CVideoSample> out;
  // Convert before Begin has to report the missing start; the same call succeeds once Begin has
  // run.
  EXPECT_EQ(plain->Convert(frame.get(), 0, *&out), kErrNotInitialized);
  ASSERT_EQ(plain->Begin(), kOK);
  ASSERT_EQ(plain->Convert(frame.get(), 0, *&out), kOK);
  EXPECT_EQ(out->GetTime(), frame->GetTime());
  const Bgra memoryPixel = PixelAt(out.get(), 100, 100);

  RObject<CGraphicsContext_Memory> ctx(new CGraphicsContext_Memory());
  RObject<CVideoFormatConverter> toSurface(new CVideoFormatConverter());
  toSurface->SetInputProperties(in.get());
  // With a graphics context set, and no output format asked for, the result lives in a surface
  // instead of plain memory. The colours must still match the memory conversion exactly.
  toSurface->SetGraphicsContext(ctx.get());
  ASSERT_EQ(toSurface->Begin(), kOK);
  RObject<CVideoSample> surfaced;
  ASSERT_EQ(toSurface->Convert(frame.get(), 0, *&surfaced), kOK);
  RObject<CMediaSampleDataReference> data(surfaced->GetDataReference());
  ASSERT_TRUE(data->IsType(CGraphicsSurfaceDataReference::kType));
  const Bgra surfacePixel = PixelAt(surfaced.get(), 100, 100);
  EXPECT_EQ(memoryPixel.r, surfacePixel.r);
  EXPECT_EQ(memoryPixel.g, surfacePixel.g);
  EXPECT_EQ(memoryPixel.b, surfacePixel.b);
  EXPECT_EQ(surfacePixel.a, 255);
  // This converter has already begun, so the error can only come from the null sample.
  EXPECT_EQ(plain->Convert(nullptr, 0, *&out), kErrInvalidArg);
}

// A frame's bytes, for comparing frames pixel by pixel.
std::vector<uint8_t> Pixels(CVideoSample* s, int& stride) {
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  stride = lock.GetStride();
  return std::vector<uint8_t>(lock.GetData(), lock.GetData() + lock.GetLength());
}

// The text follows eight comma-ended fields in the manner of an ASS event, the third naming the
// style. Being last, the text may itself contain override tags in braces.
RObject<CSubtitleSample> TextSubtitle(const char* text) {
  RObject<CSubtitleSample> s(new CSubtitleSample());
  const std::string event = std::string("0,0,Default,,0,0,0,,") + text;
  RObject<CSubtitleGraphicsDataReference> ref(CSubtitleGraphicsDataReference::CreateText("", event.c_str()));
  s->SetDataReference(ref.get());
  s->SetDuration(1000);
  return s;
}

struct BurnCase {
  const char* name;
  uint32_t inputFormat;  // the decoded frames the processor takes
  int32_t target;        // target width (16:9), 0 for none
};

class ProcessorBurnIn : public ::testing::TestWithParam<BurnCase> {};

// The subtitle is drawn where its style puts it (bottom centre) and nowhere else, at the output size,
// without touching the source frame.
TEST_P(ProcessorBurnIn, DrawsTheTextIntoTheOutputOnly) {
  RObject<CAssetVideoDecompressor> reader(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 0)));
  ASSERT_TRUE(reader);
  // The format has to be chosen before Begin, which is why the Reader helper is not used here.
  ASSERT_EQ(reader->SetOutputFormat(GetParam().inputFormat), kOK);
  ASSERT_EQ(reader->Begin(), kOK);
  RObject<CVideoProperties> in(reader->GetProperties());
  RObject<CVideoSample> frame = FirstFrame(reader.get());
  ASSERT_TRUE(frame);
  RObject<CMediaSampleDataReference> source(frame->GetDataReference());
  // Taken before any processing and compared at the very end. It matters most in the Bgra case
  // without a target, where input and output agree in size and format and drawing into the source
  // would be easiest to do by mistake.
  const uint64_t before = MoxTest::PictureChecksum(source.get());

  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetInputProperties(in.get());
  if (GetParam().target) {
    // Mode 4 stretches, so the picture covers the whole target and no fill columns appear; a width
    // of 640 gives a height of 360.
    p->SetResizeMode(4, 0, 0, 0, 1);
    p->SetTargetDimensions(GetParam().target, GetParam().target * 9 / 16);
  }
  ASSERT_EQ(p->Begin(), kOK);
  // The three outputs come from the same frame and are compared only after the last has been
  // fetched, so each must own its pixels and not be overwritten by the next.
  RObject<CVideoSample> plain, burnt;
  ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
  ASSERT_EQ(p->GetTargetSample(*&plain), kOK);
  // Large pure green text makes the drawn pixels easy to tell from the picture.
  RObject<CSubtitleSample> sub = TextSubtitle("{\\fs40\\c&H00FF00&}HELLO WORLD");
  ASSERT_EQ(p->AddSourceSample(frame.get(), sub.get()), kOK);
  ASSERT_EQ(p->GetTargetSample(*&burnt), kOK);
  // A gap sample (no data) draws nothing.
  RObject<CSubtitleSample> gap(new CSubtitleSample());
  RObject<CVideoSample> gapped;
  ASSERT_EQ(p->AddSourceSample(frame.get(), gap.get()), kOK);
  ASSERT_EQ(p->GetTargetSample(*&gapped), kOK);

  RObject<CVideoProperties> out;
  ASSERT_EQ(p->GetOutputProperties(*&out), kOK);
  const int w = int(out->GetWidth()), h = int(out->GetHeight());
  int stride = 0, strideB = 0, strideG = 0;
  const std::vector<uint8_t> a = Pixels(plain.get(), stride), b = Pixels(burnt.get(), strideB),
                             g = Pixels(gapped.get(), strideG);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a, g);
  int top = 0, bottom = 0, green = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The plain picture's stride serves as the index into both copies; the equal sizes asserted
      // above keep it within the second one.
      const size_t i = size_t(y) * size_t(stride) + size_t(x) * 4;
      if (std::memcmp(&a[i], &b[i], 4) == 0) continue;
      (y < h * 2 / 3 ? top : bottom) += 1;
      // The thresholds count only nearly pure green, which leaves out the blended pixels at the
      // letters' edges.
      if (b[i + 1] > 200 && b[i] < 80 && b[i + 2] < 80) ++green;
    }
  EXPECT_EQ(top, 0);
  // At 320 x 240 this asks for more than 384 changed pixels in the lower third and more than 192
  // green ones; at 640 x 360 the bounds grow to 1152 and 576.
  EXPECT_GT(bottom, w * h / 200);
  EXPECT_GT(green, w * h / 400);
  EXPECT_EQ(MoxTest::PictureChecksum(source.get()), before);
}

INSTANTIATE_TEST_SUITE_P(Frames, ProcessorBurnIn,
                         ::testing::Values(BurnCase{"Bgra", FourCC("BGRA"), 0}, BurnCase{"Planar", FourCC("I420"), 0},
                                           BurnCase{"Resized", FourCC("I420"), 640}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

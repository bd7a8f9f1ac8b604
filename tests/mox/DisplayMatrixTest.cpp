// Display matrices: the orientation of a matrix, and a track's pictures shown turned as the ffmpeg
// command's own filters turn them, or handed out as stored with the matrix for writers that keep it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/base/DisplayOrientation.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

constexpr int32_t kUnit = 1 << 16;

std::array<int32_t, 9> Matrix(int32_t a, int32_t b, int32_t c, int32_t d) {
  return {a * kUnit, b * kUnit, 0, c * kUnit, d * kUnit, 0, 0, 0, 1 << 30};
}

TEST(DisplayOrientation, TakesQuarterTurnsAndMirrorsOnly) {
  DisplayOrientation o;
  EXPECT_TRUE(DisplayOrientation::FromMatrix(Matrix(0, 1, -1, 0).data(), o));
  EXPECT_TRUE(o.SwapsSides());
  EXPECT_TRUE(DisplayOrientation::FromMatrix(Matrix(-1, 0, 0, 1).data(), o));
  EXPECT_FALSE(o.SwapsSides());
  EXPECT_FALSE(o.IsIdentity());
  // A scale, a shear and an eighth of a turn are not shown.
  std::array<int32_t, 9> scaled = Matrix(1, 0, 0, 1);
  scaled[0] = 2 * kUnit;
  EXPECT_FALSE(DisplayOrientation::FromMatrix(scaled.data(), o));
  EXPECT_TRUE(o.IsIdentity());
  EXPECT_FALSE(DisplayOrientation::FromMatrix(Matrix(1, 1, 0, 1).data(), o));
  const int32_t eighth = int32_t(std::lround(std::sqrt(0.5) * kUnit));
  const std::array<int32_t, 9> turned = {eighth, eighth, 0, -eighth, eighth, 0, 0, 0, 1 << 30};
  EXPECT_FALSE(DisplayOrientation::FromMatrix(turned.data(), o));
}

TEST(DisplayOrientation, MovesEdgesWithThePicture) {
  DisplayOrientation clockwise;
  ASSERT_TRUE(DisplayOrientation::FromMatrix(Matrix(0, 1, -1, 0).data(), clockwise));
  // Left, top, right, bottom: a quarter turn clockwise takes the left edge to the top.
  EXPECT_EQ(clockwise.ShownEdges<int>({1, 2, 3, 4}), (std::array<int, 4>{4, 1, 2, 3}));
  EXPECT_EQ(clockwise.StoredEdges<int>({4, 1, 2, 3}), (std::array<int, 4>{1, 2, 3, 4}));
  DisplayOrientation mirror;
  ASSERT_TRUE(DisplayOrientation::FromMatrix(Matrix(-1, 0, 0, 1).data(), mirror));
  EXPECT_EQ(mirror.ShownEdges<int>({1, 2, 3, 4}), (std::array<int, 4>{3, 2, 1, 4}));
}

struct TurnCase {
  const char* name;
  const char* fixture;
  std::array<int32_t, 4> abcd;  // the matrix's whole units
};

class TurnedTrack : public testing::TestWithParam<TurnCase> {};

std::vector<uint8_t> ReadPictureBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
  }
  return bytes;
}

// The mean difference per byte of a BGRA picture from one packed at 4 bytes a pixel.
double MeanDifference(CMediaSampleDataReference* data, const std::vector<uint8_t>& expected, int width, int height) {
  auto* pixels = static_cast<CPixelDataReference*>(data);
  const auto& layout = pixels->GetLayout();
  CLockedDataReference lock(pixels);
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 4; ++x)
      sum += std::abs(int(lock.GetData()[size_t(y) * size_t(layout.stride[0]) + size_t(x)]) -
                      int(expected[(size_t(y) * size_t(width)) * 4 + size_t(x)]));
  return sum / (double(width) * height * 4);
}

// The file stores 320 x 240 pictures; its matrix shows them turned or mirrored. Decoded pictures come
// as shown, with no matrix left to apply, and match the ffmpeg command's filter of the same turn up to
// the two conversions' rounding; a reader for a writer gets them as stored, with the matrix.
TEST_P(TurnedTrack, ShowsItsPicturesAsTheMatrixDoes) {
  const TurnCase& c = GetParam();
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(c.fixture);
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->WaitForIndexer(20000), kOK);
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> track(indexer->GetProperties());
  EXPECT_EQ(track->GetWidth(), 320);
  EXPECT_EQ(track->GetHeight(), 240);
  int32_t matrix[9] = {};
  ASSERT_TRUE(track->GetDisplayMatrix(matrix));
  const DisplayOrientation o = track->GetDisplayOrientation();
  EXPECT_EQ((std::array<int32_t, 4>{o.a, o.b, o.c, o.d}), c.abcd);
  const int shownWidth = o.SwapsSides() ? 240 : 320, shownHeight = o.SwapsSides() ? 320 : 240;

  RObject<CAssetVideoDecompressor> shown(asset->CreateDecompressedVideoReader(0));
  ASSERT_TRUE(shown);
  RObject<CValueList<unsigned>> formats(shown->GetOutputFormats());
  ASSERT_TRUE(formats && formats->GetHead());
  EXPECT_EQ(formats->GetHead()->value->Get(), FourCC("BGRA"));
  EXPECT_EQ(formats->GetCount(), 1);
  EXPECT_EQ(shown->SetOutputFormat(FourCC("I420")), kErrUnsupported);
  ASSERT_EQ(shown->Begin(), kOK);
  RObject<CVideoProperties> props(shown->GetProperties());
  EXPECT_EQ(props->GetWidth(), shownWidth);
  EXPECT_EQ(props->GetHeight(), shownHeight);
  int32_t none[9];
  EXPECT_FALSE(props->GetDisplayMatrix(none));
  RObject<CVideoSample> first;
  ASSERT_EQ(shown->ReadSample(*&first), kOK);
  RObject<CMediaSampleDataReference> data(first->GetDataReference());
  ASSERT_TRUE(data && data->IsType(CPixelDataReference::kType));
  ASSERT_EQ(static_cast<CPixelDataReference*>(data.get())->GetWidth(), shownWidth);
  ASSERT_EQ(static_cast<CPixelDataReference*>(data.get())->GetHeight(), shownHeight);
  const std::vector<uint8_t> expected = ReadPictureBytes(MoxTest::Fixture(c.fixture) + ".bgra");
  ASSERT_EQ(expected.size(), size_t(320 * 240 * 4));
  EXPECT_LT(MeanDifference(data.get(), expected, shownWidth, shownHeight), 3.0);

  RObject<CAssetVideoDecompressor> stored(asset->CreateDecompressedVideoReader(0));
  ASSERT_EQ(stored->SetDisplayMatrixApplied(false), kOK);
  ASSERT_EQ(stored->Begin(), kOK);
  RObject<CVideoProperties> storedProps(stored->GetProperties());
  EXPECT_EQ(storedProps->GetWidth(), 320);
  EXPECT_EQ(storedProps->GetHeight(), 240);
  int32_t kept[9] = {};
  ASSERT_TRUE(storedProps->GetDisplayMatrix(kept));
  EXPECT_TRUE(std::equal(kept, kept + 9, matrix));
  RObject<CVideoSample> raw;
  ASSERT_EQ(stored->ReadSample(*&raw), kOK);
  RObject<CMediaSampleDataReference> rawData(raw->GetDataReference());
  EXPECT_EQ(static_cast<CPixelDataReference*>(rawData.get())->GetWidth(), 320);
}

INSTANTIATE_TEST_SUITE_P(Files, TurnedTrack,
                         testing::Values(TurnCase{"QuarterTurnClockwiseMp4", "display-cw.mp4", {0, 1, -1, 0}},
                                         TurnCase{"QuarterTurnBackMov", "display-ccw.mov", {0, -1, 1, 0}},
                                         TurnCase{"MirrorMov", "display-mirror.mov", {-1, 0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

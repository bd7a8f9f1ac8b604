#include "mox/video/DesktopVideoUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quillmarsh::Mox;

namespace {

struct CopyCase {
  size_t bytesPerRow, rows;
  ptrdiff_t srcStride, dstPitch;
};

class FastCopyWithStride : public ::testing::TestWithParam<CopyCase> {};

// Every copied byte lands at its row's offset in the destination; padding between rows is untouched.
TEST_P(FastCopyWithStride, CopiesRowsBetweenStrides) {
  const CopyCase c = GetParam();
  std::vector<uint8_t> src(size_t(c.srcStride) * c.rows);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
  std::vector<uint8_t> dst(size_t(c.dstPitch) * c.rows, 0xEE);
  ASSERT_EQ(
      DesktopVideoUtil::FastCopyWithStride(src.data(), c.bytesPerRow, c.rows, c.srcStride, dst.data(), c.dstPitch),
      kOK);
  for (size_t r = 0; r < c.rows; ++r)
    for (size_t x = 0; x < size_t(c.dstPitch); ++x) {
      const uint8_t want = x < c.bytesPerRow ? src[r * size_t(c.srcStride) + x] : 0xEE;
      ASSERT_EQ(dst[r * size_t(c.dstPitch) + x], want) << "row " << r << " byte " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Strides, FastCopyWithStride,
                         ::testing::Values(CopyCase{64, 4, 64, 64},     // same stride
                                           CopyCase{60, 3, 64, 128},    // wider destination
                                           CopyCase{100, 5, 128, 100},  // destination exactly a row
                                           CopyCase{3, 7, 5, 3}));      // odd, tiny rows

TEST(FastCopyWithStrideRefuses, RowsLongerThanAStrideAndNullPlanes) {
  std::vector<uint8_t> src(256, 1), dst(256, 0);
  // A row longer than either stride would run into the next row (and past the last one).
  EXPECT_EQ(DesktopVideoUtil::FastCopyWithStride(src.data(), 65, 2, 64, dst.data(), 128), kErrInvalidArg);
  EXPECT_EQ(DesktopVideoUtil::FastCopyWithStride(src.data(), 65, 2, 128, dst.data(), 64), kErrInvalidArg);
  EXPECT_EQ(DesktopVideoUtil::FastCopyWithStride(nullptr, 16, 2, 16, dst.data(), 16), kErrInvalidArg);
  EXPECT_EQ(DesktopVideoUtil::FastCopyWithStride(src.data(), 16, 2, 16, nullptr, 16), kErrInvalidArg);
  EXPECT_EQ(DesktopVideoUtil::FastCopyWithStride(src.data(), 16, 2, -16, dst.data(), 16), kErrInvalidArg);
  for (uint8_t b : dst) ASSERT_EQ(b, 0);  // nothing was written by a refused copy
  // Nothing to copy is no failure.
  EXPECT_EQ(DesktopVideoUtil::FastCopyWithStride(nullptr, 0, 0, 0, nullptr, 0), kOK);
}

}  // namespace

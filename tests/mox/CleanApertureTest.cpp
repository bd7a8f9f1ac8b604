/*
 * Patches a clean aperture into a QuickTime fixture, reads it back through CAssetReader2, and
 * compares the reported insets with the unpatched file. A second test calls the inset calculation
 * directly, with apertures that fit and ones that do not.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "CleanApertureBox.h"
#include "MoxFixtures.h"
#include "mox/internal/CleanAperture.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

TEST(CleanApertureTest, InsetsOfAnOffsetApertureAreReported) {
  std::ifstream in(tavrel::test::FixturePath("quicktime.mov"), std::ios::binary);
  const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), {});
  // 300 × 220 inside 320 × 240, moved 4 pixels left and 2 down from the centre.
  const int32_t clap[8] = {300, 1, 220, 1, -4, 1, 2, 1};
  // The eight values are numerator and denominator pairs for width, height, horizontal and
  // vertical offset.
  const std::vector<uint8_t> patched = tavrel::test::WithCleanAperture(original, clap);
  ASSERT_FALSE(patched.empty());
  char path[] = "/tmp/tavrel-clap-XXXXXX.mov";
  // The 4 is the length of ".mov", which mkstemps leaves in place while it rewrites the X
  // characters in the array.
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, patched.data(), patched.size()), ssize_t(patched.size()));
  close(fd);

  RObject<CString> s(new CString(path));
  RObject<CAssetReader2> reader(CAssetReader2::Create(s.get()));
  std::remove(path);
  ASSERT_TRUE(reader);
  RObject<CVideoIndexer> vi(reader->GetVideoIndexer(0));
  RObject<CVideoProperties> video(vi->GetProperties());
  // Order is top, bottom, left, right: 10 + 2, 10 - 2, 10 - 4, 10 + 4.
  EXPECT_EQ(video->GetCleanAperture(), (Rectangle32{12, 8, 6, 14}));

  RObject<CAssetReader2> plain = tavrel::test::OpenFixture("quicktime.mov");
  RObject<CVideoIndexer> pvi(plain->GetVideoIndexer(0));
  RObject<CVideoProperties> pv(pvi->GetProperties());
  EXPECT_TRUE(pv->GetCleanAperture().IsEmpty());
}

TEST(CleanApertureTest, AperturesThatDoNotFitGiveNoInsets) {
  EXPECT_EQ(Av::CleanApertureInsets(1920, 1080, 1888, 1062, 0, 0), (Rectangle32{9, 9, 16, 16}));
  EXPECT_TRUE(Av::CleanApertureInsets(100, 100, 120, 100, 0, 0).IsEmpty());
  // Centred, 80 of 100 leaves 10 each side, so a shift of 50 leaves the picture.
  EXPECT_TRUE(Av::CleanApertureInsets(100, 100, 80, 80, 50, 0).IsEmpty());
  EXPECT_TRUE(Av::CleanApertureInsets(100, 100, -1, 80, 0, 0).IsEmpty());
}

}  // namespace

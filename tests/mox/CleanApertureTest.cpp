#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "MoxFixtures.h"
#include "mox/internal/CleanAperture.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
std::string TypeAt(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8); }

// Offset of the first child box of the given type within [from, end), or 0.
size_t Child(const std::vector<uint8_t>& b, size_t from, size_t end, const std::string& type) {
  for (size_t pos = from; pos + 8 <= end;) {
    const uint32_t size = Be32(b, pos);
    if (size < 8) return 0;
    if (TypeAt(b, pos) == type) return pos;
    pos += size;
  }
  return 0;
}

// Inserts a 'clap' box into the first sample description of the video track of a QuickTime file whose
// movie box follows the media data (so no chunk offset moves), growing every enclosing box.
std::vector<uint8_t> WithCleanAperture(std::vector<uint8_t> b, const int32_t clap[8]) {
  const size_t moov = Child(b, 0, b.size(), "moov");
  const size_t mdat = Child(b, 0, b.size(), "mdat");
  if (!moov || moov < mdat) return {};
  for (size_t trak = Child(b, moov + 8, moov + Be32(b, moov), "trak"); trak;) {
    const size_t trakEnd = trak + Be32(b, trak);
    const size_t mdia = Child(b, trak + 8, trakEnd, "mdia");
    const size_t hdlr = Child(b, mdia + 8, mdia + Be32(b, mdia), "hdlr");
    if (std::string(b.begin() + long(hdlr) + 16, b.begin() + long(hdlr) + 20) == "vide") {
      const size_t minf = Child(b, mdia + 8, mdia + Be32(b, mdia), "minf");
      const size_t stbl = Child(b, minf + 8, minf + Be32(b, minf), "stbl");
      const size_t stsd = Child(b, stbl + 8, stbl + Be32(b, stbl), "stsd");
      const size_t entry = stsd + 16;
      std::vector<uint8_t> box(40);
      PutBe32(box, 0, 40);
      box[4] = 'c', box[5] = 'l', box[6] = 'a', box[7] = 'p';
      for (int i = 0; i < 8; ++i) PutBe32(box, 8 + 4 * size_t(i), uint32_t(clap[i]));
      const size_t at = entry + Be32(b, entry);
      b.insert(b.begin() + long(at), box.begin(), box.end());
      for (size_t parent : {moov, trak, mdia, minf, stbl, stsd, entry}) PutBe32(b, parent, Be32(b, parent) + 40);
      return b;
    }
    trak = Child(b, trakEnd, moov + Be32(b, moov), "trak");
  }
  return {};
}

TEST(CleanApertureTest, InsetsOfAnOffsetApertureAreReported) {
  std::ifstream in(tavrel::test::FixturePath("quicktime.mov"), std::ios::binary);
  const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), {});
  // 300 × 220 inside 320 × 240, moved 4 pixels left and 2 down from the centre.
  const int32_t clap[8] = {300, 1, 220, 1, -4, 1, 2, 1};
  const std::vector<uint8_t> patched = WithCleanAperture(original, clap);
  ASSERT_FALSE(patched.empty());
  char path[] = "/tmp/tavrel-clap-XXXXXX.mov";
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
  EXPECT_EQ(video->GetCleanAperture(), (Rectangle32{12, 8, 6, 14}));

  RObject<CAssetReader2> plain = tavrel::test::OpenFixture("quicktime.mov");
  RObject<CVideoIndexer> pvi(plain->GetVideoIndexer(0));
  RObject<CVideoProperties> pv(pvi->GetProperties());
  EXPECT_TRUE(pv->GetCleanAperture().IsEmpty());
}

TEST(CleanApertureTest, AperturesThatDoNotFitGiveNoInsets) {
  EXPECT_EQ(Av::CleanApertureInsets(1920, 1080, 1888, 1062, 0, 0), (Rectangle32{9, 9, 16, 16}));
  EXPECT_TRUE(Av::CleanApertureInsets(100, 100, 120, 100, 0, 0).IsEmpty());
  EXPECT_TRUE(Av::CleanApertureInsets(100, 100, 80, 80, 50, 0).IsEmpty());
  EXPECT_TRUE(Av::CleanApertureInsets(100, 100, -1, 80, 0, 0).IsEmpty());
}

}  // namespace

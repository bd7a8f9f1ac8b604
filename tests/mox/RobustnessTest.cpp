/*
 * Gives the asset reader damaged files and checks that it neither crashes, nor hangs, nor takes
 * memory for a size that a header merely claims. The first test cuts or flips bits in copies of
 * fixtures, writes each copy to a temporary folder and passes it to Exercise, where a refusal to
 * open is an accepted result. One generator with a fixed seed runs through all the copies, so
 * changing the order or number of copies changes the damage done to the later ones. The second
 * test writes a tiny WAV file and compares the peak memory of the process before and after opening
 * it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "MoxFixtures.h"
#include "mox/reader/CAssetReader2.h"
#include "support/TemporaryFolder.h"

using namespace Quillmarsh::Mox;

namespace {

// A file that cannot be opened gives an empty vector, which the size check in the test then
// reports.
std::vector<uint8_t> ReadFixtureBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Small deterministic generator so that a failing copy can be made again.
struct XorShift {
  // The state must not start at zero, since shifts and XORs of zero give zero for ever.
  uint64_t s;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

// Opens a damaged file and touches everything the reading side offers; nothing may crash or hang.
void Exercise(const std::string& path) {
  RObject<CString> s(new CString(path.c_str()));
  RObject<CAssetReader2> reader(new CAssetReader2);
  if (reader->Open(s.get()) != kOK) return;
  RObject<CContainerReader> container(reader->GetContainerReader());
  // A failed ASSERT leaves only this function, so the caller has to ask HasFatalFailure before it
  // goes on.
  ASSERT_TRUE(container);
  RObject<CDictionary<CString, CByteArray>> metadata(container->GetProperties());
  for (long i = 0; i < reader->GetVideoMediaCount(); ++i) {
    RObject<CVideoIndexer> vi(reader->GetVideoIndexer(i));
    RObject<CVideoProperties> p(vi->GetProperties());
    CTimeCode tc;
    vi->GetFirstSampleTimeCode(tc);
    tc.ToString(nullptr, ';');
  }
  for (long i = 0; i < reader->GetAudioMediaCount(); ++i) {
    RObject<CAudioIndexer> ai(reader->GetAudioIndexer(i));
    RObject<CAudioProperties> p(ai->GetProperties());
    int8_t labels[16];
    int32_t count;
    CAssetReader2::GetLabelsForProperties(labels, count, p.get());
  }
  // The limit turns an indexer that hangs into a failed test. Subtitle durations and bit rates are
  // read only after this wait.
  ASSERT_EQ(reader->WaitForIndexer(60000), kOK) << path;
  for (long i = 0; i < reader->GetSubtitleMediaCount(); ++i) {
    RObject<CSubtitleIndexer> si(reader->GetSubtitleIndexer(i));
    si->GetDuration();
    si->GetBitRate();
  }
}

TEST(RobustnessTest, TruncatedAndBitFlippedCopiesNeverCrash) {
  const tavrel::test::TemporaryFolder folder("tavrel-damaged");
  ASSERT_FALSE(folder.Path().empty());
  struct Source {
    const char* name;
    int copies;
  };
  // The copies add up to 280, the number expected at the end, so both have to change together.
  const Source sources[] = {{"quicktime.mov", 80}, {"dropframe.mov", 40}, {"captions.mov", 40}, {"mpeg2.ts", 40},
                            {"tone.wav", 30},      {"audio30.mka", 30},   {"prores.mov", 20}};
  XorShift rng{0x9E3779B97F4A7C15ull};
  int opened = 0;
  for (const Source& source : sources) {
    const std::vector<uint8_t> original = ReadFixtureBytes(tavrel::test::FixturePath(source.name));
    ASSERT_GT(original.size(), 1000u) << source.name;
    for (int k = 0; k < source.copies; ++k) {
      std::vector<uint8_t> bytes = original;
      // Even copies are cut and odd ones get flipped bits. Of 80 copies, number 40 is cut at 41/81
      // of the file, while number 42 keeps between 8 and 4103 bytes.
      if (k % 2 == 0) {
        // Cut at a point spread over the file, denser near the header.
        const size_t cut =
            k % 4 == 0 ? original.size() * size_t(k + 1) / size_t(source.copies + 1) : 8 + rng.Next() % 4096;
        // Without the minimum, a cut point beyond the end of a short fixture would lengthen the
        // copy with zeros.
        bytes.resize(std::min(cut, bytes.size()));
      } else {
        // Flip bits, mostly in the first 64 KiB where the headers are.
        const int flips = 1 + int(rng.Next() % 24);
        for (int f = 0; f < flips; ++f) {
          // Flips 0, 3, 6 and so on may land anywhere in the file; the two after each of them stay
          // within the first 65536 bytes.
          const size_t span = std::min<size_t>(bytes.size(), f % 3 ? 65536 : bytes.size());
          bytes[rng.Next() % span] ^= uint8_t(1u << (rng.Next() % 8));
        }
      }
      const std::string path = folder.At(std::to_string(k) + "-" + source.name);
      {
        // The inner block closes the stream, and so writes out its buffer, before the reader opens
        // the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      }
      SCOPED_TRACE(path);
      Exercise(path);
      if (HasFatalFailure()) return;
      std::remove(path.c_str());
      // Counts copies that went through Exercise, including those the reader refused to open.
      ++opened;
    }
  }
  EXPECT_EQ(opened, 280);
}

}  // namespace

#include <sys/resource.h>

namespace {

// Linux gives ru_maxrss in KiB. It is a peak that does not fall when memory is freed, so a
// difference of two readings shows only growth beyond the earlier peak.
long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(RobustnessTest, HeaderSizesDoNotDriveAllocations) {
  // 84 bytes of WAV whose RIFF INFO list claims a 2 GiB text chunk.
  const unsigned char wav[] = {0x52, 0x49, 0x46, 0x46, 0xc6, 0x0c, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d,
                               0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x09, 0x01, 0x27, 0x00, 0x40, 0x9f, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0xf8, 0x4c, 0x49, 0x53, 0x54, 0x1a, 0x00,
                               0x0a, 0x9d, 0x49, 0x4e, 0x46, 0x4f, 0x49, 0x53, 0x46, 0x54, 0x0e, 0x00, 0x00, 0x00,
                               0x4c, 0x61, 0x76, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54, 0x30, 0x00,
                               0x64, 0x61, 0x74, 0x61, 0x80, 0xbe, 0x63, 0x3e, 0x63, 0x63, 0x68, 0x65, 0x63, 0x6b};
  // mkstemps replaces the six X characters in place, so this must be a writable array; the 4
  // passed below is the length of ".wav", which it keeps.
  char path[] = "/tmp/tavrel-info-XXXXXX.wav";
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, wav, sizeof wav), ssize_t(sizeof wav));
  close(fd);
  const long before = PeakResidentKiB();
  RObject<CString> s(new CString(path));
  RObject<CAssetReader2> reader(new CAssetReader2);
  EXPECT_LT(reader->Open(s.get()), 0);
  std::remove(path);
  // The limit is 256 * 1024 KiB, or 256 MiB, an eighth of the size the chunk claims.
  EXPECT_LT(PeakResidentKiB() - before, 256L * 1024);  // FFmpeg alone would zero-fill 2 GiB
}

}  // namespace

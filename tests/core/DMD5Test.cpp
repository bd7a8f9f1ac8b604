/*
 * Tests the MD5 digest class together with the helpers for UUIDs and the operating system version.
 * Data is fed to a DMD5 with Add, in blocks of any size, and Finalize returns the raw bytes and
 * leaves the object ready for a new digest. The static Create and CreateAsHexString do the same in
 * one call and serve as the reference for the step-by-step use.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/util/DMD5.h"
#include "core/util/SystemInfo.h"

namespace {

constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

TEST(DMD5Test, DigestOfNothing) {
  EXPECT_EQ(Zell::DMD5::CreateAsHexString(""), kEmptyDigest);
  // An empty file is read without a single Add: it still gets the true checksum.
  Zell::DMD5 md5;
  EXPECT_EQ(Zell::DMD5::AsHexString(md5.Finalize()), kEmptyDigest);
  // A length of zero adds nothing, whatever the pointer holds. The second Finalize on the same
  // object also shows that the first one left no state behind.
  md5.Add("ignored", 0);
  EXPECT_EQ(Zell::DMD5::AsHexString(md5.Finalize()), kEmptyDigest);
}

TEST(DMD5Test, KnownDigests) {
  EXPECT_EQ(Zell::DMD5::CreateAsHexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Zell::DMD5::CreateAsHexString("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
  // The raw digest has 16 bytes; each becomes two characters, so the hex form has 32.
  EXPECT_EQ(Zell::DMD5::Create("abc").size(), 16u);
}

TEST(DMD5Test, BlockBoundariesDoNotMatter) {
  Zell::DMD5 md5;
  md5.Add("ab", 2);
  md5.Add("c", 1);
  EXPECT_EQ(md5.Finalize(), Zell::DMD5::Create("abc"));
}

TEST(DMD5Test, FinalizeStartsANewDigest) {
  Zell::DMD5 md5;
  md5.Add("abc", 3);
  const auto first = md5.Finalize();
  // The length is that of the text without its closing zero; counting 44 would give another
  // digest.
  md5.Add("The quick brown fox jumps over the lazy dog", 43);
  const auto second = md5.Finalize();
  EXPECT_EQ(first, Zell::DMD5::Create("abc"));
  EXPECT_EQ(Zell::DMD5::AsHexString(second), "9e107d9d372bb6826bd81d3542a419d6");
}

// A null pointer with a positive length and a valid pointer with a negative length are both
// ignored, so the digest stays that of no data.
TEST(DMD5Test, BadInputFeedsNothing) {
  Zell::DMD5 md5;
  md5.Add(nullptr, 10);
  md5.Add("abc", -3);
  EXPECT_EQ(Zell::DMD5::AsHexString(md5.Finalize()), kEmptyDigest);
}

TEST(DMD5Test, BinaryDataWithZeros) {
  // The explicit length keeps the zero byte; without it the string would end after "a", the very
  // mix-up the last check rules out.
  const std::string data("a\0b", 3);
  Zell::DMD5 md5;
  md5.Add(data.data(), 3);
  EXPECT_EQ(md5.Finalize(), Zell::DMD5::Create(data));
  EXPECT_NE(Zell::DMD5::Create(data), Zell::DMD5::Create("a"));
}

TEST(DMD5Test, HexString) {
  // Bytes below 0x10 keep their leading zero: 0x0f becomes "0f", not "f".
  EXPECT_EQ(Zell::DMD5::AsHexString({0x00, 0x0f, 0xab}), "000fab");
  EXPECT_EQ(Zell::DMD5::AsHexString({}), "");
}

TEST(CreateUUIDTest, NewLowercaseIdentifiers) {
  // The fixed 4 and the [89ab] mark a random UUID of version 4 in its standard variant.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    const std::string uuid = Zell::CreateUUID();
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 16u);
}

TEST(OperatingSystemVersionTest, FourNumbers) {
  EXPECT_TRUE(std::regex_match(Zell::OperatingSystemVersion(), std::regex("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")))
      << Zell::OperatingSystemVersion();
}

// Reading takes at most four numbers and stops at the first text that does not continue them:
// "6.1.0-18-amd64" yields 6, 1 and 0, and the missing fourth becomes 0. Leading zeros are dropped,
// so "06.01" gives 6.1.0.0.
TEST(OperatingSystemVersionTest, FromRelease) {
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease("6.1.0-18-amd64"), "6.1.0.0");
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease("5.15.133.1-microsoft-standard-WSL2"), "5.15.133.1");
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease("6.8"), "6.8.0.0");
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease("1.2.3.4.5"), "1.2.3.4");
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease("06.01"), "6.1.0.0");
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease(""), "0.0.0.0");
  EXPECT_EQ(Zell::OperatingSystemVersionFromRelease("garbage"), "0.0.0.0");
}

}  // namespace

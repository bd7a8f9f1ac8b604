// The metadata.xml of a fixed package, text for text: a full asset with a captions file and two
// chapters, one with an image. The image's size and checksum depend on the JPEG writer and are
// filled into the expected text from the file itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PackageTestSupport.h"
#include "core/util/Localize.h"

namespace {

using Tavrel::SiTunesStorePackageAsset;
using tavrel::test::Chapter;
using tavrel::test::ChapterImage;
using tavrel::test::Md5Sum;
using tavrel::test::TemporaryFolder;

class GoldenMetadataTest : public tavrel::test::PackageTest {};

TEST_F(GoldenMetadataTest, AFixedPackageGivesTheReviewedMetadata) {
  settings->providerName = std::string("Quillmarsh & Sons <Films>");
  settings->locale = std::string("de_DE");
  settings->titleLocale = std::string("fr_FR");
  settings->movieName = std::string("Golden Film.mov");
  settings->titleTimecodeType = Tavrel::SiTunesStorePackageSettings::TimecodeType::NonDrop25;
  settings->crop = Zell::DThickness(0, 21.5, 0, 20.4);
  auto captions = DataFile(SiTunesStorePackageAsset::DataFileType::Captions,
                           SourceFile("golden.scc", "Scenario_V1.0\n\n00:59:58:00\t9420 9420\n"), "en_US");
  captions->captionTimecodeOffset = std::string("00:59:58:00");
  settings->secondaryFiles = {captions};
  settings->chapters = {Chapter("Opening", 0, nullptr), Chapter("The \"Storm\"", 1510, ChapterImage(Qt::darkGreen))};
  MakePackage("Golden_Film", "golden movie\n");
  ASSERT_TRUE(writer->WriteMetadata());

  std::string expected =
      TemporaryFolder::Read(std::string(TAVREL_SOURCE_DIR) + "/tests/document/data/golden-metadata.xml");
  ASSERT_FALSE(expected.empty());
  const std::string image = InPackage("chapter1.jpg");
  Zell::std_string_replace(expected, "@CHAPTER1_SIZE@", std::to_string(std::filesystem::file_size(image)));
  Zell::std_string_replace(expected, "@CHAPTER1_MD5@", Md5Sum(image));
  EXPECT_EQ(TemporaryFolder::Read(InPackage("metadata.xml")), expected);
}

}  // namespace

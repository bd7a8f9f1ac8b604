// The package writer: names and their check, the folder, the files of a package with their sizes
// and checksums, and the failures that leave a package without its metadata.

#include "document/package/SiTunesStorePackager.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PackageTestSupport.h"
#include "core/util/DPath.h"
#include "core/xml/DXml.h"
#include "mox/MoxFixtures.h"
#include "support/LogCapture.h"
#include "views/alert/DAlert.h"

namespace {

using Tavrel::SiTunesStorePackageAsset;
using Tavrel::SiTunesStorePackager;
using Tavrel::SiTunesStorePackageSettings;
using tavrel::test::Chapter;
using tavrel::test::ChapterImage;
using tavrel::test::LogCapture;
using tavrel::test::Md5Sum;
using DataFileType = SiTunesStorePackageAsset::DataFileType;
namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) { return tavrel::test::TemporaryFolder::Read(path); }

// The parsed metadata.xml of the package, or null.
std::shared_ptr<Zell::DXml> Metadata(const std::string& path) {
  const std::string text = FileBytes(path);
  return text.empty() ? nullptr : Zell::DXml::Create(text);
}

std::vector<std::shared_ptr<Zell::DXml>> Children(const std::shared_ptr<Zell::DXml>& element, const std::string& tag) {
  std::vector<std::shared_ptr<Zell::DXml>> list;
  for (int i = 0; element; ++i) {
    auto child = element->ChildByTag(tag, i);
    if (!child) break;
    list.push_back(child);
  }
  return list;
}

// Every data file and artwork file of the metadata: its name, size and checksum.
struct Listed {
  std::string name, size, md5, type;
};
void CollectListed(const std::shared_ptr<Zell::DXml>& node, std::vector<Listed>& out) {
  if (!node) return;
  if (node->Tag() == "data_file" || node->Tag() == "artwork_file") {
    auto checksum = node->ChildByTag("checksum");
    out.push_back({node->ChildByTag("file_name") ? node->ChildByTag("file_name")->Value() : "",
                   node->ChildByTag("size") ? node->ChildByTag("size")->Value() : "", checksum ? checksum->Value() : "",
                   checksum ? checksum->Attribute("type") : ""});
  }
  for (auto* child = node->GetNode() ? node->GetNode()->first_node() : nullptr; child; child = child->next_sibling())
    if (child->type() == rapidxml::node_element) CollectListed(node->Wrap(child), out);
}

std::vector<std::string> CommentsOf(const std::shared_ptr<Zell::DXml>& element) {
  std::vector<std::string> comments;
  if (!element || !element->GetNode()) return comments;
  for (auto* n = element->GetNode()->first_node(); n; n = n->next_sibling())
    if (n->type() == rapidxml::node_comment) comments.emplace_back(n->value(), n->value_size());
  return comments;
}

// --- Names ---

TEST(SanitizeVendorIdTest, KeepsLettersDigitsAndUnderscoresAtLeastSixLong) {
  const std::pair<const char*, const char*> cases[] = {
      {"My Movie", "My_Movie"},     {"ab", "ab0000"},      {"_x-y", "x_y000"}, {"", "000000"}, {"__", "000000"},
      {"Caf\xc3\xa9 1", "Caf___1"}, {"Movie_1", "Movie_1"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(SiTunesStorePackager::SanitizeVendorId(text), expected) << text;
}

class PackagerNamesTest : public tavrel::test::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }
  void TearDown() override { Zell::DAlert::SetModalRunner(nullptr); }

  // Every alert is recorded and answered with the button of that title (none: closed).
  void AnswerAlertsWith(const QString& answer) {
    Zell::DAlert::SetModalRunner([this, answer](QDialog& dialog) {
      titles.push_back(dialog.windowTitle().toStdString());
      for (int n = 1;; ++n) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
        if (!button) break;
        if (button->text() == answer) {
          button->click();
          return;
        }
      }
      dialog.reject();
    });
  }

  std::vector<std::string> titles;
};

TEST_F(PackagerNamesTest, TheValidatorRefusesNamesThatSanitisingChanges) {
  AnswerAlertsWith("OK");
  auto validate = writer->NameValidator();
  ASSERT_TRUE(validate);
  for (const char* name : {"Movie 1.itmsp", "Abc.itmsp", "_Abcdefg.itmsp"}) {
    titles.clear();
    EXPECT_FALSE(validate(root.At(name))) << name;
    EXPECT_EQ(titles, std::vector<std::string>{"Invalid iTunes Store Package Name"}) << name;
  }
  titles.clear();
  EXPECT_TRUE(validate(root.At("Movie_1.itmsp")));
  EXPECT_TRUE(titles.empty());
}

TEST_F(PackagerNamesTest, AnExistingPackageIsReplacedOnlyWhenTheUserSaysYes) {
  root.MakeFolder("Movie_1.itmsp");
  auto validate = writer->NameValidator();
  AnswerAlertsWith("No");
  EXPECT_FALSE(validate(root.At("Movie_1.itmsp")));
  AnswerAlertsWith("Yes");
  EXPECT_TRUE(validate(root.At("Movie_1.itmsp")));
  EXPECT_EQ(titles, (std::vector<std::string>{"Replace iTunes Store Package", "Replace iTunes Store Package"}));
  EXPECT_TRUE(fs::is_directory(root.At("Movie_1.itmsp"))) << "the folder goes only when the export starts";
}

TEST_F(PackagerNamesTest, LayoutFollowsThePathAndTheMovieNameStaysAPlainFileName) {
  EXPECT_EQ(writer->PackageFolderPath(), "");
  EXPECT_EQ(writer->MovieFilePath(), "");
  writer->SetPath(root.At("My Package.mov"));
  EXPECT_EQ(writer->PackageName(), "My_Package.itmsp");
  EXPECT_EQ(writer->VendorId(), "My_Package");
  EXPECT_EQ(writer->PackageFolderPath(), root.At("My_Package.itmsp"));
  EXPECT_EQ(writer->MovieFilePath(), root.At("My_Package.itmsp/My_Film.mov"));
  EXPECT_EQ(writer->FileExtension(), "itmsp");
  EXPECT_EQ(writer->FileTypeName(), "iTunes Store Package");

  const std::pair<const char*, const char*> names[] = {{"Film", "Film.mov"},
                                                       {"../../etc/Evil Film.mp4", "Evil_Film.mov"},
                                                       {"..", "My_Package.mov"},
                                                       {"a/..", "My_Package.mov"},
                                                       {"/", "My_Package.mov"}};
  for (const auto& [name, file] : names) {
    settings->movieName = std::string(name);
    EXPECT_EQ(writer->MovieFilePath(), root.At(std::string("My_Package.itmsp/") + file)) << name;
  }
}

TEST_F(PackagerNamesTest, AnEmptyMovieNameIsFilledFromTheFirstPathThatNamesAPackage) {
  settings->movieName = std::string();
  writer->SetPath(std::string());
  EXPECT_EQ(settings->movieName(), "");
  writer->SetPath(root.At("Summer_Film.mov"));
  EXPECT_EQ(settings->movieName(), "Summer_Film.mov");
  writer->SetPath(root.At("Winter_Film.itmsp"));
  EXPECT_EQ(settings->movieName(), "Summer_Film.mov");
}

// --- The folder ---

TEST_F(PackagerNamesTest, RemovingTheOldPackageLeavesAnEmptyFolder) {
  root.Write("Old_Film.itmsp/old/metadata.xml", "old");
  writer->SetPath(root.At("Old_Film.itmsp"));
  ASSERT_TRUE(writer->RemoveOldPackageFolder());
  EXPECT_TRUE(fs::is_directory(writer->PackageFolderPath()));
  EXPECT_TRUE(fs::is_empty(writer->PackageFolderPath()));
}

TEST_F(PackagerNamesTest, AFolderHoldingASourceIsRefusedAndTheSourceSurvives) {
  const std::string media = root.Write("Old_Film.itmsp/source.mov", "the source");
  writer->SetPath(root.At("Old_Film.itmsp"));
  // Also by another spelling of the folder: a link to it.
  fs::create_directory_symlink(root.At("Old_Film.itmsp"), root.At("link"));
  for (const std::string& source :
       {media, root.At("link/source.mov"), root.At("sources/../Old_Film.itmsp/source.mov")}) {
    LogCapture log;
    writer->SetSourcePath(source);
    EXPECT_FALSE(writer->RemoveOldPackageFolder()) << source;
    EXPECT_TRUE(log.Contains("holds the source file")) << log.Text();
    EXPECT_EQ(FileBytes(media), "the source");
  }
  writer->SetSourcePath(root.Write("elsewhere/source.mov", "x"));
  settings->secondaryFiles = {DataFile(DataFileType::Audio, root.Write("Old_Film.itmsp/audio.wav", "a"), "en_US")};
  EXPECT_FALSE(writer->RemoveOldPackageFolder());
  EXPECT_EQ(FileBytes(root.At("Old_Film.itmsp/audio.wav")), "a");
  settings->secondaryFiles = std::vector<std::shared_ptr<SiTunesStorePackageAsset>>();
  EXPECT_TRUE(writer->RemoveOldPackageFolder());
  EXPECT_FALSE(fs::exists(media));
}

// --- Packages ---

class PackageFilesTest : public tavrel::test::PackageTest {};

TEST_F(PackageFilesTest, AFullPackageListsEveryFileWithItsSizeAndChecksum) {
  const std::string movieBytes = FileBytes(tavrel::test::FixturePath("store-prores-hq.mov"));
  ASSERT_GT(movieBytes.size(), 65536u * 3) << "the fixture spans several reads";
  const std::string audio = tavrel::test::FixturePath("store-audio.wav");
  settings->secondaryFiles = {DataFile(DataFileType::Audio, audio, "fr_FR")};
  settings->titleLocale = std::string();
  settings->crop = Zell::DThickness(10.5, 2.4, 0, 7.5);
  settings->chapters = {Chapter("One", 0, nullptr), Chapter("Two", 250, ChapterImage(Qt::red)),
                        Chapter("Three", 500, ChapterImage(Qt::blue))};
  MakePackage("Summer_Film", movieBytes);
  ASSERT_TRUE(writer->WriteMetadata());

  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(writer->PackageFolderPath()))
    files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"My_Film.mov", "chapter1.jpg", "chapter2.jpg", "metadata.xml",
                                             "store-audio.wav"}));
  for (const char* image : {"chapter1.jpg", "chapter2.jpg"})
    EXPECT_EQ(FileBytes(InPackage(image)).substr(0, 3), "\xff\xd8\xff");

  const std::string text = FileBytes(InPackage("metadata.xml"));
  EXPECT_EQ(text.substr(0, text.find('\n')), R"(<?xml version="1.0" encoding="UTF-8"?>)");
  auto metadata = Metadata(InPackage("metadata.xml"));
  ASSERT_TRUE(metadata);
  std::vector<Listed> listed;
  CollectListed(metadata, listed);
  ASSERT_EQ(listed.size(), 4u);
  for (const Listed& item : listed) {
    EXPECT_EQ(item.type, "md5");
    EXPECT_EQ(item.md5.size(), 32u);
    EXPECT_EQ(item.md5, Md5Sum(InPackage(item.name))) << item.name;
    EXPECT_EQ(item.size, std::to_string(fs::file_size(InPackage(item.name)))) << item.name;
  }
  EXPECT_EQ(listed[0].name, "My_Film.mov");
  EXPECT_EQ(listed[1].name, "store-audio.wav");
  EXPECT_EQ(listed[2].name, "chapter1.jpg");
  EXPECT_EQ(listed[3].name, "chapter2.jpg");

  auto package = metadata->ChildByTag("package");
  auto asset = package->ChildByTag("assets")->ChildByTag("asset");
  auto movie = asset->ChildByTag("data_file");
  EXPECT_EQ(movie->ChildByTag("locale")->Attribute("name"), "en-US");
  std::vector<std::pair<std::string, std::string>> crop;
  for (const auto& attribute : Children(movie, "attribute"))
    crop.emplace_back(attribute->Attribute("name"), attribute->Value());
  EXPECT_EQ(crop, (std::vector<std::pair<std::string, std::string>>{
                      {"crop.left", "11"}, {"crop.right", "0"}, {"crop.top", "2"}, {"crop.bottom", "8"}}));
  auto audioFile = asset->ChildByTag("data_file", 1);
  EXPECT_EQ(audioFile->Attribute("role"), "audio");
  EXPECT_EQ(audioFile->ChildByTag("locale")->Attribute("name"), "fr-FR");
  auto chapters = Children(asset->ChildByTag("chapters"), "chapter");
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0]->ChildByTag("artwork_file"), nullptr);
  EXPECT_EQ(chapters[1]->ChildByTag("start_time")->Value(), "00:00:08;10") << "frame 250 as drop-frame 29.97";
  EXPECT_EQ(chapters[2]->ChildByTag("titles")->ChildByTag("title")->Attribute("locale"), "en-US");
}

TEST_F(PackageFilesTest, APreviewNamesItsTerritoryAndListsOnlyTheMovie) {
  settings->assetType = SiTunesStorePackageSettings::AssetType::Preview;
  settings->secondaryFiles = {DataFile(DataFileType::Audio, SourceFile("a.wav", "audio"), "en_US")};
  settings->chapters = {Chapter("One", 0, ChapterImage(Qt::red))};
  MakePackage("Trailer_1", "a preview movie");
  ASSERT_TRUE(writer->WriteMetadata());
  auto metadata = Metadata(InPackage("metadata.xml"));
  ASSERT_TRUE(metadata);
  auto assets = metadata->ChildByTag("package")->ChildByTag("assets");
  auto asset = assets->ChildByTag("asset");
  EXPECT_EQ(asset->Attribute("type"), "preview");
  EXPECT_EQ(asset->ChildByTag("territories")->ChildByTag("territory")->Value(), "WW");
  EXPECT_EQ(Children(asset, "data_file").size(), 1u);
  EXPECT_EQ(asset->ChildByTag("chapters"), nullptr);
  EXPECT_TRUE(CommentsOf(assets).empty());
  EXPECT_TRUE(CommentsOf(asset->ChildByTag("data_file")).empty());
  EXPECT_FALSE(fs::exists(InPackage("a.wav")));
  EXPECT_FALSE(fs::exists(InPackage("chapter1.jpg")));
}

TEST_F(PackageFilesTest, ThePackagingThreadWritesThePackage) {
  settings->secondaryFiles = {DataFile(DataFileType::Captions, SourceFile("film.scc", "Scenario_V1.0\n"), "en_US")};
  settings->chapters = {Chapter("One", 0, ChapterImage(Qt::green))};
  MakePackage("Threaded_Film", "the movie");
  auto owner = Zell::DCreate<Zell::DObject>();
  writer->AttachSession(owner, [](double, bool&) {});
  bool written = false;
  std::thread packaging([&] { written = writer->WriteMetadata(); });
  packaging.join();
  EXPECT_TRUE(written);
  EXPECT_TRUE(fs::exists(InPackage("metadata.xml")));
  EXPECT_EQ(Md5Sum(InPackage("film.scc")), Md5Sum(root.At("sources/film.scc")));
}

// --- Failures ---

TEST_F(PackageFilesTest, AnEmptyMovieLeavesNoMetadata) {
  MakePackage("Empty_Film", "");
  LogCapture log;
  EXPECT_FALSE(writer->WriteMetadata());
  EXPECT_FALSE(fs::exists(InPackage("metadata.xml")));
  EXPECT_TRUE(log.Contains("CreateHashForFilePath: Fail file size 0 for " + writer->MovieFilePath())) << log.Text();
  EXPECT_TRUE(log.Contains("Unable to hash primary movie file for iTunes Store Package.")) << log.Text();
}

TEST_F(PackageFilesTest, ADataFileThatCannotBeCopiedOrWouldReplaceAFileFailsThePackage) {
  const struct {
    const char* name;
    std::vector<std::string> sources;
    const char* logged;
  } cases[] = {
      {"missing", {root.At("sources/missing.wav")}, "Unable to copy additional data file"},
      {"folder", {root.MakeFolder("sources/folder.wav")}, "Unable to copy additional data file"},
      {"empty path", {std::string()}, ""},
      {"movie's name", {SourceFile("My_Film.mov", "other")}, "would replace a file of the iTunes Store Package"},
      {"metadata's name", {SourceFile("metadata.xml", "<x/>")}, "would replace a file of the iTunes Store Package"},
      {"twice", {SourceFile("a.wav", "one"), root.Write("other/a.wav", "two")}, "would replace a file"},
  };
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<SiTunesStorePackageAsset>> files;
    for (const std::string& source : c.sources) files.push_back(DataFile(DataFileType::Audio, source, "en_US"));
    settings->secondaryFiles = files;
    MakePackage("Film_With_Audio", "the movie");
    LogCapture log;
    EXPECT_FALSE(writer->WriteMetadata()) << c.name;
    EXPECT_FALSE(fs::exists(InPackage("metadata.xml"))) << c.name;
    EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << log.Text();
    EXPECT_EQ(FileBytes(writer->MovieFilePath()), "the movie") << c.name;
  }
  EXPECT_EQ(FileBytes(InPackage("a.wav")), "one") << "the earlier data file is kept";
}

TEST_F(PackageFilesTest, AChapterImageThatCannotBeWrittenFailsThePackage) {
  settings->chapters = {Chapter("Blank", 0, Zell::DCreate<Zell::DImage>()), Chapter("Red", 25, ChapterImage(Qt::red))};
  MakePackage("Film_Chapters", "the movie");
  LogCapture log;
  EXPECT_FALSE(writer->WriteMetadata());
  EXPECT_TRUE(log.Contains("Unable to create chapter image file at " + InPackage("chapter1.jpg") + ".")) << log.Text();
  EXPECT_TRUE(fs::exists(InPackage("chapter2.jpg"))) << "the remaining chapters are still written";
  EXPECT_FALSE(fs::exists(InPackage("metadata.xml")));

  // A data file that took a chapter image's name is not replaced by the image either.
  settings->chapters = {Chapter("Red", 25, ChapterImage(Qt::red))};
  settings->secondaryFiles = {DataFile(DataFileType::Subtitles, SourceFile("chapter1.jpg", "subtitles"), "en_US")};
  MakePackage("Film_Chapters", "the movie");
  EXPECT_FALSE(writer->WriteMetadata());
  EXPECT_EQ(FileBytes(InPackage("chapter1.jpg")), "subtitles");
}

// --- Checksums ---

class HashTest : public tavrel::test::PackageTest {};

TEST_F(HashTest, HashesTheWholeFileAndFailsOnWhatCannotBeRead) {
  std::string bytes(3 * 65536 + 17, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 65536);
  const std::string path = SourceFile("odd.bin", bytes);
  std::string digest;
  EXPECT_FALSE(writer->CreateHashForFilePath(path, nullptr));
  ASSERT_TRUE(writer->CreateHashForFilePath(path, &digest));
  EXPECT_EQ(digest, Md5Sum(path));

  LogCapture log;
  EXPECT_FALSE(writer->CreateHashForFilePath(root.At("nothing"), &digest));
  EXPECT_TRUE(log.Contains("CreateHashForFilePath: Cannot open " + root.At("nothing"))) << log.Text();
  // A folder opens but cannot be read: a read error is a failure, not an end.
  const std::string folder = root.MakeFolder("folder");
  EXPECT_FALSE(writer->CreateHashForFilePath(folder, &digest));
}

TEST_F(HashTest, ACancelOrAGoneOwnerEndsHashingALargeMovie) {
  MakePackage("Large_Film", "x");
  ASSERT_EQ(truncate(writer->MovieFilePath().c_str(), 200LL << 20), 0);
  auto owner = Zell::DCreate<Zell::DObject>();
  std::vector<double> reports;
  writer->AttachSession(owner, [&](double done, bool& cancel) {
    reports.push_back(done);
    cancel = true;
  });
  {
    LogCapture log;
    EXPECT_FALSE(writer->WriteMetadata());
    EXPECT_TRUE(log.Contains("CreateHashForFilePath : User cancelled for " + writer->MovieFilePath())) << log.Text();
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_DOUBLE_EQ(reports[0], 1026.0 * 65536 / double(200 << 20));
  EXPECT_FALSE(fs::exists(InPackage("metadata.xml")));

  owner.reset();
  LogCapture log;
  EXPECT_FALSE(writer->WriteMetadata());
  EXPECT_TRUE(log.Contains("CreateHashForFilePath: No callback object for " + writer->MovieFilePath())) << log.Text();
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace

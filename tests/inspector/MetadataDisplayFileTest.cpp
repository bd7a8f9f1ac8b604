// The metadata display files: a folder of the user's own, line feeds as CR LF, and a replacement that
// never follows a link planted under the file's name.

#include "inspector/metadata/SMetadataDisplayFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "support/TemporaryFolder.h"

namespace {

// Reads in binary so that the CR LF pairs arrive as stored. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Uses lstat, so a link is described as a link and fails S_ISREG and S_ISDIR even when its target
// would pass. A missing path gives 0, which fails both too.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// The runtime folder of the test's own for the time of a test.
class MetadataDisplayFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runtime_.Path().empty());
    chmod(runtime_.Path().c_str(), 0700);
    // Copied before setenv changes the variable. It stays empty when there was none, so TearDown
    // can tell an unset variable from one set to nothing.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (previous_)
      setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  tavrel::test::TemporaryFolder runtime_{"tavrel-metadata-runtime"};
  tavrel::test::TemporaryFolder elsewhere_{"tavrel-metadata-elsewhere"};
  std::optional<std::string> previous_;
};

TEST_F(MetadataDisplayFileTest, WritesInAPrivateFolderOfTheRuntimeFolderWithCrLfLineEnds) {
  const std::string path = SMetadataDisplayFile::Write("org.example.metadata.html", "<p>one</p>\n<p>two</p>\n");
  ASSERT_EQ(path, runtime_.At("metadata/org.example.metadata.html"));
  EXPECT_EQ(ModeOf(runtime_.At("metadata")) & 0777, 0700u);
  EXPECT_TRUE(S_ISREG(ModeOf(path)));
  EXPECT_EQ(ModeOf(path) & 0777, 0600u);
  EXPECT_EQ(ReadBytes(path), "<p>one</p>\r\n<p>two</p>\r\n");
  // The next display replaces the file whole.
  EXPECT_EQ(SMetadataDisplayFile::Write("org.example.metadata.html", "x"), path);
  // The second text is shorter than the first, so a write over the old bytes without cutting the
  // file would leave a tail here.
  EXPECT_EQ(ReadBytes(path), "x");
  // Every line feed gets its carriage return, as a text-mode write gives it.
  EXPECT_EQ(SMetadataDisplayFile::WithCrLf("a\r\nb\n\nc"), "a\r\r\nb\r\n\r\nc");
}

TEST_F(MetadataDisplayFileTest, ALinkPlantedUnderTheNameIsReplacedAndItsTargetLeftAlone) {
  const std::string victim = elsewhere_.Write("victim.txt", "keep me");
  std::filesystem::create_directories(runtime_.At("metadata"));
  // The folder has to be closed to others already, or Write would pass it over and the planted
  // link would not be put to the test.
  chmod(runtime_.At("metadata").c_str(), 0700);
  const std::string planted = runtime_.At("metadata/org.example.metadata.xml");
  ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
  ASSERT_EQ(SMetadataDisplayFile::Write("org.example.metadata.xml", "<x/>\n"), planted);
  EXPECT_EQ(ReadBytes(victim), "keep me");
  EXPECT_TRUE(S_ISREG(ModeOf(planted)));
  EXPECT_EQ(ReadBytes(planted), "<x/>\r\n");
}

TEST_F(MetadataDisplayFileTest, AFolderThatIsNotOursAloneIsNotUsed) {
  struct Case {
    const char* label;
    std::function<void()> plant;
  };
  const std::string folder = runtime_.At("metadata");
  const Case cases[] = {
      {"open to others",
       [&] {
         std::filesystem::create_directories(folder);
         chmod(folder.c_str(), 0755);
       }},
      {"a link to another folder", [&] { symlink(elsewhere_.Path().c_str(), folder.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases plant at the same path, so what the last one left must go first. remove_all
    // deletes a link itself and leaves the folder it points to.
    std::filesystem::remove_all(folder);
    c.plant();
    const std::string path = SMetadataDisplayFile::Write("org.example.metadata.html", "text");
    ASSERT_FALSE(path.empty());
    // rfind from position 0 finds only a match at the start, so this says the path does not lie
    // under the refused folder.
    EXPECT_NE(path.rfind(folder, 0), 0u) << path;
    EXPECT_FALSE(std::filesystem::exists(elsewhere_.At("org.example.metadata.html")));
    // A folder of this run's own instead, made with mkdtemp.
    const std::string made = std::filesystem::path(path).parent_path().string();
    EXPECT_EQ(ModeOf(made) & 0777, 0700u);
    EXPECT_TRUE(S_ISDIR(ModeOf(made)));
    EXPECT_EQ(ReadBytes(path), "text");
  }
}

TEST_F(MetadataDisplayFileTest, ANameWithAFolderPartIsRefused) {
  for (const char* name : {"", ".", "..", "../escape.html", "a/b.html"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SMetadataDisplayFile::Write(name, "text"), "");
  }
  // From the metadata folder, ../escape.html would land directly in the runtime folder, so that is
  // where a stray file would show.
  EXPECT_FALSE(std::filesystem::exists(runtime_.At("escape.html")));
}

}  // namespace

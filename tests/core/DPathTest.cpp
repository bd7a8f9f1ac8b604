/*
 * Checks the DPath helpers: splitting and joining path text, creating, writing, listing and
 * removing files and folders, date strings and the user's standard folders. The text functions run
 * without touching the disk, while the tests on files work in a new temporary folder each.
 * Recursive removal gets the closest look: links are not followed, trees past a depth limit are
 * refused, and the root and home folders are protected. Some tests change settings of the whole
 * process, such as HOME, the time zone, the default locale or the limit of open files, and have to
 * put them back.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include "core/util/DPath.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using Zell::DPath;

struct PathTextCase {
  const char* name;
  // A plain function pointer, so one table can drive the different static functions of DPath that
  // turn one string into another.
  std::string (*operation)(const std::string&);
  std::string path;
  std::string expected;
};

// GoogleTest finds this by argument lookup and prints the case name on failure instead of the
// bytes of the struct.
void PrintTo(const PathTextCase& c, std::ostream* os) { *os << c.name; }

class DPathText : public testing::TestWithParam<PathTextCase> {};

TEST_P(DPathText, Gives) { EXPECT_EQ(GetParam().operation(GetParam().path), GetParam().expected); }

// The extension starts at the last dot of the last path part. "/a/b.tar.gz" therefore splits into
// "/a/b.tar" and "gz", the dot in "/x.y/file" does not count, and a dot at the start of a name, as
// in ".hidden", belongs to the name. The folder of "/a" is "/" rather than empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DPathText,
    testing::Values(
        PathTextCase{"FolderOfFile", DPath::Folder, "/a/b.txt", "/a"},
        PathTextCase{"FolderOfBareName", DPath::Folder, "b.txt", ""},
        PathTextCase{"FolderOfRootEntry", DPath::Folder, "/a", "/"},
        PathTextCase{"FilenameOfBareName", DPath::Filename, "b.txt", "b.txt"},
        PathTextCase{"FilenameOfPath", DPath::Filename, "/a/b.txt", "b.txt"},
        PathTextCase{"ExtensionLast", DPath::Extension, "/a/b.tar.gz", "gz"},
        PathTextCase{"ExtensionNotInFolderName", DPath::Extension, "/x.y/file", ""},
        PathTextCase{"ExtensionOfDotFile", DPath::Extension, "/a/.hidden", ""},
        PathTextCase{"PathWithoutExtension", DPath::PathWithoutExtension, "/a/b.tar.gz", "/a/b.tar"},
        PathTextCase{"PathWithoutExtensionKeepsFolderDot", DPath::PathWithoutExtension, "/home/u/my.videos/clip",
                     "/home/u/my.videos/clip"},
        PathTextCase{"FilenameWithoutExtension", DPath::FilenameWithoutExtension, "/a/b.mov", "b"},
        PathTextCase{"FilenameWithoutExtensionNone", DPath::FilenameWithoutExtension, "/a/b", "b"},
        PathTextCase{"FilenameWithoutExtensionBare", DPath::FilenameWithoutExtension, "b.mov", "b"},
        PathTextCase{"FilenameWithoutExtensionFolderDot", DPath::FilenameWithoutExtension, "/x.y/file", "file"},
        PathTextCase{"FilenameWithoutExtensionDotFile", DPath::FilenameWithoutExtension, "/a/.hidden", ".hidden"}),
    [](const testing::TestParamInfo<PathTextCase>& info) { return std::string(info.param.name); });

// A separator is added only where it is missing, and an empty folder gives the bare name instead
// of a path starting at the root.
TEST(DPathTest, Combine) {
  EXPECT_EQ(DPath::Combine("/a", "b.txt"), "/a/b.txt");
  EXPECT_EQ(DPath::Combine("/a/", "b.txt"), "/a/b.txt");
  EXPECT_EQ(DPath::Combine("", "b.txt"), "b.txt");
}

// The new extension may come with or without its dot and is appended when the path has none. An
// empty one removes the old extension together with the dot.
TEST(DPathTest, ChangeExtension) {
  EXPECT_EQ(DPath::ChangeExtension("/a/b.mov", "png"), "/a/b.png");
  EXPECT_EQ(DPath::ChangeExtension("/a/b.mov", ".png"), "/a/b.png");
  EXPECT_EQ(DPath::ChangeExtension("/a/b", "png"), "/a/b.png");
  EXPECT_EQ(DPath::ChangeExtension("/home/u/my.videos/clip", "png"), "/home/u/my.videos/clip.png");
  EXPECT_EQ(DPath::ChangeExtension("/a/.hidden", "png"), "/a/.hidden.png");
  EXPECT_EQ(DPath::ChangeExtension("/a/b.mov", ""), "/a/b");
}

TEST(DPathTest, HasExtension) {
  EXPECT_TRUE(DPath::HasExtension("clip.MOV", "mov"));
  EXPECT_TRUE(DPath::HasExtension("/a/clip.mov", "MOV"));
  EXPECT_FALSE(DPath::HasExtension("clip", "mov"));
  // The whole extension must match apart from case; neither side may be just the beginning of the
  // other, which this line and the next check in both directions.
  EXPECT_FALSE(DPath::HasExtension("clip.mov", "mo"));
  EXPECT_FALSE(DPath::HasExtension("clip.mo", "mov"));
  EXPECT_FALSE(DPath::HasExtension("/a.mov/clip", "mov"));
}

// Each test works in its own fresh folder, removed afterwards.
class DPathFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrel-dpath-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given, so pattern holds the real
    // folder name afterwards. That is why a writable string is passed and then stored.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code does not throw, so a cleanup problem does not turn into a
    // failure of the test.
    fs::remove_all(root_, error);
  }
  std::string At(const std::string& name) const { return root_ + "/" + name; }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next line of a test looks at it.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened reads as empty
    // text.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
};

TEST_F(DPathFiles, ExistsAndIsFolder) {
  EXPECT_FALSE(DPath::Exists(""));
  EXPECT_TRUE(DPath::Exists(root_));
  Write(At("f"), "x");
  EXPECT_TRUE(DPath::Exists(At("f")));

  bool valid = false;
  EXPECT_TRUE(DPath::IsFolder(root_, valid));
  EXPECT_TRUE(valid);
  EXPECT_FALSE(DPath::IsFolder(At("f"), valid));
  EXPECT_TRUE(valid);
  // Reset so that the true below can only come from this call. A missing path still gives a valid
  // answer, namely that it is no folder.
  valid = false;
  EXPECT_FALSE(DPath::IsFolder(At("missing"), valid));
  EXPECT_TRUE(valid);
}

TEST_F(DPathFiles, CreateFolderLogsOnlyRealFailures) {
  tavrel::test::LogCapture capture;
  EXPECT_TRUE(DPath::CreateFolder(At("a/b/c")));
  EXPECT_TRUE(DPath::IsFolder(At("a/b/c")));
  EXPECT_TRUE(DPath::CreateFolder(At("a/b/c")));  // already there: success, no message
  EXPECT_TRUE(capture.Lines().empty());

  Write(At("file"), "x");
  EXPECT_FALSE(DPath::CreateFolder(At("file")));
  // A folder cannot be made below a plain file. Together with the line above this gives the two
  // log lines counted next.
  EXPECT_FALSE(DPath::CreateFolder(At("file/sub")));
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0], "Failed to create folder: " + At("file") + "\n");
}

TEST_F(DPathFiles, PlaceholderFileIsNewAndNeverFollowsALink) {
  tavrel::test::LogCapture capture;
  EXPECT_TRUE(DPath::CreatePlaceholderFile(At("p")));
  EXPECT_EQ(fs::file_size(At("p")), 0u);
  EXPECT_TRUE(capture.Lines().empty());

  // Creation is exclusive: an existing file is refused and logged, not emptied or reused.
  EXPECT_FALSE(DPath::CreatePlaceholderFile(At("p")));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "failed to create placeholder file: " + At("p") + "\n");

  // A link planted at the name, pointing where the file does not yet exist, is not followed.
  fs::create_symlink(At("target"), At("planted"));
  EXPECT_FALSE(DPath::CreatePlaceholderFile(At("planted")));
  // Opening through the link would have created the target, so its absence shows that the link
  // itself was what blocked the call.
  EXPECT_FALSE(fs::exists(At("target")));

  // The parent folder has to exist already; it is not created on the way.
  EXPECT_FALSE(DPath::CreatePlaceholderFile(At("missing/p")));
}

TEST_F(DPathFiles, WriteFileAtomicallyReplacesAPlantedLink) {
  Write(At("victim"), "keep");
  fs::create_symlink(At("victim"), At("prefs"));
  EXPECT_TRUE(DPath::WriteFileAtomically(At("prefs"), "new text"));
  // The new file takes the place of the link, as a rename does, so the text does not go through to
  // the victim.
  EXPECT_FALSE(fs::is_symlink(At("prefs")));
  EXPECT_EQ(Read(At("prefs")), "new text");
  EXPECT_EQ(Read(At("victim")), "keep");
  // Exactly read and write for the owner, with nothing for group or others.
  EXPECT_EQ(fs::status(At("prefs")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_TRUE(DPath::WriteFileAtomically(At("prefs"), ""));
  EXPECT_EQ(Read(At("prefs")), "");
  // A missing parent folder makes the write fail, and the count below shows that no folder was
  // created for it.
  EXPECT_FALSE(DPath::WriteFileAtomically(At("missing/prefs"), "x"));
  // Nothing but the two files is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
}

TEST_F(DPathFiles, FileSize) {
  Write(At("five"), "12345");
  EXPECT_EQ(DPath::FileSize(At("five")), 5);
  tavrel::test::LogCapture capture;
  // A failure also gives 0, so the result alone does not tell a missing file from an empty one;
  // only the log does.
  EXPECT_EQ(DPath::FileSize(At("missing")), 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  // The number is the system's errno; 2 is ENOENT, no such file.
  EXPECT_EQ(capture.Lines()[0], "Unable to get file size due to error: 2\n");
  // A folder counts as 0, not as the size the system reports for its directory entry.
  EXPECT_EQ(DPath::FileSize(root_), 0);
}

TEST_F(DPathFiles, ContentsOfFolderJoinsEveryEntry) {
  Write(At("one"), "1");
  fs::create_directory(At("two"));
  auto contents = DPath::ContentsOfFolder(root_);
  // The system lists entries in no fixed order, so they are sorted before comparing.
  std::sort(contents.begin(), contents.end());
  // The entries "." and ".." are included, joined to the folder like the others, so a caller that
  // walks down a tree has to skip them.
  EXPECT_EQ(contents, (std::vector<std::string>{At("."), At(".."), At("one"), At("two")}));
  EXPECT_TRUE(DPath::ContentsOfFolder(At("missing")).empty());
  EXPECT_TRUE(DPath::ContentsOfFolder("").empty());
}

TEST_F(DPathFiles, RemoveFileAndFolder) {
  // The result tells whether the file is gone afterwards, so a missing one counts as success.
  EXPECT_TRUE(DPath::RemoveFile(At("missing")));
  Write(At("f"), "x");
  EXPECT_TRUE(DPath::RemoveFile(At("f")));
  EXPECT_FALSE(fs::exists(At("f")));

  fs::create_directory(At("d"));
  // A folder is refused here, even an empty one; RemoveFolder is the call for it.
  EXPECT_FALSE(DPath::RemoveFile(At("d")));
  Write(At("d/inner"), "x");
  EXPECT_FALSE(DPath::RemoveFolder(At("d")));  // not empty
  fs::remove(At("d/inner"));
  EXPECT_TRUE(DPath::RemoveFolder(At("d")));
  EXPECT_TRUE(DPath::RemoveFolder(At("d")));  // nothing there any more

  // A dangling link is removed, not reported as missing.
  fs::create_symlink(At("nowhere"), At("dangling"));
  EXPECT_TRUE(DPath::RemoveFile(At("dangling")));
  // Asks about the link itself. fs::exists would follow it to the missing target and report false
  // even if the link were still there.
  EXPECT_FALSE(fs::is_symlink(At("dangling")));
}

TEST_F(DPathFiles, RemoveFolderRecursivelyLeavesNothing) {
  ASSERT_TRUE(DPath::CreateFolder(At("tree/a/b/c")));
  ASSERT_TRUE(DPath::CreateFolder(At("tree/d")));
  Write(At("tree/top.txt"), "x");
  Write(At("tree/a/b/deep.txt"), "x");
  Write(At("tree/a/b/c/.hidden"), "x");
  // A trailing separator is accepted, and the folder itself goes along with its contents.
  EXPECT_TRUE(DPath::RemoveFolderRecursively(At("tree/")));
  // symlink_status does not follow links, so even a leftover dangling link would count as existing
  // here.
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("tree"))));
  EXPECT_TRUE(DPath::RemoveFolderRecursively(At("tree")));  // missing: true
}

TEST_F(DPathFiles, RemoveFolderRecursivelyNeverFollowsLinks) {
  ASSERT_TRUE(DPath::CreateFolder(At("outside/sub")));
  Write(At("outside/precious.txt"), "keep");
  Write(At("outside/sub/also.txt"), "keep");
  ASSERT_TRUE(DPath::CreateFolder(At("tree/inner")));
  // Links sit at the top of the tree, one level down and on a single file, so the rule is checked
  // at more than one depth. Following any of them would delete content outside the tree.
  fs::create_directory_symlink(At("outside"), At("tree/link"));
  fs::create_directory_symlink(At("outside"), At("tree/inner/link"));
  fs::create_symlink(At("outside/precious.txt"), At("tree/file-link"));

  EXPECT_TRUE(DPath::RemoveFolderRecursively(At("tree")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("tree"))));
  EXPECT_EQ(Read(At("outside/precious.txt")), "keep");
  EXPECT_EQ(Read(At("outside/sub/also.txt")), "keep");

  // A link given as the folder itself is removed, its target kept.
  fs::create_directory_symlink(At("outside"), At("top-link"));
  EXPECT_TRUE(DPath::RemoveFolderRecursively(At("top-link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("top-link"))));
  EXPECT_EQ(Read(At("outside/precious.txt")), "keep");
}

TEST_F(DPathFiles, RemoveFolderRecursivelyRefusesFilesAndDepth) {
  Write(At("file"), "x");
  // A plain file is refused and left alone; this call removes only folders and links.
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("file")));
  EXPECT_TRUE(fs::exists(At("file")));

  ASSERT_TRUE(DPath::CreateFolder(At("tree/a/b")));
  // The second argument is the depth at which the given folder is counted. Starting one past the
  // limit refuses the folder before anything in it is touched.
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("tree"), DPath::kMaxRemoveDepth + 1));
  EXPECT_TRUE(fs::exists(At("tree/a/b")));
  // Starting near the limit, "b" lies one level too deep: the tree stays.
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("tree"), DPath::kMaxRemoveDepth - 1));
  EXPECT_TRUE(fs::exists(At("tree/a/b")));
  // Counted from limit - 2, "a" lies at limit - 1 and "b" exactly at the limit, which is still
  // allowed.
  EXPECT_TRUE(DPath::RemoveFolderRecursively(At("tree"), DPath::kMaxRemoveDepth - 2));
  EXPECT_FALSE(fs::exists(At("tree")));
}

// Lowers the soft limit of open files for its lifetime.
class ScopedOpenFileLimit {
 public:
  explicit ScopedOpenFileLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &previous_);
    rlimit lowered = previous_;
    // Only the soft limit changes, and min keeps it from being raised when it is already lower.
    // The hard limit stays, so the destructor may go back to the old value without special rights.
    lowered.rlim_cur = std::min(limit, previous_.rlim_cur);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~ScopedOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &previous_); }

 private:
  rlimit previous_{};
};

// A chain of `levels` nested folders "d" under the folder, each holding a file; made relative to
// open folders, since the whole path is longer than the system takes.
bool MakeChain(const std::string& folder, int levels) {
  // Only one folder of the chain stays open between rounds, so building it does not depend on the
  // limit of open files.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; fd >= 0 && i < levels; ++i) {
    const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0 || close(file) != 0 || mkdirat(fd, "d", 0700) != 0) break;
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The parent may be closed only after the child has been opened relative to it.
    close(fd);
    fd = next;
    // Success is reported only once the last level has been opened. A failed open leaves fd
    // negative and ends the loop, while the other failures break out with fd still open for the
    // close below.
    if (i == levels - 1 && fd >= 0) return close(fd) == 0;
  }
  if (fd >= 0) close(fd);
  return false;
}

TEST_F(DPathFiles, RemoveFolderRecursivelyRemovesTreesDeeperThanTheOpenFileLimit) {
  // Deeper than the limit of open files and than the longest path the system takes.
  ASSERT_TRUE(DPath::CreateFolder(At("deep")));
  // Each level adds "/d", so 2100 levels make over 4200 characters, beyond the 4096 that Linux
  // takes as one path. Removal therefore cannot rely on whole path names.
  ASSERT_TRUE(MakeChain(At("deep"), 2100));
  // With 128 descriptors for 2100 levels, removal cannot keep each level open either. The old
  // limit is back when the test body ends, before TearDown.
  ScopedOpenFileLimit limit(128);
  tavrel::test::LogCapture capture;
  EXPECT_TRUE(DPath::RemoveFolderRecursively(At("deep")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("deep"))));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(DPathFiles, RemoveFolderRecursivelyLogsTheDepthRefusal) {
  ASSERT_TRUE(DPath::CreateFolder(At("tree/a/b")));
  tavrel::test::LogCapture capture;
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("tree"), DPath::kMaxRemoveDepth - 1));
  EXPECT_TRUE(fs::exists(At("tree/a/b")));
  // The message names the folder that crossed the limit, not the one passed in: "tree" counts as
  // 32766, "a" as 32767 and "b" as 32768.
  EXPECT_TRUE(capture.Contains("Refusing to remove folder deeper than 32767 levels: " + At("tree") + "/a/b"));
}

// The home folder is pointed at a scratch folder so that a fault here cannot touch a real one.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) {
    // Copied into a string, because the pointer from getenv may become invalid once the variable
    // is set. The optional stays empty when HOME was unset.
    if (const char* previous = getenv("HOME")) previous_ = previous;
    setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() {
    // A variable that was unset before is removed again, not left behind as an empty string.
    if (previous_)
      setenv("HOME", previous_->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  std::optional<std::string> previous_;
};

TEST_F(DPathFiles, RemoveFolderRecursivelyRefusesRootAndHome) {
  ASSERT_TRUE(DPath::CreateFolder(At("home/user")));
  // Still finding this file at the end shows that the refusals came before any content was
  // removed.
  Write(At("home/user/canary"), "x");
  fs::create_directory_symlink(At("home/user"), At("home-link"));
  // Must be set before the calls below, since the protected folder is taken from HOME.
  ScopedHome home(At("home/user"));

  tavrel::test::LogCapture capture;
  EXPECT_FALSE(DPath::RemoveFolderRecursively(""));
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("home/user")));
  // This call and the next two spell the same folder with a trailing separator, through ".." and
  // through a link. Comparing path text alone would miss them; the path has to be resolved first.
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("home/user/")));
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("home/../home/user")));
  EXPECT_FALSE(DPath::RemoveFolderRecursively(At("home-link")));
  EXPECT_TRUE(fs::exists(At("home/user/canary")));
  EXPECT_TRUE(capture.Contains("Refusing to remove folder: " + At("home/user")));

  // For the root only the check is asked, not the removal itself, so a wrong answer here deletes
  // nothing. "/tmp/.." leads back to the root, and so does "/../..", as the root is its own
  // parent.
  for (const char* root : {"/", "//", "/.", "/tmp/..", "/../.."})
    EXPECT_TRUE(DPath::IsProtectedFromRemoval(root)) << root;
  EXPECT_TRUE(DPath::IsProtectedFromRemoval(""));
  EXPECT_FALSE(DPath::IsProtectedFromRemoval(At("home")));
}

TEST_F(DPathFiles, DateStrings) {
  // A default-constructed QLocale takes the current default, which is put back at the end.
  const QLocale previousLocale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Write(At("f"), "x");
  const std::regex form("^\\d\\d\\.\\d\\d\\.\\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d$");
  EXPECT_TRUE(std::regex_match(DPath::ModificationDateString(At("f")), form)) << DPath::ModificationDateString(At("f"));
  EXPECT_TRUE(std::regex_match(DPath::CreationDateString(At("f")), form)) << DPath::CreationDateString(At("f"));
  EXPECT_EQ(DPath::ModificationDateString(At("missing")), "");
  EXPECT_EQ(DPath::CreationDateString(At("missing")), "");

  // A fixed time in UTC reads in the user's form, with the whole year and the seconds; the file was
  // made after it.
  const char* previous = getenv("TZ");
  // Saved as a copy before setenv, which may invalidate the pointer from getenv, and left empty
  // when TZ was unset.
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("TZ", "UTC0", 1);
  // Makes the C library read the new TZ; changing the variable alone need not take effect.
  tzset();
  // 1451606398 is two seconds before 2016 begins in UTC, so a shifted zone or lost seconds would
  // show in the text.
  const auto when = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1451606398)));
  fs::last_write_time(At("f"), when);
  EXPECT_EQ(DPath::ModificationDateString(At("f")), "31.12.2015 23:59:58");
  // Setting the write time leaves the creation time alone, so the two functions must read
  // different stamps.
  EXPECT_NE(DPath::CreationDateString(At("f")), "31.12.2015 23:59:58");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Newer locale data put a narrow space before "PM".
  EXPECT_EQ(
      QString::fromStdString(DPath::ModificationDateString(At("f"))).replace(QChar(0x202F), QChar(' ')).toStdString(),
      "12/31/2015 11:59:58 PM");
  // The locale and TZ belong to the whole process and would change later tests. The checks above
  // are EXPECT, which do not leave the test on failure, so this part is still reached.
  QLocale::setDefault(previousLocale);
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(DPathFiles, AbsolutePath) {
  EXPECT_EQ(DPath::AbsolutePath(""), "");
  EXPECT_EQ(DPath::AbsolutePath("/a/./b/../c"), "/a/c");
  // "x" need not exist for ".." to cancel it, and a relative path starts from the current folder.
  EXPECT_EQ(DPath::AbsolutePath("x/../y"), (fs::current_path() / "y").string());
}

TEST(DPathTest, UserTemporaryFolderIsPrivate) {
  const std::string folder = DPath::UserTemporaryFolder();
  ASSERT_FALSE(folder.empty());
  // Ends in a separator, unlike the known folders in the next test, so names can be appended
  // directly.
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(DPath::UserTemporaryFolder(), folder);
  struct stat status {};
  // lstat looks at the entry itself, so a link standing at this name would fail the folder check
  // below even if it led to a folder.
  ASSERT_EQ(lstat(folder.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_uid, getuid());
  // Full rights for the owner and none for anyone else, so other users cannot list or enter it.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(DPathTest, KnownFoldersHaveNoTrailingSeparator) {
  for (const std::string& folder : {DPath::UserDesktopFolder(), DPath::UserDocumentsFolder(), DPath::UserVideosFolder(),
                                    DPath::UserMusicFolder(), DPath::UserPicturesFolder()}) {
    // An empty answer is accepted and skipped, so the test also passes on machines where one of
    // these folders is not known.
    if (folder.empty()) continue;
    EXPECT_EQ(folder.front(), '/') << folder;
    EXPECT_NE(folder.back(), '/') << folder;
  }
}

}  // namespace

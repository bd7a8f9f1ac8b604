/*
 * Checks a file writer that fills a hidden temporary beside the destination and renames it into
 * place on commit. The tests follow a temporary through its possible ends: committed, dropped with
 * its writer, or left behind by a killed process. For the last, a forked child makes the temporary
 * and exits without running destructors. The clean-up test then surrounds such leftovers with
 * similar names, other kinds of file and a live writer, and expects just one file to go.
 */
#include "core/util/DTemporaryFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/util/DPath.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Zell::DPath;
using Zell::DTemporaryFile;

class DTemporaryFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
  std::string At(const std::string& name) const { return folder_.At(name); }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Dates the file back by ten minutes, past the age a leftover must have.
  static void Age(const std::string& path) {
    const timespec old[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    // Both times are set, and AT_SYMLINK_NOFOLLOW dates a link itself rather than the file it
    // points to. A failed ASSERT returns from Age only, not from the calling test.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
  // The temporary a writer of destination leaves when it is killed before its rename.
  static std::string KilledWriterTemporary(const std::string& destination) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    // The child creates the temporary, sends its path through the pipe and ends. The parent learns
    // the random name in no other way.
    if (child == 0) {
      DTemporaryFile temporary(destination);
      const std::string path = temporary.Path();
      (void)!write(fds[1], path.data(), path.size());
      _exit(0);  // no destructor runs, as after a kill
    }
    // The parent must close its own copy of the write end. Otherwise read would wait forever if
    // the child ended without writing, since the pipe would never report its end.
    close(fds[1]);
    char buffer[PATH_MAX];
    const ssize_t length = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    int status = 0;
    // Waiting collects the child and makes sure it is gone, along with its descriptors and any
    // lock they held, before the caller looks at the leftover.
    waitpid(child, &status, 0);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
  }
  // Another name of the same form: the random part replaced.
  static std::string Sibling(const std::string& temporary, const std::string& random) {
    // Cuts as many characters from the end as random has, so random must be as long as the part it
    // replaces; the callers pass six, such as "LINK00".
    return temporary.substr(0, temporary.size() - random.size()) + random;
  }

  tavrel::test::TemporaryFolder folder_{"tavrel-temporary"};
};

TEST_F(DTemporaryFileTest, CommitReplacesTheDestinationThroughAHiddenPrivateName) {
  const std::string destination = At("prefs.xml");
  Write(destination, "old");
  DTemporaryFile temporary(destination);
  ASSERT_TRUE(temporary.IsOpen());
  const std::string name = DPath::Filename(temporary.Path());
  EXPECT_EQ(DPath::Folder(temporary.Path()), folder_.Path());
  EXPECT_EQ(name.rfind(".prefs.xml.tavrel-tmp-", 0), 0u) << name;
  EXPECT_TRUE(DTemporaryFile::IsTemporaryName(destination, name));
  struct stat status {};
  ASSERT_EQ(lstat(temporary.Path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(write(temporary.Descriptor(), "new", 3), 3);
  // Until the commit a reader of the destination still sees the old text.
  EXPECT_EQ(Read(destination), "old");
  const std::string path = temporary.Path();
  EXPECT_TRUE(temporary.Commit());
  EXPECT_EQ(Read(destination), "new");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(temporary.IsOpen());
}

TEST_F(DTemporaryFileTest, AnUncommittedTemporaryGoesWithItsWriter) {
  std::string path;
  {
    DTemporaryFile temporary(At("movie.mov"));
    path = temporary.Path();
    EXPECT_TRUE(fs::exists(path));
  }
  // Leaving the block without Commit destroys the writer, which takes its temporary along and
  // never creates the destination.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(At("movie.mov")));
  // No folder, or a path that names no file: nothing is made.
  EXPECT_FALSE(DTemporaryFile(At("missing/movie.mov")).IsOpen());
  EXPECT_FALSE(DTemporaryFile(At("")).IsOpen());
  EXPECT_FALSE(DTemporaryFile("").IsOpen());
}

TEST_F(DTemporaryFileTest, TheLongestNameStillGetsATemporaryOfItsForm) {
  // The name already has the greatest length allowed, so the temporary cannot hold it whole
  // together with its prefix and random part. IsTemporaryName must still recognize the shortened
  // form, or such leftovers would never be found.
  const std::string destination = At(std::string(NAME_MAX, 'n'));
  DTemporaryFile temporary(destination);
  ASSERT_TRUE(temporary.IsOpen()) << std::strerror(errno);
  EXPECT_TRUE(DTemporaryFile::IsTemporaryName(destination, DPath::Filename(temporary.Path())));
  EXPECT_TRUE(temporary.Commit());
  EXPECT_TRUE(fs::exists(destination));
}

// Only a killed writer's temporary goes: no user file, nothing of another form or kind, and nothing a
// live writer may still hold.
TEST_F(DTemporaryFileTest, LeftoverCleanUpRemovesOnlyOldUnlockedTemporariesOfTheForm) {
  const std::string destination = At("x.xml");
  Write(destination, "current");
  const std::string killed = KilledWriterTemporary(destination);
  ASSERT_FALSE(killed.empty());
  Age(killed);
  // Made like the first one but not aged, so it must survive: its age alone keeps it.
  const std::string killedJustNow = KilledWriterTemporary(destination);
  ASSERT_FALSE(killedJustNow.empty());
  DTemporaryFile running(destination);
  ASSERT_TRUE(running.IsOpen());
  Age(running.Path());  // a long export: old, but its writer holds the lock

  const std::string link = Sibling(killed, "LINK00");
  const std::string folder = Sibling(killed, "DIR000");
  // As long as a real random part, but with characters that do not belong in one. The file written
  // below with "abc" is wrong in length instead.
  const std::string oddRandom = Sibling(killed, "a-b_c.");
  for (const std::string name : {"x.xml.backup", "x.xml.abcdef", "x.xml.a1B2c3", ".x.xml.abcdef", "victim"})
    Write(At(name), "user's");
  Write(oddRandom, "user's");
  Write(killed.substr(0, killed.size() - 6) + "abc", "too short");
  fs::create_symlink(At("victim"), link);
  fs::create_directory(folder);
  // A true leftover, but of another destination, so cleaning up for x.xml must leave it.
  const std::string other = KilledWriterTemporary(At("other.xml"));
  for (const std::string& path : {At("x.xml.backup"), At("x.xml.abcdef"), At("x.xml.a1B2c3"), At(".x.xml.abcdef"),
                                  oddRandom, link, folder, other, At("victim")})
    Age(path);

  // Of all these files only killed has the right form for this destination, is a regular file, is
  // old and has no writer.
  EXPECT_EQ(DTemporaryFile::RemoveLeftovers(destination), 1);
  EXPECT_FALSE(fs::exists(killed));
  for (const std::string& path : {destination, killedJustNow, running.Path(), At("x.xml.backup"), At("x.xml.abcdef"),
                                  At("x.xml.a1B2c3"), At(".x.xml.abcdef"), oddRandom, folder, other, At("victim")})
    EXPECT_TRUE(fs::exists(path)) << path;
  // Tested as a link, because exists would follow it and report on victim instead.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(At("victim")), "user's");
  EXPECT_EQ(DTemporaryFile::RemoveLeftovers(destination), 0);
  EXPECT_EQ(DTemporaryFile::RemoveLeftovers(At("missing/x.xml")), 0);
  EXPECT_EQ(DTemporaryFile::RemoveLeftovers(""), 0);
}

}  // namespace

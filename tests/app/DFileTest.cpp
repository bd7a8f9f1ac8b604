/*
 * Runs DFile's copy and move on real files in a temporary folder and checks the bytes on disk, the
 * reported error and the number of directory entries left. The fixture writes a.mov and points
 * path_ at it; a test then calls CopyTo or MoveTo and reads both ends back. Failures are provoked
 * by a missing source, a missing folder, a file-size limit and a path whose file type changes
 * during the copy. The size limit and its signal handler belong to the whole process, so they must
 * be restored before later tests write.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/workspace/DFile.h"
#include "core/object/DCreate.h"
#include "support/TemporaryFolder.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using Zell::DFile;

// A path that cannot be opened gives "", so a comparison with non-empty text fails for a missing
// file too.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream closes on return, so the bytes are in the file before the code under test opens it.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class DFileTest : public testing::Test {
 protected:
  void SetUp() override {
    source_ = folder_ / "a.mov";
    Write(source_, "movie data");
    file_->path_.Set(source_.string());
  }

  // Names in the folder, to see that no temporary file is left behind.
  size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {})); }

  // Declared first because folder_ is initialised from it; members are built in this order and
  // destroyed in reverse.
  tavrel::test::TemporaryFolder temporary_{"tavrel-file"};
  fs::path folder_ = temporary_.Path();
  fs::path source_;
  std::shared_ptr<DFile> file_ = Zell::DCreate<DFile>();
};

TEST_F(DFileTest, CopyOrMoveOntoAnySpellingOfItselfLeavesTheFileIntact) {
  fs::create_symlink(source_, folder_ / "link.mov");
  fs::create_hard_link(source_, folder_ / "hard.mov");
  // Comparing path text is not enough here: the hard link is a second name for the same inode,
  // which resolving links or ".." does not reveal.
  const std::string spellings[] = {
      source_.string(), (folder_ / "." / "a.mov").string(), (folder_ / "link.mov").string(),
      (folder_ / "hard.mov").string(),
      (folder_.parent_path() / folder_.filename() / ".." / folder_.filename() / "a.mov").string()};
  for (const std::string& destination : spellings) {
    SCOPED_TRACE(destination);
    EXPECT_EQ(file_->CopyTo(destination).Type(), Zell::DError::kNoError);
    EXPECT_EQ(Read(source_), "movie data");
    EXPECT_EQ(file_->MoveTo(destination).Type(), Zell::DError::kNoError);
    EXPECT_EQ(Read(source_), "movie data");
  }
  // The three are a.mov, link.mov and hard.mov.
  EXPECT_EQ(EntryCount(), 3u);
}

TEST_F(DFileTest, MissingSourceLeavesTheDestination) {
  const fs::path destination = folder_ / "b.mov";
  Write(destination, "old");
  file_->path_.Set((folder_ / "missing.mov").string());
  // Both calls run, copy first, while the list is built, before the loop looks at either error.
  for (Zell::DError error : {file_->CopyTo(destination.string()), file_->MoveTo(destination.string())}) {
    EXPECT_EQ(error.Type(), Zell::DError::kUnspecified);
    EXPECT_EQ(error.Message(), "The source file does not exist.");
  }
  file_->path_.Set(folder_.string());  // a folder is no source file either
  EXPECT_EQ(file_->CopyTo(destination.string()).Message(), "The source file does not exist.");
  EXPECT_EQ(Read(destination), "old");
}

TEST_F(DFileTest, CopyReplacesTheDestinationAndKeepsThePermissions) {
  ::chmod(source_.c_str(), 0640);
  const fs::path destination = folder_ / "b.mov";
  // These 28 characters outlast the 10 of "movie data", so a copy without truncation would leave a
  // visible tail.
  Write(destination, "old contents that are longer");
  EXPECT_EQ(file_->CopyTo(destination.string()).Type(), Zell::DError::kNoError);
  EXPECT_EQ(Read(destination), "movie data");
  EXPECT_EQ(Read(source_), "movie data");
  // The mask drops the bits that are no permissions. 0640 differs from the 0644 that a new file
  // gets under the common umask 022.
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::mask, fs::perms(0640));
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(DFileTest, CopyThatFailsLeavesTheOldDestination) {
  // The source is 262144 bytes against a limit of 4096, so the copy starts and then fails. SIGXFSZ
  // would end the process by default; once it is ignored, the write returns an error instead.
  Write(source_, std::string(256 * 1024, 'x'));
  const fs::path destination = folder_ / "b.mov";
  Write(destination, "old");
  // A file-size limit makes the write fail part way, as a full disk would.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  // Just the soft limit is lowered. The hard limit stays, so an unprivileged process can raise the
  // soft one again.
  rlimit small = previous;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit holds for the whole process, so the results are checked after it is lifted.
  const Zell::DError error = file_->CopyTo(destination.string());
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(error.Type(), Zell::DError::kUnspecified);
  EXPECT_EQ(error.Message(), "File too large");
  EXPECT_EQ(Read(destination), "old");
  EXPECT_EQ(EntryCount(), 2u);  // the temporary copy is gone
}

TEST_F(DFileTest, CopyIntoAMissingFolderReportsThePlatformText) {
  const Zell::DError error = file_->CopyTo((folder_ / "none" / "b.mov").string());
  EXPECT_EQ(error.Message(), "No such file or directory");
  EXPECT_EQ(Read(source_), "movie data");
}

TEST_F(DFileTest, MoveRenamesOverTheDestinationAndKeepsThePath) {
  const fs::path destination = folder_ / "b.mov";
  Write(destination, "old");
  EXPECT_EQ(file_->MoveTo(destination.string()).Type(), Zell::DError::kNoError);
  EXPECT_EQ(Read(destination), "movie data");
  EXPECT_FALSE(fs::exists(source_));
  // path_ still names the old place after a move, which is why the second move finds no source.
  EXPECT_EQ(file_->path_(), source_.string());
  EXPECT_EQ(file_->MoveTo(destination.string()).Message(), "The source file does not exist.");
}

TEST_F(DFileTest, MoveToAnotherFileSystemCopiesThenRemoves) {
  // A rename cannot cross file systems, and differing device numbers show that there are two.
  // Without a second one the copying branch would not be reached, so the test is skipped.
  struct stat here {
  }, there{};
  if (::stat(folder_.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system";
  // This lies outside the temporary folder, so the test removes it itself; the process id keeps
  // parallel runs apart.
  const fs::path destination = fs::path("/dev/shm") / ("tavrel-move-" + std::to_string(::getpid()));
  Write(destination, "old");
  EXPECT_EQ(file_->MoveTo(destination.string()).Type(), Zell::DError::kNoError);
  EXPECT_EQ(Read(destination), "movie data");
  EXPECT_FALSE(fs::exists(source_));
  fs::remove(destination);
}

}  // namespace

namespace {

// A pipe or a device put at the path after the check that it is a regular file neither holds the copy
// (a pipe without a writer blocks a plain open) nor stands in for the file (a device reads on, or
// reads nothing): a thread swaps it with the regular file, atomically, while copies are made. Each
// copy is the file's or fails.
TEST_F(DFileTest, APipeOrDeviceSwappedInForTheSourceNeitherHoldsNorReplacesTheCopy) {
  struct Row {
    const char* label;
    std::function<bool(const fs::path&)> make;
  };
  const Row rows[] = {
      {"a pipe", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0600) == 0; }},
      {"a device", [](const fs::path& at) { return ::symlink("/dev/null", at.c_str()) == 0; }},
  };
  constexpr int kCopies = 400;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path swapped = folder_ / "swapped.mov", other = folder_ / "other", destination = folder_ / "b.mov";
    Write(swapped, "movie data");
    ASSERT_TRUE(row.make(other));
    std::atomic<bool> stop{false};
    // The exchange is one step, so swapped.mov exists throughout and changes just in kind.
    std::thread swapper([&] {
      while (!stop) ::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    });
    std::atomic<int> done{0}, wrong{0};
    std::thread copier([&] {
      auto file = Zell::DCreate<DFile>();
      file->path_.Set(swapped.string());
      // done goes up after the copy has been judged, so done == kCopies means that the last result
      // is counted too.
      for (int i = 0; i < kCopies; ++i, ++done) {
        // Without this, a copy that reported success but wrote nothing would pass on the previous
        // round's file.
        fs::remove(destination);
        if (file->CopyTo(destination.string()).Type() == Zell::DError::kNoError && Read(destination) != "movie data")
          ++wrong;
      }
    });
    const bool finished = tavrel::test::WaitUntil([&] { return done == kCopies; });
    stop = true;
    swapper.join();
    // A copy held by the pipe is let go by a writer, so that the test can end.
    while (!finished && done < kCopies) {
      // The swapper has stopped by now, but the pipe may have ended up under either name.
      for (const fs::path& name : {swapped, other}) {
        // A non-blocking open for writing fails on a pipe without a reader. When it succeeds, a
        // reader is there, and the close gives it end of file.
        const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
      }
      std::this_thread::yield();
    }
    copier.join();
    EXPECT_TRUE(finished) << "a copy was held after " << done << " of " << kCopies;
    EXPECT_EQ(wrong, 0) << "copies that were not the file's";
    // The next row reuses these names, and mkfifo and symlink fail on a name that exists.
    fs::remove(swapped);
    fs::remove(other);
    fs::remove(destination);
  }
}

}  // namespace

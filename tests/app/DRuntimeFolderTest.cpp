/*
 * Tests how the folder for the instance files is chosen, created and checked, using real
 * directories inside the fixture's folder. Environment variables steer the choice and are put back
 * when their guards leave scope. The file name cases then check how an identifier is turned into a
 * single path component.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "app/singleinstance/DRuntimeFolder.h"
#include "HandOverFixture.h"

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty optional means the variable was unset, which the destructor restores differently from
    // an empty value.
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (previous_)
      setenv(name_, previous_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> previous_;
};

// lstat reports on a link itself rather than its target. The mask drops the file type but keeps
// the setuid, setgid and sticky bits, so a match with 0700 also requires those to be clear.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class DRuntimeFolderTest : public tavrel::test::HandOverFixture {};

TEST_F(DRuntimeFolderTest, UsesAPrivateXdgRuntimeFolder) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.string());
  EXPECT_EQ(Zell::DRuntimeFolder::Resolve(), folder_.string());
}

TEST_F(DRuntimeFolderTest, OpenOrMissingXdgFolderFallsBackToACreatedPrivateFolder) {
  const std::string open = Path("open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // chmod sets the exact mode, whereas the mode given to mkdir is filtered by the umask.
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  // The trailing slash must not end up doubled in the resolved path.
  ScopedEnv temporary("TMPDIR", folder_.string() + "/");
  const std::string expected = Path("tavrel-" + std::to_string(geteuid()));
  // The passes share one fallback folder, so the later ones find it in place and must accept it.
  for (const std::string& candidate : {open, Path("absent"), std::string("relative")}) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", candidate);
    EXPECT_EQ(Zell::DRuntimeFolder::Resolve(), expected) << candidate;
    EXPECT_EQ(ModeOf(expected), 0700u);
  }
}

TEST_F(DRuntimeFolderTest, RefusesAnExistingFolderOpenToOthersOrALink) {
  const uid_t uid = geteuid();
  const std::string open = Path("open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0750), 0);
  EXPECT_FALSE(Zell::DRuntimeFolder::EnsurePrivateFolder(open, uid));
  EXPECT_EQ(ModeOf(open), 0750u);  // never loosened nor tightened behind the owner's back

  const std::string link = Path("link");
  // The link's target passes the check itself two lines below, so the refusal is down to the link.
  ASSERT_EQ(symlink(folder_.c_str(), link.c_str()), 0);
  EXPECT_FALSE(Zell::DRuntimeFolder::IsPrivateFolder(link, uid));
  EXPECT_TRUE(Zell::DRuntimeFolder::IsPrivateFolder(folder_.string(), uid));
  EXPECT_FALSE(Zell::DRuntimeFolder::IsPrivateFolder(folder_.string(), uid + 1));

  const std::string created = Path("created");
  EXPECT_TRUE(Zell::DRuntimeFolder::EnsurePrivateFolder(created, uid));
  EXPECT_EQ(ModeOf(created), 0700u);
}

// The name becomes part of the test's name, so it must be unique and alphanumeric.
struct NameCase {
  const char* name;
  const char* identifier;
  const char* expected;
};

class FileNameForTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameForTest, KeepsOnlySafeCharacters) {
  EXPECT_EQ(Zell::DRuntimeFolder::FileNameFor(GetParam().identifier), GetParam().expected);
}

// Slashes, spaces and backslashes become underscores, while dots inside a name stay. A bare ".."
// gets a leading underscore so it cannot mean the parent folder, and an empty identifier still
// yields a usable name.
INSTANTIATE_TEST_SUITE_P(Names, FileNameForTest,
                         ::testing::Values(NameCase{"Plain", "com.example.Tavrel-2_x", "com.example.Tavrel-2_x"},
                                           NameCase{"Slashes", "../a/b", ".._a_b"}, NameCase{"Dots", "..", "_.."},
                                           NameCase{"Empty", "", "_"}, NameCase{"Spaces", "a b\\c", "a_b_c"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

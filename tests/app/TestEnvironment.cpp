// Every test of the application framework runs with a private configuration folder, so that no
// test (nor a start-up test's product) reads or writes the user's own preferences. Child processes
// started by the tests inherit the folder; only the process that made it removes it.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kInherited = "TAVREL_TEST_CONFIG_HOME";

class PrivateConfigurationFolder {
 public:
  PrivateConfigurationFolder() {
    if (const char* inherited = getenv(kInherited)) {
      setenv("XDG_CONFIG_HOME", inherited, 1);
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-config-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    owner_ = getpid();
    setenv(kInherited, path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
  }
  ~PrivateConfigurationFolder() {
    if (path_.empty() || owner_ != getpid()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }

 private:
  std::string path_;
  pid_t owner_ = 0;
};

PrivateConfigurationFolder gPrivateConfigurationFolder;

}  // namespace

#pragma once
// A fresh folder under the system temporary folder for the life of the object, removed with
// everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tavrel::test {

class TemporaryFolder {
 public:
  // Under the system temporary folder, or under `base` when given.
  explicit TemporaryFolder(const std::string& prefix = "tavrel-test", const std::string& base = std::string()) {
    const std::filesystem::path parent =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // "" when the folder could not be made.
  const std::string& Path() const { return path_; }
  std::string At(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes the file at the relative path, creating its folders.
  std::string Write(const std::string& relative, const std::string& contents) const {
    const std::string path = At(relative);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  std::string MakeFolder(const std::string& relative) const {
    const std::string path = At(relative);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace tavrel::test

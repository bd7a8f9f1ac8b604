#pragma once
// Clips that tests make with the ffmpeg command on first use, in a folder shared by the test
// programs of the build (so programs that run one test each do not make them again), each written
// under a name of this process's own and renamed into place, so that programs running at the same
// time never read a half-written clip.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace tavrel::test {

// Puts the bytes at the path through a name of this process's own.
inline bool WriteAtomically(const std::string& path, const std::function<bool(const std::string&)>& write) {
  const std::filesystem::path target(path);
  const std::string temporary =
      (target.parent_path() / ("tmp-" + std::to_string(getpid()) + "-" + target.filename().string())).string();
  std::error_code error;
  if (!write(temporary)) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  return !error;
}

// The clip of that name in the folder (made when missing), made on first use from the ffmpeg
// arguments that come before the output file (which name its format); empty when ffmpeg failed.
inline std::string GeneratedClip(const std::string& folder, const std::string& name, const std::string& arguments) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string path = folder + "/" + name;
  if (std::filesystem::exists(path)) return path;
  const bool made = WriteAtomically(path, [&arguments](const std::string& output) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + output + "' < /dev/null";
    return std::system(command.c_str()) == 0;
  });
  return made ? path : std::string();
}

}  // namespace tavrel::test

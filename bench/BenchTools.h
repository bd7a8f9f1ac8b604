// Small helpers every benchmark shares: medians, file checks, shell commands and making media files.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::bench {

using Clock = std::chrono::steady_clock;

// The middle value of runs; -1 when there were none (a failed figure).
inline double Median(std::vector<double> v) {
  if (v.empty()) return -1.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Milliseconds since a moment.
inline double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The file's size in bytes; 0 when it is missing.
inline int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

inline bool Exists(const std::string& path) { return FileSize(path) > 0; }

// A path or argument quoted for the shell (the benchmarks' own paths hold no quote).
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// This program's own path, for running one side of a comparison as a whole process.
inline std::string Self(const std::string& fallback) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? fallback : self.string();
}

// Median wall time of runs of a shell command, in milliseconds; -1 when it fails.
inline double TimeCommand(const std::string& command, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!Run(command)) return -1.0;
    times.push_back(Ms(start));
  }
  return Median(times);
}

// Makes a media file with a command unless it is there already; true when it is there after.
inline bool MakeWith(const std::string& path, const std::string& command) {
  if (Exists(path)) return true;
  std::printf("generating %s ...\n", path.c_str());
  std::fflush(stdout);
  return Run(command) && Exists(path);
}

// Makes a media file with ffmpeg from its arguments (inputs and encoding), the path last.
inline bool Make(const std::string& path, const std::string& ffmpegArguments) {
  return MakeWith(path, "ffmpeg -nostdin -hide_banner -loglevel error -y " + ffmpegArguments + " " + Quote(path));
}

}  // namespace tavrel::bench

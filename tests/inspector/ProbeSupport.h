#pragma once
// What ffprobe says of a file, for the tests that hold the inspector's texts and the exports'
// files against it: one entry's values as its default writer prints them.

#include <cstdio>
#include <string>
#include <vector>

namespace tavrel::test {

// ffprobe's output of the arguments (before the file) on the file; empty when it failed. The file
// name goes in single quotes, as the tests' own paths hold none.
inline std::string Ffprobe(const std::string& arguments, const std::string& path) {
  const std::string command = "ffprobe -v error " + arguments + " '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// The value of one entry ("format=duration", "stream=codec_name") of one stream selector ("v:0",
// "a:1", or "" for the format), without the line feed; empty when ffprobe has none.
inline std::string ProbeEntry(const std::string& path, const std::string& stream, const std::string& entry) {
  std::string arguments = stream.empty() ? std::string() : "-select_streams " + stream + " ";
  arguments += "-show_entries " + entry + " -of default=noprint_wrappers=1:nokey=1";
  std::string out = Ffprobe(arguments, path);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (const auto line = out.find('\n'); line != std::string::npos) out.erase(line);
  return out;
}

}  // namespace tavrel::test

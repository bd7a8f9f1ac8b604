#pragma once
// What ffprobe says of a file, for the tests that hold the inspector's texts and the exports'
// files against it: one entry's value as its default writer prints it, or all of the format's and
// the streams' entries from one run.

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

// Everything ffprobe says of a file's format and streams, read in one run ("-of flat"), for tests
// that compare many of its values.
class ProbedFile {
 public:
  explicit ProbedFile(const std::string& path) {
    std::istringstream output(Ffprobe("-show_format -show_streams -of flat", path));
    for (std::string line; std::getline(output, line);) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string value = line.substr(equals + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = Unquoted(value);
      values_[line.substr(0, equals)] = value;
    }
    for (int index = 0; values_.count(StreamKey(index, "codec_type")); ++index)
      streams_[values_[StreamKey(index, "codec_type")]].push_back(index);
  }
  // The format's entry ("duration", "tags.major_brand"); empty when ffprobe gives none or "N/A".
  std::string Format(const std::string& key) const { return Value("format." + key); }
  // The entry ("codec_name", "tags.language") of the index-th stream of the type ("video",
  // "audio", "subtitle"), as Format.
  std::string Stream(const std::string& type, size_t index, const std::string& key) const {
    const auto streams = streams_.find(type);
    if (streams == streams_.end() || index >= streams->second.size()) return std::string();
    return Value(StreamKey(streams->second[index], key));
  }
  size_t Count(const std::string& type) const {
    const auto streams = streams_.find(type);
    return streams == streams_.end() ? 0 : streams->second.size();
  }
  // The format's tags, each as its key and value.
  std::vector<std::pair<std::string, std::string>> FormatTags() const { return Tags("format.tags."); }
  // The tags of the index-th stream of the type, as FormatTags.
  std::vector<std::pair<std::string, std::string>> StreamTags(const std::string& type, size_t index) const {
    const auto streams = streams_.find(type);
    if (streams == streams_.end() || index >= streams->second.size()) return {};
    return Tags(StreamKey(streams->second[index], "tags."));
  }

 private:
  static std::string StreamKey(int index, const std::string& key) {
    return "streams.stream." + std::to_string(index) + "." + key;
  }
  // The flat writer's quoted text, its backslash escapes undone.
  static std::string Unquoted(const std::string& quoted) {
    std::string text;
    for (size_t at = 1; at + 1 < quoted.size(); ++at) {
      if (quoted[at] == '\\' && at + 2 < quoted.size()) ++at;
      text += quoted[at];
    }
    return text;
  }
  std::vector<std::pair<std::string, std::string>> Tags(const std::string& prefix) const {
    std::vector<std::pair<std::string, std::string>> tags;
    for (const auto& [key, value] : values_)
      if (key.rfind(prefix, 0) == 0) tags.emplace_back(key.substr(prefix.size()), value);
    return tags;
  }
  std::string Value(const std::string& key) const {
    const auto value = values_.find(key);
    return value == values_.end() || value->second == "N/A" ? std::string() : value->second;
  }

  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<int>> streams_;
};

}  // namespace tavrel::test

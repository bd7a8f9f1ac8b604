#pragma once
// Captures log lines for the life of the object and raises the log level so that they are written.

#include <string>
#include <vector>

#include "core/util/Log.h"

namespace tavrel::test {

class LogCapture {
 public:
  LogCapture() : previousLevel_(Zell::LogLevel()) {
    Zell::SetLogLevel(1);
    previousSink_ = Zell::SetLogSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogCapture() {
    Zell::SetLogSink(std::move(previousSink_));
    Zell::SetLogLevel(previousLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line as written, each ending in its line feed.
  const std::vector<std::string>& Lines() const { return lines_; }
  // All lines joined, as they would appear on standard error.
  std::string Text() const {
    std::string text;
    for (const auto& line : lines_) text += line;
    return text;
  }
  bool Contains(const std::string& fragment) const { return Text().find(fragment) != std::string::npos; }
  void Clear() { lines_.clear(); }

 private:
  int previousLevel_;
  Zell::LogSink previousSink_;
  std::vector<std::string> lines_;
};

}  // namespace tavrel::test

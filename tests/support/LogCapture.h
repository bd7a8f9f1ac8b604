#pragma once
// Captures log lines for the life of the object and raises the log level so that they are written.
// Any thread may log meanwhile (a network or worker thread): the lines are kept and read under a lock.

#include <mutex>
#include <string>
#include <vector>

#include "core/util/Log.h"

namespace tavrel::test {

class LogCapture {
 public:
  LogCapture() : previousLevel_(Zell::LogLevel()) {
    Zell::SetLogLevel(1);
    previousSink_ = Zell::SetLogSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() {
    Zell::SetLogSink(std::move(previousSink_));
    Zell::SetLogLevel(previousLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line written so far, each ending in its line feed.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // All lines joined, as they would appear on standard error.
  std::string Text() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : lines_) text += line;
    return text;
  }
  bool Contains(const std::string& fragment) const { return Text().find(fragment) != std::string::npos; }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  int previousLevel_;
  Zell::LogSink previousSink_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tavrel::test

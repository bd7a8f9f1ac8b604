/*
 * Formats lines in a buffer on the caller's stack and passes them to one shared sink, or to
 * standard error when the sink is empty. Log checks the atomic level before formatting. A mutex
 * covers both replacing the sink and writing to it.
 */
#include "core/util/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Zell {
namespace {

std::atomic<int> gLogLevel{0};

// Created on first use, so logging works during static initialisation too.
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& Sink() {
  static LogSink sink;  // guarded by SinkMutex()
  return sink;
}

void WriteToStandardError(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool IsLoggingEnabled() { return gLogLevel.load(std::memory_order_relaxed) > 0; }
int LogLevel() { return gLogLevel.load(std::memory_order_relaxed); }
void SetLogLevel(int level) { gLogLevel.store(level, std::memory_order_relaxed); }

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(SinkMutex());
  LogSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

namespace {

void WriteLine(std::string_view line) {
  // Held through the sink call, so lines arrive one at a time; a sink must not itself log or call
  // SetLogSink, as the mutex is not recursive.
  std::lock_guard lock(SinkMutex());
  if (Sink())
    Sink()(line);
  else
    WriteToStandardError(line);
}

}  // namespace

void LogCopyOnWrite(std::shared_ptr<DSharable> object) {
  WriteLine("copy-on-write here\n");
  object.reset();
}

void Log(const char* format, ...) {
  if (!IsLoggingEnabled() || format == nullptr) return;

  constexpr int kBufferSize = 4096;
  constexpr int kMaxText = kBufferSize - 2;  // room for the line feed and the terminating zero
  char buffer[kBufferSize];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, kMaxText + 1, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs, so a value above 4094 means it was cut off.
  if (length < 0 || length > kMaxText) return;
  buffer[length] = '\n';
  buffer[length + 1] = '\0';

  WriteLine(std::string_view(buffer, static_cast<size_t>(length) + 1));
}

}  // namespace Zell

#pragma once
// The process-wide log: printf-style lines written only while the log level is above 0.
// Callable from any thread; the level is the only atomic of the framework.

#include <functional>
#include <memory>
#include <string_view>

namespace Zell {

class DSharable;

// Formats into a 4096-byte buffer (at most 4094 characters), appends a line feed and hands the line
// to the sink. A text that fails to format or does not fit is dropped. Nothing happens at level 0.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool IsLoggingEnabled();
int LogLevel();
void SetLogLevel(int level);

// The object model's copy-on-write trace: writes the line "copy-on-write here" to the sink whatever
// the level, then releases the object.
void LogCopyOnWrite(std::shared_ptr<DSharable> object);

// Where finished lines go; the default writes them to standard error. Returns the previous sink.
// An empty function restores the default.
using LogSink = std::function<void(std::string_view line)>;
LogSink SetLogSink(LogSink sink);

}  // namespace Zell

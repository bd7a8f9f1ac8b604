/*
 * Formats lines from the layer and from FFmpeg into stack buffers and passes them to one installed
 * function. Both paths end in Emit, which makes the call under gLogMutex, so calls never overlap
 * and SetLogFunction waits for a running one. The atomic flags only let a line be dropped cheaply
 * before it is formatted.
 */
#include "mox/base/MoxLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace Quillmarsh::Mox {

namespace {

std::mutex gLogMutex;
LogFunction gFunction = nullptr;  // guarded by gLogMutex
void* gContext = nullptr;         // guarded by gLogMutex
std::atomic<bool> gHasFunction{false};
std::atomic<bool> gFFmpegEnabled{false};

void Emit(const char* line) noexcept {
  std::lock_guard lock(gLogMutex);
  // Tested again under the lock, because the function may have been removed since the caller read
  // gHasFunction.
  if (gFunction) gFunction(line, gContext);
}

void FFmpegCallback(void* avcl, int level, const char* format, va_list args) {
  // FFmpeg's level numbers rise as severity falls, so this drops info and debug lines.
  if (level > AV_LOG_WARNING || !gFFmpegEnabled.load(std::memory_order_relaxed) ||
      !gHasFunction.load(std::memory_order_relaxed))
    return;
  char line[1024];
  int prefix = 1;
  av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
  Emit(line);
}

}  // namespace

void SetLogFunction(LogFunction function, void* context) noexcept {
  std::lock_guard lock(gLogMutex);
  gFunction = function;
  gContext = context;
  gHasFunction.store(function != nullptr, std::memory_order_relaxed);
}

void SetFFmpegLogEnabled(bool enabled) noexcept {
  gFFmpegEnabled.store(enabled, std::memory_order_relaxed);
  InstallFFmpegLogHook();
}

void InstallFFmpegLogHook() noexcept { av_log_set_callback(FFmpegCallback); }

void MoxLog(const char* format, ...) noexcept {
  if (!gHasFunction.load(std::memory_order_relaxed)) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  Emit(line);
}

}  // namespace Quillmarsh::Mox

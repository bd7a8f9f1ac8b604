#pragma once
// The media layer's own log hook: off by default. The layer depends on nothing of the program, so the
// program installs a function to receive the layer's lines (and, when asked, FFmpeg's). The function
// may be called on any thread; it must not call back into the layer.

namespace Quillmarsh::Mox {

using LogFunction = void (*)(const char* line, void* context);

// Null removes the function. Removal is final: no call starts after this returns.
void SetLogFunction(LogFunction function, void* context) noexcept;
// Routes FFmpeg's av_log lines (at warning level and above) to the same function; off by default.
void SetFFmpegLogEnabled(bool enabled) noexcept;

// Sends FFmpeg's own log through the hook (which drops it unless enabled); done at start-up by the
// component check, so FFmpeg never writes to standard error by itself.
void InstallFFmpegLogHook() noexcept;

// One line to the installed function; dropped when none is installed. At most 1023 characters.
void MoxLog(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

}  // namespace Quillmarsh::Mox

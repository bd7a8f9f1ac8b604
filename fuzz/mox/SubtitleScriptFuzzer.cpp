// libFuzzer target for what one render of a subtitle script costs. The input is a script: the text
// before its first "Dialogue:" line is the header, every "Dialogue:" line an event, all drawn at once
// into one 640 x 360 picture as the player draws a sample's events. Beside the sanitizers' own
// findings, the render fails the input when it takes more than a second of the thread's processor
// time or when the memory it holds at once grows by more than 300 MiB (counted through the
// sanitizer's allocation hooks, whatever library allocates it).
#include <sanitizer/allocator_interface.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mox/base/RObject.h"
#include "mox/internal/AssRenderer.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

using namespace Quillmarsh::Mox;

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr double kMostSeconds = 1.0;
constexpr long long kMostBytes = 300LL << 20;

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void Allocated(const volatile void*, size_t size) {
  const long long live = liveBytes += static_cast<long long>(size);
  long long peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void Freed(const volatile void* pointer) {
  if (pointer) liveBytes -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A "Dialogue: Layer,Start,End,Style,..." line as a decoder hands it on: "ReadOrder,Layer,Style,...".
std::string EventLine(std::string_view line, int readOrder) {
  line.remove_prefix(std::string_view("Dialogue:").size());
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  std::string_view fields[3];
  for (auto& field : fields) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::to_string(readOrder) + "," + std::string(line);
    field = line.substr(0, comma);
    line.remove_prefix(comma + 1);
  }
  return std::to_string(readOrder) + "," + std::string(fields[0]) + "," + std::string(line);
}

Av::AssRenderer& Renderer() {
  static Av::AssRenderer* renderer = new Av::AssRenderer();
  return *renderer;
}

std::vector<uint8_t>& Picture() {
  static std::vector<uint8_t>* picture = new std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
  return *picture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The fonts load once, before any input is timed.
  RObject<CSubtitleGraphicsDataReference> warm(
      CSubtitleGraphicsDataReference::CreateText("", "0,0,Default,,0,0,0,,Hi"));
  Renderer().Draw(*warm, Picture().data(), kWidth, kHeight, kWidth * 4);
  __sanitizer_install_malloc_and_free_hooks(Allocated, Freed);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string header;
  std::vector<CSubtitleGraphicsDataReference::TextEvent> events;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.rfind("Dialogue:", 0) == 0)
      events.push_back({EventLine(line, int(events.size())), 500});
    else if (events.empty())
      header.append(line).append("\n");
    at = end + 1;
  }
  if (events.empty()) return 0;
  RObject<CSubtitleGraphicsDataReference> subtitle(
      CSubtitleGraphicsDataReference::CreateText(header.c_str(), std::move(events)));
  if (!subtitle) return 0;
  std::fill(Picture().begin(), Picture().end(), 0);

  peakBytes = liveBytes.load();
  const long long before = liveBytes.load();
  const double start = ThreadSeconds();
  Renderer().Draw(*subtitle, Picture().data(), kWidth, kHeight, kWidth * 4);
  const double seconds = ThreadSeconds() - start;
  const long long grown = peakBytes.load() - before;
  if (seconds > kMostSeconds || grown > kMostBytes) {
    std::fprintf(stderr, "one render took %.3f s of processor time and %lld MiB at once (at most %.1f s, %lld MiB)\n",
                 seconds, grown >> 20, kMostSeconds, kMostBytes >> 20);
    __builtin_trap();
  }
  return 0;
}

// Text subtitles drawn with libass onto premultiplied BGRA pictures. One renderer per thread of use;
// it keeps its font set between pictures (loading fonts is the costly part). Internal.
#pragma once

#include <cstdint>
#include <string>

#include "mox/base/Status.h"

struct ass_library;
struct ass_renderer;

namespace Quillmarsh::Mox::Av {

class AssRenderer {
public:
  AssRenderer() = default;
  ~AssRenderer();
  AssRenderer(const AssRenderer&) = delete;
  AssRenderer& operator=(const AssRenderer&) = delete;

  // Draws the event (an ASS event line: ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV,
  // Effect, Text) of the script whose header is given (empty: a default style) over the picture,
  // scaled from the script's play resolution to width × height. At is the time into the event (ms).
  Status Blend(const std::string& header, const std::string& event, int64_t atMs, uint8_t* bgra, int width,
               int height, int stride);

private:
  Status Init();
  ass_library* library_ = nullptr;
  ass_renderer* renderer_ = nullptr;
};

}  // namespace Quillmarsh::Mox::Av

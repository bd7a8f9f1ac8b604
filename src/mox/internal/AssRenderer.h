// Internal to the media layer, not part of its interface.
// Text subtitles drawn with libass onto premultiplied BGRA pictures. One renderer per thread of use;
// it keeps its font set between pictures (loading fonts is the costly part). What one picture's
// script may cost is bounded before libass draws it (AssScriptBounds.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "mox/base/Status.h"
#include "mox/internal/AvHandles.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

extern "C" {
#include <ass/ass_types.h>
}

namespace Quillmarsh::Mox::Av {

// Blends libass's images, each its colour through its coverage, over the premultiplied BGRA picture,
// clipped to it.
void BlendAssImages(const ASS_Image* images, uint8_t* bgra, int width, int height, int stride);

class AssRenderer {
 public:
  AssRenderer() = default;
  ~AssRenderer() = default;
  AssRenderer(const AssRenderer&) = delete;
  AssRenderer& operator=(const AssRenderer&) = delete;

  // Draws the event (an ASS event line: ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV,
  // Effect, Text) of the script whose header is given (empty: a default style) over the picture,
  // scaled from the script's play resolution to width × height. At is the time into the event (ms).
  Status Blend(const std::string& header, const std::string& event, int64_t atMs, uint8_t* bgra, int width, int height,
               int stride);
  // Draws every event of a subtitle sample's data over the picture, each as it looks its own time into
  // the event: how a shown subtitle and a burnt-in one are drawn alike.
  Status Draw(const CSubtitleGraphicsDataReference& subtitle, uint8_t* bgra, int width, int height, int stride);

 private:
  Status Init();
  Status Render(const std::string& header, const std::vector<CSubtitleGraphicsDataReference::TextEvent>& events,
                uint8_t* bgra, int width, int height, int stride);
  AssLibraryPtr library_;
  AssRendererPtr renderer_;
  std::set<std::string> fontsSeen_;  // the families the renderer has been asked for
};

}  // namespace Quillmarsh::Mox::Av

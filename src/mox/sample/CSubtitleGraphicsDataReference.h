#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// The data of a subtitle sample: its events themselves, kept until they are drawn, so that the same
// sample can be drawn at any size (burnt into an exported frame, or shown). Text events are ASS: the
// script header (styles and play resolution, as a decoder's subtitle header) and event lines
// (ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text), each drawn as it looks a
// given time into the event (so fades show settled). Bitmap events are palette rectangles placed in
// the picture of their track (the video's size), kept run-length packed until drawn. Immutable; any
// thread.
class CSubtitleGraphicsDataReference : public CMediaSampleDataReference {
 public:
  static constexpr uint32_t kType = FourCC("sgdr");

  struct TextEvent {
    std::string line;
    int64_t atMs = 0;  // milliseconds into the event at which it is drawn
  };

  struct BitmapRect {
    int32_t x = 0, y = 0, width = 0, height = 0;  // in the picture's pixels
    std::vector<uint32_t> palette;                // 0xAARRGGBB, not premultiplied
    std::vector<uint8_t> packed;                  // rows of (run 1-255, palette index) pairs
  };

  // Null when out of memory. An empty header stands for a default style.
  static CSubtitleGraphicsDataReference* CreateText(const char* header, const char* event);
  static CSubtitleGraphicsDataReference* CreateText(const char* header, std::vector<TextEvent> events);
  // Text and bitmap events together; the bitmaps' picture is pictureWidth x pictureHeight.
  static CSubtitleGraphicsDataReference* Create(const char* header, std::vector<TextEvent> events, int32_t pictureWidth,
                                                int32_t pictureHeight, std::vector<BitmapRect> bitmaps);

  const std::string& GetHeader() const noexcept { return header_; }
  // The first event line (empty when there is none).
  const std::string& GetEvent() const noexcept;
  const std::vector<TextEvent>& GetEvents() const noexcept { return events_; }
  const std::vector<BitmapRect>& GetBitmaps() const noexcept { return bitmaps_; }
  int32_t GetPictureWidth() const noexcept { return pictureWidth_; }
  int32_t GetPictureHeight() const noexcept { return pictureHeight_; }
  bool IsType(uint32_t type) const noexcept override;

 private:
  CSubtitleGraphicsDataReference(std::string header, std::vector<TextEvent> events) noexcept;
  std::string header_;
  std::vector<TextEvent> events_;
  std::vector<BitmapRect> bitmaps_;
  int32_t pictureWidth_ = 0;
  int32_t pictureHeight_ = 0;
};

}  // namespace Quillmarsh::Mox

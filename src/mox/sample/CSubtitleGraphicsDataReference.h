#pragma once

#include <string>
#include <vector>

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// The data of a subtitle sample: its events themselves, kept until they are drawn, so that the same
// sample can be drawn at any size (burnt into an exported frame, or shown). Text events are ASS: the
// script header (styles and play resolution, as a decoder's subtitle header) and event lines
// (ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text), each drawn as it looks a
// given time into the event (so fades show settled). Immutable; any thread.
class CSubtitleGraphicsDataReference : public CMediaSampleDataReference {
 public:
  static constexpr uint32_t kType = FourCC("sgdr");

  struct TextEvent {
    std::string line;
    int64_t atMs = 0;  // milliseconds into the event at which it is drawn
  };

  // Null when out of memory. An empty header stands for a default style.
  static CSubtitleGraphicsDataReference* CreateText(const char* header, const char* event);
  static CSubtitleGraphicsDataReference* CreateText(const char* header, std::vector<TextEvent> events);

  const std::string& GetHeader() const noexcept { return header_; }
  // The first event line (empty when there is none).
  const std::string& GetEvent() const noexcept;
  const std::vector<TextEvent>& GetEvents() const noexcept { return events_; }
  bool IsType(uint32_t type) const noexcept override;

 private:
  CSubtitleGraphicsDataReference(std::string header, std::vector<TextEvent> events) noexcept;
  std::string header_;
  std::vector<TextEvent> events_;
};

}  // namespace Quillmarsh::Mox

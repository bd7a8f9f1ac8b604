#pragma once

#include <string>

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// The data of a subtitle sample: the event itself, kept until it is drawn, so that the same sample can
// be drawn at any size (burnt into an exported frame, or shown). Text events are ASS: the script
// header (styles and play resolution, as a decoder's subtitle header) and one event line (ReadOrder,
// Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text). Immutable; any thread.
class CSubtitleGraphicsDataReference : public CMediaSampleDataReference {
 public:
  static constexpr uint32_t kType = FourCC("sgdr");

  // Null when out of memory. An empty header stands for a default style.
  static CSubtitleGraphicsDataReference* CreateText(const char* header, const char* event);

  const std::string& GetHeader() const noexcept { return header_; }
  const std::string& GetEvent() const noexcept { return event_; }
  bool IsType(uint32_t type) const noexcept override;

 private:
  CSubtitleGraphicsDataReference(std::string header, std::string event) noexcept;
  std::string header_;
  std::string event_;
};

}  // namespace Quillmarsh::Mox

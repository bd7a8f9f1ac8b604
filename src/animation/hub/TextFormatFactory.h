#pragma once
// The process-wide text-format factory (DXCentral::GetDWriteFactory): the font a text layer draws
// with, from a family name, a weight on the 100-900 scale, a style and a size in pixels
// (rounded, 1 to kMaxPixelSize).
// Fonts need the GUI application object, so use it on the UI thread.

#include <QFont>
#include <string>

#include "animation/hub/ComObject.h"

namespace Quillmarsh::DXTools {

class TextFormatFactory final : public ComObject<TextFormatFactory> {
 public:
  static constexpr IID kIid{0x22AFDBEE, 0x9A7D, 0x4E27, {0x9B, 0x5F, 0xA7, 0x28, 0x74, 0xB3, 0xB9, 0x00}};
  static constexpr int kWeightNormal = 400;
  static constexpr float kMaxPixelSize = 16384;

  // E_INVALIDARG for an empty family, a weight outside 1-1000 or a size not above 0.
  HRESULT CreateTextFormat(const std::string& family, int weight, bool italic, float size, QFont* format) const;

 private:
  friend class DXCentral;
  TextFormatFactory() = default;
  ~TextFormatFactory() override = default;
};

}  // namespace Quillmarsh::DXTools

#include "animation/hub/TextFormatFactory.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace Quillmarsh::DXTools {

HRESULT TextFormatFactory::CreateTextFormat(const std::string& family, int weight, bool italic, float size,
                                            QFont* format) const {
  if (!format || family.empty() || weight < 1 || weight > 1000 || !(size > 0)) return E_INVALIDARG;
  QFont font(QString::fromStdString(family));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  // Sizes are pixels on the surfaces; QFont keeps pixel sizes whole. No text is taller than a surface.
  font.setPixelSize(static_cast<int>(std::lround(std::clamp(size, 1.0f, kMaxPixelSize))));
  *format = font;
  return S_OK;
}

}  // namespace Quillmarsh::DXTools

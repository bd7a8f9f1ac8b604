#pragma once
// The process-wide 2D factory (DXCentral::GetD2DFactory, also made by DXCentral::CreateDevice2D):
// it makes path geometries. Single-threaded, like the drawing it serves: UI thread only.

#include "animation/hub/PathGeometry.h"

namespace Quillmarsh::DXTools {

class GeometryFactory final : public ComObject<GeometryFactory> {
 public:
  static constexpr IID kIid{0x7F4ADBBD, 0x5452, 0x49B4, {0xB1, 0x04, 0xC2, 0xA6, 0xD2, 0xE9, 0x0C, 0x7B}};

  HRESULT CreatePathGeometry(ComPtr<PathGeometry>& geometry) const {
    geometry = PathGeometry::Create();
    return geometry ? S_OK : E_OUTOFMEMORY;
  }

 private:
  friend class DXCentral;
  GeometryFactory() = default;
  ~GeometryFactory() override = default;
};

}  // namespace Quillmarsh::DXTools

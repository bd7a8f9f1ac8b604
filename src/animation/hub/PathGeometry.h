#pragma once
// A path geometry of the 2D drawing: the figures a shape layer builds and fills or strokes. Made by
// GeometryFactory::CreatePathGeometry. UI thread only.

#include <QPainterPath>

#include "animation/hub/ComObject.h"
#include "animation/hub/ComPtr.h"

namespace Quillmarsh::DXTools {

class PathGeometry final : public ComObject<PathGeometry> {
 public:
  static constexpr IID kIid{0xA22F75B5, 0x52EF, 0x4CD9, {0xAD, 0x86, 0x4B, 0xFE, 0xDE, 0xD9, 0xF6, 0xD8}};

  static ComPtr<PathGeometry> Create() { return ComPtr<PathGeometry>::Adopt(new (std::nothrow) PathGeometry); }

  QPainterPath& Path() { return path_; }

 private:
  PathGeometry() = default;
  ~PathGeometry() override = default;

  QPainterPath path_;
};

}  // namespace Quillmarsh::DXTools

#pragma once
// One loaded contents image of a layer: the image object it belongs to (compared by identity), its
// decoded file (premultiplied BGRA) and the bitmap made from it for drawing. UI thread only.

#include <QImage>

#include <memory>

#include "animation/hub/Bitmap2D.h"
#include "animation/hub/ComPtr.h"

namespace Zell {
class DImage;
}

namespace DesktopAnimation {

struct ContentsCacheEntry {
  std::shared_ptr<Zell::DImage> image;
  QImage source;  // null until the file is decoded
  ComPtr<Quillmarsh::DXTools::Bitmap2D> bitmap;
};

}  // namespace DesktopAnimation

/*
 * Reads an image file through Qt and hands it on as premultiplied pixels.
 */
#include "animation/hub/ImageLoader.h"

#include <QImageReader>
#include <QString>

namespace Quillmarsh::DXTools {

HRESULT ImageLoader::Load(const std::string& path, QImage* image) const {
  if (!image) return E_INVALIDARG;
  *image = QImage();
  QImageReader reader(QString::fromStdString(path));
  QImage decoded = reader.read();
  if (decoded.isNull()) return E_FAIL;
  *image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Decoding has succeeded by now, so a null image means the conversion failed.
  return image->isNull() ? E_OUTOFMEMORY : S_OK;
}

}  // namespace Quillmarsh::DXTools

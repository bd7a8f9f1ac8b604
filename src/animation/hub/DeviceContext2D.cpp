/*
 * Keeps a QPainter on the target's image while drawing is on and a target is set. BeginDraw and
 * SetTarget both go through StartPainting, which builds a new painter from the stored target and
 * transform; EndDraw closes it. Pens, clips or other state set on the painter are lost at each
 * rebuild.
 */
#include "animation/hub/DeviceContext2D.h"

namespace Quillmarsh::DXTools {

ComPtr<DeviceContext2D> DeviceContext2D::Create() {
  return ComPtr<DeviceContext2D>::Adopt(new (std::nothrow) DeviceContext2D);
}

DeviceContext2D::~DeviceContext2D() { painter_.reset(); }

HRESULT DeviceContext2D::CreateBitmapFromSurface(ISurface* surface, ComPtr<Bitmap2D>& bitmap) {
  bitmap.Unset();
  if (!surface) return E_INVALIDARG;
  bitmap = Bitmap2D::FromSurface(surface);
  return bitmap ? S_OK : E_OUTOFMEMORY;
}

HRESULT DeviceContext2D::CreateBitmapFromImage(const QImage& image, ComPtr<Bitmap2D>& bitmap) {
  bitmap.Unset();
  if (image.isNull()) return E_INVALIDARG;
  bitmap = Bitmap2D::FromImage(image);
  return bitmap ? S_OK : E_OUTOFMEMORY;
}

void DeviceContext2D::StartPainting() {
  // The old painter has to end first, because a QImage accepts one active painter at a time and
  // the target may be the same as before.
  painter_.reset();
  if (!drawing_ || !target_) return;
  painter_ = std::make_unique<QPainter>(&target_->Image());
  painter_->setRenderHint(QPainter::Antialiasing);
  painter_->setTransform(transform_);
}

void DeviceContext2D::SetTarget(Bitmap2D* target) {
  target_ = target;
  StartPainting();
}

void DeviceContext2D::BeginDraw() {
  drawing_ = true;
  StartPainting();
}

HRESULT DeviceContext2D::EndDraw() {
  painter_.reset();
  const bool wasDrawing = drawing_;
  drawing_ = false;
  return wasDrawing ? S_OK : E_FAIL;
}

void DeviceContext2D::SetTransform(const QTransform& transform) {
  transform_ = transform;
  if (painter_) painter_->setTransform(transform_);
}

void DeviceContext2D::Clear(const QColor& color) {
  if (!painter_) return;
  painter_->save();
  painter_->resetTransform();
  // Source mode writes the colour's alpha as well, so clearing with a transparent colour erases
  // instead of blending to no effect.
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(target_->Image().rect(), color);
  painter_->restore();
}

}  // namespace Quillmarsh::DXTools

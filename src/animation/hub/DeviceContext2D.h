#pragma once
// Draws with QPainter into its target bitmap, in the shape the layer drawing expects: BeginDraw,
// SetTarget (also while drawing), SetTransform, Clear, painting through Painter(), EndDraw. The
// transform is that of the painter and survives from one drawing to the next. UI thread only.

#include <QPainter>
#include <QTransform>
#include <memory>

#include "animation/hub/Bitmap2D.h"

namespace Quillmarsh::DXTools {

class DeviceContext2D final : public ComObject<DeviceContext2D> {
 public:
  static constexpr IID kIid{0x3132E639, 0x7E58, 0x4BE4, {0x87, 0x01, 0xB7, 0x22, 0x34, 0x3E, 0xCC, 0xC8}};

  static ComPtr<DeviceContext2D> Create();

  // A target over a render or shared-device texture (E_INVALIDARG for anything else).
  HRESULT CreateBitmapFromSurface(ISurface* surface, ComPtr<Bitmap2D>& bitmap);
  // A bitmap holding a premultiplied copy of the image (E_INVALIDARG for a null image).
  HRESULT CreateBitmapFromImage(const QImage& image, ComPtr<Bitmap2D>& bitmap);

  void SetTarget(Bitmap2D* target);
  ComPtr<Bitmap2D> GetTarget() const { return target_; }
  void BeginDraw();
  // Ends the painting; E_FAIL when BeginDraw did not come first.
  HRESULT EndDraw();
  void SetTransform(const QTransform& transform);
  QTransform GetTransform() const { return transform_; }
  // Fills the whole target with the colour, replacing what is there (the transform does not apply).
  void Clear(const QColor& color);
  // The painter over the target between BeginDraw and EndDraw; null outside or without a target.
  QPainter* Painter() { return painter_.get(); }

 private:
  DeviceContext2D() = default;
  ~DeviceContext2D() override;
  void StartPainting();

  ComPtr<Bitmap2D> target_;
  QTransform transform_;
  bool drawing_ = false;
  std::unique_ptr<QPainter> painter_;  // over target_'s image while drawing
};

}  // namespace Quillmarsh::DXTools

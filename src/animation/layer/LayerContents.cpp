// The contents image of a layer: loading, the cache, placement and drawing.

#include <QPainter>

#include <cmath>

#include "animation/hub/DXCentral.h"
#include "animation/layer/ContentsShadow.h"
#include "animation/layer/Layer.h"
#include "animation/layer/LayerDrawing.h"
#include "core/object/DAssert.h"
#include "views/images/DImage.h"

namespace DesktopAnimation {

using Quillmarsh::DXTools::Bitmap2D;
using Quillmarsh::DXTools::DeviceContext2D;

namespace {

// Takes the far corner as right and bottom, because the four-number QRectF constructor wants a
// width and a height and the nine-part code works with edges.
QRectF Edges(double left, double top, double right, double bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

}  // namespace

// Asks the contents holder for the two images of the running transition and how far it has got,
// makes sure each has a cache entry with a bitmap, then draws them in a frame whose origin is the
// anchor point.
void Layer::DrawContent(DeviceContext2D* context, double time, float opacity) {
  std::shared_ptr<Zell::DImage> from;
  std::shared_ptr<Zell::DImage> to;
  double progress = contents.TransitionAtTime(time, from, to);
  if (!from && !to) return;
  // With an image on one side only there is nothing to blend with, so that image is drawn at full
  // strength instead of fading against emptiness.
  if (!from) progress = 1.0;
  if (!to) progress = 0.0;

  ContentsCacheEntry* fromEntry = nullptr;
  ContentsCacheEntry* toEntry = nullptr;
  for (ContentsCacheEntry& entry : contentsCache) {
    if (entry.image == from) fromEntry = &entry;
    if (entry.image == to) toEntry = &entry;
  }
  // A failed entry is not kept, so the next drawn frame tries again; one made before it stays.
  const auto prepare = [&](const std::shared_ptr<Zell::DImage>& image, ContentsCacheEntry*& found) {
    // A null image counts as prepared and leaves found null; drawFrom and drawTo test the images,
    // so such an entry is never dereferenced.
    if (!image || found) return true;
    ContentsCacheEntry entry{image, QImage(), nullptr};
    if (!PrepareContentsBitmap(entry, context)) return false;
    // The cache is a std::list, so appending the entry for the second image leaves the pointer to
    // the first one valid.
    contentsCache.push_back(std::move(entry));
    found = &contentsCache.back();
    return true;
  };
  if (!prepare(from, fromEntry)) return;
  // The search above ran before the entry for from was added. Without this line an image standing
  // on both sides would be loaded and cached twice.
  if (from == to) toEntry = fromEntry;
  if (!prepare(to, toEntry)) return;

  const bool drawFrom = from && progress < 1.0;
  const bool drawTo = to && progress > 0.0;
  if (!drawFrom && !drawTo) return;

  // The layer's transform turns and scales the image about its anchor point.
  const Zell::DRect frame = PresentationFrame();
  AnimTransform placement = AbsoluteTransform();
  const double ax = anchorPoint.presentationValue.x * frame.size.width;
  const double ay = anchorPoint.presentationValue.y * frame.size.height;
  // The local origin is the anchor point, so scaling and turning leave it in place. For a frame at
  // (100, 50) of 200 x 100 with anchor (0.5, 0.5), this adds (200, 100) and local becomes (-100,
  // -50, 200, 100); under an identity transform its corner lands back on (100, 50).
  placement.dx += static_cast<float>(frame.origin.x + ax);
  placement.dy += static_cast<float>(frame.origin.y + ay);
  if (context) context->SetTransform(ToQTransform(placement));
  const Zell::DRect local(-ax, -ay, frame.size.width, frame.size.height);

  // The full unit rectangle means no fixed borders. For other values the nine-part path is taken,
  // which reads neither the gravity, "contentsRect" nor the shadow.
  const bool whole = contentsCenter.presentationValue == Zell::DRect(0.0, 0.0, 1.0, 1.0);
  const auto draw = [&](ContentsCacheEntry* entry, double factor) {
    const float alpha = opacity * static_cast<float>(factor);
    if (whole) {
      DrawContentsImage(context, entry->bitmap.Get(), time, local, alpha);
    } else {
      DrawContentsNinePart(context, entry->bitmap.Get(), time, local, alpha);
    }
  };
  // The outgoing image goes underneath. With opacity 0.8 and progress 0.25 it gets alpha 0.6 and
  // the incoming one 0.2.
  if (drawFrom) draw(fromEntry, 1.0 - progress);
  if (drawTo) draw(toEntry, progress);
  // Must come after the drawing, since fromEntry and toEntry point into the list being pruned.
  PruneContentsCache(from, to);
}

bool Layer::PrepareContentsBitmap(ContentsCacheEntry& entry, DeviceContext2D* context) {
  if (!entry.image) return false;
  // A source that is already decoded is reused, so the file is read only while the entry has no
  // pixels yet.
  if (entry.source.isNull()) {
    const std::string path = entry.image->FindImagePath(Zell::DImageXp::kScreenDpi);
    if (path.empty() || !LoadContentsSource(path, entry.source)) return Zell::DAssertReturn(false);
  }
  if (entry.bitmap) return true;
  if (!context || context->CreateBitmapFromImage(entry.source, entry.bitmap) != S_OK) {
    return Zell::DAssertReturn(false);
  }
  return true;
}

bool Layer::LoadContentsSource(const std::string& path, QImage& out) {
  ComPtr<Quillmarsh::DXTools::ImageLoader> loader;
  if (!Quillmarsh::DXTools::DXCentral::GetWIC(loader)) return false;
  // Decoding goes into a local image that is moved out only on success, which keeps out as it was
  // when loading fails.
  QImage decoded;
  if (FAILED(loader->Load(path, &decoded))) return false;
  out = std::move(decoded);
  return true;
}

Zell::DRect Layer::PlaceContents(const Zell::DSize& size, const Zell::DRect& rectangle,
                                 ::DesktopAnimation::ContentsGravity gravity) {
  const double sw = size.width;
  const double sh = size.height;
  const double x = rectangle.origin.x;
  const double y = rectangle.origin.y;
  const double w = rectangle.size.width;
  const double h = rectangle.size.height;
  using G = ::DesktopAnimation::ContentsGravity;
  switch (gravity) {
    case G::Stretch: return rectangle;
    case G::AspectFit:
    case G::AspectFill: {
      // Both sides of size must be above 0 here; DrawContentsImage checks that first. For 100 x 50
      // in 200 x 200 the ratios are 2 and 4: fit gives 200 x 100, starting 50 below the top, and
      // fill gives 400 x 200, starting 100 left of the rectangle.
      const double s = gravity == G::AspectFit ? std::min(w / sw, h / sh) : std::max(w / sw, h / sh);
      const double dw = s * sw;
      const double dh = s * sh;
      return Zell::DRect(x + (w - dw) / 2.0, y + (h - dh) / 2.0, dw, dh);
    }
    // From here on the size is kept unscaled, so a larger image overhangs: 300 wide in 200,
    // centred, starts 50 to the left.
    case G::Center: return Zell::DRect(x + (w - sw) / 2.0, y + (h - sh) / 2.0, sw, sh);
    case G::Top: return Zell::DRect(x + (w - sw) / 2.0, y, sw, sh);
    case G::Bottom: return Zell::DRect(x + (w - sw) / 2.0, y + h - sh, sw, sh);
    case G::Left: return Zell::DRect(x, y + (h - sh) / 2.0, sw, sh);
    case G::Right: return Zell::DRect(x + w - sw, y + (h - sh) / 2.0, sw, sh);
    case G::TopLeft: return Zell::DRect(x, y, sw, sh);
    case G::TopRight: return Zell::DRect(x + w - sw, y, sw, sh);
    case G::BottomLeft: return Zell::DRect(x, y + h - sh, sw, sh);
    case G::BottomRight: return Zell::DRect(x + w - sw, y + h - sh, sw, sh);
  }
  // Reached only by a value that is none of the enumerators, as every case returns.
  Zell::DBreak();
  return rectangle;
}

void Layer::DrawContentsImage(DeviceContext2D* context, Bitmap2D* bitmap, double /*time*/, const Zell::DRect& frame,
                              float alpha) {
  QPainter* painter = context ? context->Painter() : nullptr;
  if (!painter || !bitmap) return;
  const QImage& image = bitmap->Image();
  const Zell::DRect part = contentsRect.presentationValue;
  // "contentsRect" is in fractions of the image: (0.5, 0, 0.5, 1) of a 400 x 200 image selects the
  // pixels (200, 0, 200, 200).
  const QRectF crop(part.origin.x * image.width(), part.origin.y * image.height(), part.size.width * image.width(),
                    part.size.height * image.height());
  // Written as negated comparisons so that a NaN size is refused as well.
  if (!(crop.width() > 0.0) || !(crop.height() > 0.0)) return;
  const QRectF dest = ToQRectF(PlaceContents(Zell::DSize(crop.width(), crop.height()), frame, contentsGravity));

  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (!(shadowColor.presentationValue.alpha > 0.0)) {
    painter->setOpacity(alpha);
    painter->drawImage(dest, image, crop);
    // The painter is shared with the background and border drawing, which carry the opacity in
    // their colours, so it must be back at 1.
    painter->setOpacity(1.0);
    return;
  }

  // With a shadow the image and its shadow are composed first, as one picture, and the opacity is
  // applied to the whole. The picture is made in the local frame's units, with room for the blur.
  const Zell::DSize offset = shadowOffset.presentationValue;
  const double margin = std::ceil(3.0 * kShadowBlurDeviation);
  // Rounding down to whole units keeps the fractional part of dest inside the picture. With a
  // margin of 6, a dest from 10.4 to 50.4 gives origin 4 and width 53.
  const QPointF origin(std::floor(dest.left()) - margin, std::floor(dest.top()) - margin);
  const QSize placedSize(static_cast<int>(std::ceil(dest.right() - origin.x() + margin)),
                         static_cast<int>(std::ceil(dest.bottom() - origin.y() + margin)));
  QImage placed(placedSize, QImage::Format_ARGB32_Premultiplied);
  if (placed.isNull()) return;
  placed.fill(Qt::transparent);
  {
    QPainter placing(&placed);
    placing.setRenderHint(QPainter::SmoothPixmapTransform);
    placing.drawImage(dest.translated(-origin), image, crop);
  }
  const QImage shadow = ContentsShadow(placed);
  // Only negative offsets move the picture's corner. For an offset of (-3, 4) shift is (-3, 0):
  // the shadow goes to (0, 4), the image to (3, 0), and drawing at origin + shift puts the image
  // back at origin.
  const QPointF shift(std::min(0.0, offset.width), std::min(0.0, offset.height));
  QImage composed(placedSize + QSize(static_cast<int>(std::ceil(std::abs(offset.width))),
                                     static_cast<int>(std::ceil(std::abs(offset.height)))),
                  QImage::Format_ARGB32_Premultiplied);
  if (composed.isNull()) return;
  composed.fill(Qt::transparent);
  {
    QPainter composing(&composed);
    composing.drawImage(QPointF(offset.width, offset.height) - shift, shadow);
    composing.drawImage(-shift, placed);
  }
  painter->setOpacity(alpha);
  painter->drawImage(origin + shift, composed);
  painter->setOpacity(1.0);
}

void Layer::DrawContentsNinePart(DeviceContext2D* context, Bitmap2D* bitmap, double /*time*/, const Zell::DRect& frame,
                                 float alpha) {
  QPainter* painter = context ? context->Painter() : nullptr;
  if (!painter || !bitmap) return;
  const QImage& image = bitmap->Image();
  const float W = static_cast<float>(image.width());
  const float H = static_cast<float>(image.height());
  const Zell::DRect center = contentsCenter.presentationValue;
  const float L = static_cast<float>(center.origin.x);
  const float T = static_cast<float>(center.origin.y);
  const float R = static_cast<float>(center.origin.x + center.size.width);
  const float B = static_cast<float>(center.origin.y + center.size.height);
  const float fl = static_cast<float>(frame.origin.x);
  const float ft = static_cast<float>(frame.origin.y);
  const float fr = static_cast<float>(frame.origin.x + frame.size.width);
  const float fb = static_cast<float>(frame.MaxY());
  const float sL = L * W, sR = R * W, sT = T * H, sB = B * H;
  // Corners keep their pixel size and the middle takes the rest. For a 40 pixel wide image with L
  // 0.25 and R 0.75 in a frame from 0 to 100, sL and sR are 10 and 30, dL and dR are 10 and 90, so
  // the middle 20 pixels stretch to 80.
  const float dL = fl + sL, dR = fr - (W - sR), dT = ft + sT, dB = fb - (H - sB);

  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setOpacity(alpha);
  const auto part = [&](bool when, const QRectF& source, const QRectF& destination) {
    if (when) painter->drawImage(destination, image, source);
  };
  // Each condition leaves out a part whose source has no extent, such as the left column when L is
  // 0. Edge strips stretch along one axis only.
  part(sL > 0, Edges(0, sT, sL, sB), Edges(fl, dT, dL, dB));
  part(sT > 0, Edges(sL, 0, sR, sT), Edges(dL, ft, dR, dT));
  part(sR < W, Edges(sR, sT, W, sB), Edges(dR, dT, fr, dB));
  part(sB < H, Edges(sL, sB, sR, H), Edges(dL, dB, dR, fb));
  part(sT > 0 && sL > 0, Edges(0, 0, sL, sT), Edges(fl, ft, dL, dT));
  part(sT > 0 && sR < W, Edges(sR, 0, W, sT), Edges(dR, ft, fr, dT));
  part(sB < H && sR < W, Edges(sR, sB, W, H), Edges(dR, dB, fr, fb));
  part(sB < H && sL > 0, Edges(0, sB, sL, H), Edges(fl, dB, dL, fb));
  part(sL < sR && sT < sB, Edges(sL, sT, sR, sB), Edges(dL, dT, dR, dB));
  painter->setOpacity(1.0);
}

// Erasing an entry frees its decoded source and its bitmap together. The image last set stays
// cached even when it is neither side of the current transition.
void Layer::PruneContentsCache(std::shared_ptr<Zell::DImage> keep1, std::shared_ptr<Zell::DImage> keep2) {
  contentsCache.remove_if([&](const ContentsCacheEntry& entry) {
    const bool kept = (contentsImage && entry.image == contentsImage) || (keep1 && entry.image == keep1) ||
                      (keep2 && entry.image == keep2);
    return !kept;
  });
}

}  // namespace DesktopAnimation

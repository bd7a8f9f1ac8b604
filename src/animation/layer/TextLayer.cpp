/*
 * Draws one text in the layer's content frame and cross-fades it when it changes. Each draw asks
 * the text animatoid for the old string, the new string and the progress between them, then paints
 * both with fades that add up to one. A new family or size drops the cached font, while a new
 * alignment only asks for a redraw because it is applied at draw time. The font is built by the
 * first draw that has something visible to show, and a failed build leaves it empty so that a
 * later draw tries again.
 */
#include "animation/layer/TextLayer.h"

#include <QPainter>
#include <QString>

#include "animation/hub/DXCentral.h"
#include "animation/layer/LayerDrawing.h"
#include "core/object/DAssert.h"

namespace DesktopAnimation {

namespace {

Qt::Alignment QtAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Leading: return Qt::AlignLeading;
    case TextAlignment::Trailing: return Qt::AlignTrailing;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justified: return Qt::AlignJustify;
  }
  Zell::DBreak();
  return Qt::AlignLeading;
}

}  // namespace

TextLayer::TextLayer() {
  // The texts cross-fade by the progress while the presentation value stays.
  text.redrawEveryFrame = true;
  RegisterAnimatoid(text);
  RegisterAnimatoid(foregroundColor);
}

TextLayer::~TextLayer() = default;

void TextLayer::SetFontFamily(const std::string& family) {
  if (family == fontFamily) return;
  fontFamily = family;
  InvalidateTextFormat();
}

void TextLayer::SetFontSize(float size) {
  if (size == fontSize) return;
  fontSize = size;
  InvalidateTextFormat();
}

void TextLayer::SetAlignment(TextAlignment value) {
  if (value == alignment) return;
  alignment = value;
  SetNeedsDisplay();
}

void TextLayer::InvalidateTextFormat() {
  textFormat.reset();
  SetNeedsDisplay();
}

// Leaves textFormat empty when the factory is missing or refuses the font, which DrawContent takes
// as nothing to draw. The default size of 36 becomes 36 * 72 / 96 = 27 points.
void TextLayer::MakeTextFormat() {
  ComPtr<Quillmarsh::DXTools::TextFormatFactory> factory;
  if (!Quillmarsh::DXTools::DXCentral::GetDWriteFactory(factory)) return;
  QFont font;
  if (FAILED(factory->CreateTextFormat(fontFamily, Quillmarsh::DXTools::TextFormatFactory::kWeightNormal, false,
                                       fontSize, &font))) {
    return;
  }
  // The surfaces are 96 dots per inch, so points of 72/96 of the size give the size in pixels,
  // unrounded.
  font.setPointSizeF(fontSize * 72.0 / 96.0);
  textFormat = font;
}

void TextLayer::DrawContent(Quillmarsh::DXTools::DeviceContext2D* context, double time, float opacity) {
  std::string from;
  std::string to;
  const double progress = text.TransitionAtTime(time, from, to);
  if (from.empty() && to.empty()) return;
  const Zell::DColor color = foregroundColor.presentationValue;
  if (!(color.alpha * opacity > 0.0)) return;
  if (!textFormat) {
    // SetFontSize stores any number, so a zero, negative or NaN size is stopped here, before a
    // font is made from it.
    if (fontFamily.empty() || !(fontSize > 0.0f)) return;
    MakeTextFormat();
    // Without a font there is nothing to draw with.
    if (!textFormat) return;
  }
  QPainter* painter = context ? context->Painter() : nullptr;
  if (!painter) return;
  const int flags = Qt::AlignTop | QtAlignment(alignment) | Qt::TextWordWrap;
  context->SetTransform(ToQTransform(AbsoluteTransform()));
  const QRectF frame = ToQRectF(ContentFrame());
  // The layer's opacity goes into the alpha once, and the fade is applied per text. With alpha 1,
  // opacity 0.5 and progress 0.25, both texts get alpha 0.5, the old one with fade 0.75 and the
  // new one with 0.25.
  const Zell::DColor faded(color.red, color.green, color.blue, color.alpha * opacity);
  if (!from.empty()) DrawOneText(*painter, from, faded, 1.0 - progress, frame, flags);
  if (!to.empty()) DrawOneText(*painter, to, faded, progress, frame, flags);
}

void TextLayer::DrawOneText(QPainter& painter, const std::string& value, const Zell::DColor& color, double fade,
                            const QRectF& frame, int flags) {
  // Progress may lie outside 0 to 1: at 1.2 the old text has fade -0.2 and is skipped, and the new
  // one is capped at 1.
  if (!(fade > 0.0)) return;
  if (fade > 1.0) fade = 1.0;
  painter.setFont(*textFormat);
  painter.setPen(ToQColor(color, fade));
  painter.setBrush(Qt::NoBrush);
  painter.drawText(frame, flags, QString::fromStdString(value));
}

}  // namespace DesktopAnimation

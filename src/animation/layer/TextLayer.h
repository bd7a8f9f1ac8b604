#pragma once
// A layer that draws one text in its content frame, from the top, wrapped at its width. The text and
// its colour animate (a text change cross-fades the old text out and the new one in); the family, the
// size in device-independent pixels and the alignment are plain settings. The font is made on the
// first draw and kept until the family or the size changes. UI thread only.

#include <QFont>

#include <optional>
#include <string>

#include "animation/layer/Layer.h"
#include "animation/layer/TextAlignment.h"

namespace DesktopAnimation {

class TextLayer : public Layer {
 public:
  static constexpr const char* kText = "text";
  static constexpr const char* kForegroundColor = "foregroundColor";
  static constexpr const char* kDefaultFontFamily = "Arial";
  static constexpr float kDefaultFontSize = 36.0f;

  TextLayer();
  ~TextLayer() override;

  void SetFontFamily(const std::string& family);
  void SetFontSize(float size);
  void SetAlignment(TextAlignment value);
  const std::string& FontFamily() const { return fontFamily; }
  float FontSize() const { return fontSize; }
  TextAlignment Alignment() const { return alignment; }
  // Whether the font is made (it is made on a draw and dropped by a family or size change).
  bool HasTextFormat() const { return textFormat.has_value(); }

  void DrawContent(Quillmarsh::DXTools::DeviceContext2D* context, double time, float opacity) override;

  // Set through SetAnimatableValue.
  Animatoid<std::string> text{this, kText, std::string()};
  Animatoid<Zell::DColor> foregroundColor{this, kForegroundColor, Zell::DColor(0.0, 0.0, 0.0, 1.0)};

 private:
  void InvalidateTextFormat();
  void MakeTextFormat();
  void DrawOneText(QPainter& painter, const std::string& value, const Zell::DColor& color, double fade,
                   const QRectF& frame, int flags);

  std::string fontFamily = kDefaultFontFamily;
  float fontSize = kDefaultFontSize;
  TextAlignment alignment = TextAlignment::Leading;
  std::optional<QFont> textFormat;
};

}  // namespace DesktopAnimation

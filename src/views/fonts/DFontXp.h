#pragma once
// The portable half of a font: family, control size, size and style as properties. Setting
// "Style" derives "StyleFlags"; DFont adds the sizes that come from the system's message font and
// the Qt font family. Controls take a font's "Size" and family. UI thread only.

#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DControlSize.h"

namespace Zell {

// The style asked of a control font; the control fonts do not use it.
enum class DFontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

struct DFontXp : public DObject {
  static constexpr const char* kFamily = "Family";
  static constexpr const char* kControlSize = "ControlSize";
  static constexpr const char* kSize = "Size";
  static constexpr const char* kStyle = "Style";
  static constexpr const char* kStyleFlags = "StyleFlags";
  // The family that stands for the system's user-interface (message) font.
  static constexpr const char* kControlFamily = "Control";
  // Bits of "StyleFlags".
  static constexpr int kBold = 1;
  static constexpr int kItalic = 2;

  DFontXp();
  ~DFontXp() override;

  // "Size" for a control of the size: the message font size, rounded up at 90 % for Small and
  // down at 80 % for Mini.
  virtual void InitAsControlFont(DControlSize size, DFontStyle style) = 0;
  virtual void InitAsControlFontWithSize(double size, DFontStyle style) = 0;
  void DidChangeProperty(const DProperty& property) override;

  // The flags a style text names. Words count, not single letters: "Bold", "Semibold" and
  // "ExtraBold" are bold, "Italic" and "Oblique" italic, so that "Semibold" and "Medium" are not
  // italic; a text made of the letters B and I alone ("B", "BI") is read letter by letter. Any case.
  static int StyleFlagsOf(const std::string& style);

  DPropertyT<std::string> family_{this, kFamily};
  // A control size name ("Normal", "Small", "Mini"); setting it sets "Size".
  DPropertyT<std::string> controlSize_{this, kControlSize};
  // In device-independent units (1/96 inch), as text elements take it.
  DPropertyT<double> size_{this, kSize};
  DPropertyT<std::string> style_{this, kStyle};
  // kBold and kItalic.
  DPropertyT<int> styleFlags_{this, kStyleFlags};
};

}  // namespace Zell

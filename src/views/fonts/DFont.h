#pragma once
// A font with its Qt side: control fonts sized from the system's message font, and the family
// controls apply. The message font is Qt's application font unless SetMessageFont replaced it.
// UI thread only.

#include <QFont>
#include <QString>

#include "views/fonts/DFontXp.h"

namespace Zell {

class DFont : public DFontXp {
 public:
  DFont();
  ~DFont() override;

  void InitAsControlFont(DControlSize size, DFontStyle style) override;
  void InitAsControlFontWithSize(double size, DFontStyle style) override;
  // After the portable half: "ControlSize" sets "Size" to 100 %, 90 % or 80 % of the message font
  // size, unrounded.
  void DidChangeProperty(const DProperty& property) override;

  // The message font's family when "Family" is exactly "Control", else the family named by it.
  QString PlatformFontFamily() const;
  // The Qt font of that family (the message font's when none is named) at "Size" (device-independent units, 3/4 of a
  // point each), bold and italic as "StyleFlags" say.
  QFont PlatformFont() const;

  // The system's message font: its family, and its size in device-independent units (a point is
  // 4/3 of a unit).
  static QString MessageFontFamily();
  static double MessageFontSize();
  // Replaces the system's message font (a product setting, a test); an empty family or a size of 0
  // or less returns that part to the system's. Fonts already sized keep their size.
  static void SetMessageFont(const QString& family, double size);
};

}  // namespace Zell

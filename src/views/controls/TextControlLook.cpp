#include "views/controls/TextControlLook.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include "app/application/PlainText.h"
#include "app/application/QStringConversion.h"
#include "views/fonts/DFont.h"
#include "views/view/DBaseView.h"

namespace Zell {

void SetTextColor(QWidget* widget, const DColor& color) {
  if (!widget) return;
  QPalette palette = widget->palette();
  const QColor converted = DBaseView::ConvertToQColor(color);
  palette.setColor(QPalette::WindowText, converted);
  palette.setColor(QPalette::Text, converted);
  widget->setPalette(palette);
}

void SetTextFont(QWidget* widget, const std::shared_ptr<DFont>& font) {
  if (widget && font) widget->setFont(font->PlatformFont());
}

QString AutomaticTooltip(const QFont& font, const std::string& text, double frameWidth, const std::string& tooltip) {
  const QString whole = ToQString(text);
  if (QFontMetricsF(font).horizontalAdvance(whole) > frameWidth) return PlainToolTip(whole);
  return tooltip.empty() ? QString() : PlainToolTip(tooltip);
}

}  // namespace Zell

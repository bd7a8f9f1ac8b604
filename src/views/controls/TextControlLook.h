#pragma once
// What the label and the text field share on their Qt side: the text colour, the font, and the
// automatic tool tip that shows a text too wide for the view. UI thread only.

#include <QFont>
#include <QString>

#include <memory>
#include <string>

#include "core/values/DColor.h"

class QWidget;

namespace Zell {

class DFont;

// The grey of the placeholder shown over bound objects that disagree.
inline constexpr DColor kMultipleValuesColor{0.7, 0.7, 0.7, 1.0};

// The widget's text colour (each component times 255, truncated to a byte).
void SetTextColor(QWidget* widget, const DColor& color);
// The font's family, size and style on the widget; nothing without a font.
void SetTextFont(QWidget* widget, const std::shared_ptr<DFont>& font);
// The tool tip for a text in the font: the whole text when it is wider than the view's frame,
// else the view's own tool tip; a null text (no tool tip) when that is empty. Shown as written.
QString AutomaticTooltip(const QFont& font, const std::string& text, double frameWidth, const std::string& tooltip);

}  // namespace Zell

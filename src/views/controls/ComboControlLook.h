#pragma once
// What the pop-up, the combo box and the path control share on their Qt side: the flat look of
// "Border" false, the control font and the height the font fixes. UI thread only.

#include <memory>
#include <string>

class QComboBox;

namespace Zell {

class DBaseViewXp;
class DFont;

// False draws the box flat: no frame and a background of alpha 1 of 255 (not fully transparent, so
// that the whole box still takes clicks). True gives the style's own look back.
void ApplyComboBorder(QComboBox* box, bool border);
// The shared control font of the size text ("Normal", "Small", "Mini"); none without fonts.
std::shared_ptr<DFont> ComboControlFont(const std::string& controlSize);
// The font's family and size on the box; its "Size" in units (0 without a font).
double ApplyComboFont(QComboBox* box, const std::shared_ptr<DFont>& font);
// The min/max step of a box whose height the font fixes: as wide as the box's size hint and
// `height` high, both for the minimum and the maximum. True when the calculated sizes changed.
bool StoreComboSizes(DBaseViewXp& view, QComboBox* box, double height);

}  // namespace Zell

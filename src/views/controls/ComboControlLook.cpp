#include "views/controls/ComboControlLook.h"

#include <QComboBox>
#include <QPalette>

#include "views/fonts/DFont.h"
#include "views/fonts/DFontManager.h"
#include "views/view/DBaseViewXp.h"

namespace Zell {

void ApplyComboBorder(QComboBox* box, bool border) {
  if (!box) return;
  box->setFrame(border);
  if (border) {
    box->setPalette(QPalette());
    box->setAutoFillBackground(false);
    return;
  }
  const QColor nearlyClear(0, 0, 0, 1);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Button, nearlyClear);
  palette.setColor(QPalette::Base, nearlyClear);
  palette.setColor(QPalette::Window, nearlyClear);
  box->setPalette(palette);
  box->setAutoFillBackground(true);
}

std::shared_ptr<DFont> ComboControlFont(const std::string& controlSize) {
  auto fonts = DFonts();
  return fonts ? fonts->ControlTextFont(false, std::string(), controlSize) : nullptr;
}

double ApplyComboFont(QComboBox* box, const std::shared_ptr<DFont>& font) {
  if (!box || !font) return 0.0;
  box->setFont(font->PlatformFont());
  return font->size_();
}

bool StoreComboSizes(DBaseViewXp& view, QComboBox* box, double height) {
  if (!box) return false;
  box->ensurePolished();
  const double width = box->sizeHint().width();
  return view.StoreMeasuredSizes(DSize(width, height), DSize(view.calculatedMaxSize_().width, height));
}

}  // namespace Zell

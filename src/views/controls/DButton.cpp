#include "views/controls/DButton.h"

#include <QFontMetrics>
#include <QMenu>

#include <algorithm>
#include <cmath>

#include "app/application/DApp.h"
#include "app/application/PlainText.h"
#include "app/application/QStringConversion.h"
#include "app/resources/DAppResources.h"
#include "views/controls/DSysButton.h"
#include "views/images/DImageSet.h"
#include "views/menu/DMenuItem.h"
#include "views/window/DWindow.h"

namespace Zell {

DButton::DButton() = default;

DButton::~DButton() = default;

void DButton::Init() {
  DButtonXp::Init();
  defaultCursor_ = std::string("Hand");
  button_ = new DSysButton;
  button_->SetOwner(As<DButton>());
  SetElement(button_);
  // A button whose template sets nothing that measures it still has its widget's size.
  CalculateMinMax();
}

void DButton::AttachToWindow(std::shared_ptr<DWindowXp> window) {
  DButtonXp::AttachToWindow(window);
  if (auto menu = DCast<DMenuItem>(actionMenu_())) menu->AttachToWindow(DCast<DWindow>(window));
}

bool DButton::OpenActionMenu() {
  auto menu = DCast<DMenuItem>(actionMenu_());
  if (style_() != kActionStyle || !menu || !button_) return false;
  QMenu* context = menu->CreateContextMenu();
  if (!context) return false;
  QObject::connect(context, &QMenu::aboutToHide, context, &QObject::deleteLater);
  button_->ShowPressedWhile(context);
  context->popup(button_->mapToGlobal(QPoint(0, button_->height())));
  return true;
}

bool DButton::Deserialize(std::shared_ptr<DXml> element) {
  DButtonXp::Deserialize(std::move(element));
  RebuildTemplate();
  return true;
}

void DButton::DidChangeProperty(const DProperty& property) {
  DButtonXp::DidChangeProperty(property);
  if (!button_) return;
  if (&property == &imageName_) {
    auto resources = DAppRes();
    imageSet_ = DCast<DImageSet>(resources ? resources->FindImageSetByName(imageName_()) : nullptr);
    RebuildImages();
    RebuildTemplate();
    CalculateMinMax();
  } else if (&property == &titleColor_) {
    const QColor color = ConvertToQColor(titleColor_());
    button_->SetTitleColors(color, color);
  } else if (&property == &margin_) {
    button_->SetImageMargin(margin_());
    CalculateMinMax();
  } else if (&property == &look_) {
    const std::string name = ImageNameForLook(look_());
    if (!name.empty()) imageName_ = name;
  } else if (&property == &title_) {
    if (imageName_().empty()) {
      button_->setText(PlainButtonTitle(title_()));
    } else {
      button_->SetTitle(ToQString(title_()));
      RebuildTemplate();
    }
    // A standard button needs room for its new title as much as an image button does.
    CalculateMinMax();
  } else if (&property == &value_) {
    RebuildImages();
    CalculateMinMax();
  } else if (&property == &defaultButton_) {
    button_->setDefault(defaultButton_());
  } else if (&property == &focusable_) {
    button_->setFocusPolicy(focusable_() ? Qt::StrongFocus : Qt::NoFocus);
  } else if (&property == &enabled_) {
    button_->setEnabled(enabled_());
  } else if (&property == &titlePosition_) {
    RebuildTemplate();
    CalculateMinMax();
  } else if (&property == &sizingTitles_) {
    RebuildTemplate();
    CalculateMinMax();
  }
}

void DButton::RebuildImages() {
  if (!imageSet_) return;
  auto state = [this](bool pressed, bool over, bool enabled) {
    DSysButton::StateImage image;
    if (auto picture = ImageForState(imageSet_, pressed, over, enabled)) {
      image.brush = picture->Brush();
      image.opacity = picture->alpha_();
    }
    return image;
  };
  if (auto up = state(false, false, true); !up.brush.IsNull()) button_->SetUpImage(up);
  if (auto over = state(false, true, true); !over.brush.IsNull()) button_->SetOverImage(over);
  if (auto down = state(true, true, true); !down.brush.IsNull()) button_->SetDownImage(down);
  if (auto disabled = state(false, false, false); !disabled.brush.IsNull()) button_->SetDisabledImage(disabled);
  button_->SetNineGrid(imageSet_->nineGrid_());
  const DSize size = imageSet_->Size();
  button_->SetImageSize(QSizeF(size.width, size.height));
}

void DButton::RebuildTemplate() {
  if (imageName_().empty()) return;
  button_->SetTitle(ToQString(title_()));
  if (titlePosition_() == kUnder) {
    button_->SetLook(DSysButton::Look::kTitleUnder);
  } else if (!title_().empty() || !sizingTitles_().empty()) {
    // A read-out with nothing to show keeps its frame at its width.
    button_->SetLook(DSysButton::Look::kTitleCentered);
  } else {
    button_->SetLook(DSysButton::Look::kNoTitle);
  }
}

bool DButton::DoMinMaxCalculation() {
  if (!button_) return false;
  const bool padded = !title_().empty() && (!imageSet_ || !imageSet_->nineGrid_().IsEmpty());
  button_->ensurePolished();
  const QSize hint = button_->sizeHint();
  double width = hint.width() + (padded ? 14.0 : 0.0);
  double height = hint.height();
  if (!sizingTitles_().empty()) {
    const bool gridded = !imageSet_ || !imageSet_->nineGrid_().IsEmpty();
    const QFontMetrics metrics(button_->font());
    for (const QString& line : ToQString(sizingTitles_()).split(u'\n', Qt::SkipEmptyParts))
      width = std::max(width, std::ceil(double(metrics.horizontalAdvance(line))) + (gridded ? 14.0 : 0.0));
  }
  if (imageSet_) {
    const DSize size = imageSet_->Size();
    const DThickness margin = margin_();
    height = std::max(height, size.height + margin.top + margin.bottom);
    width = std::max(width, size.width + margin.left + margin.right);
  }
  DSize maximum(calculatedMaxSize_().width, height);
  if (imageSet_ && imageSet_->fixedWidth_()) maximum.width = width;
  return StoreMeasuredSizes(DSize(width, height), maximum);
}

}  // namespace Zell

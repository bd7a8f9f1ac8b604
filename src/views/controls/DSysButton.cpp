#include "views/controls/DSysButton.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "views/controls/DButton.h"
#include "views/images/DImageXp.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysButton::DSysButton() {
  setAutoDefault(false);
  // Hover changes the picture.
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] { OnClick(); });
}

DSysButton::~DSysButton() = default;

void DSysButton::OnClick() {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->ButtonClicked();
}

void DSysButton::SetLook(Look look) {
  if (look_ == look) return;
  look_ = look;
  // The image looks have no focus frame of their own.
  setFlat(look != Look::kStandard);
  updateGeometry();
  update();
}

void DSysButton::SetTitle(const QString& title) {
  title_ = title;
  updateGeometry();
  update();
}

void DSysButton::SetImageSize(const QSizeF& size) {
  imageSize_ = size;
  updateGeometry();
  update();
}

void DSysButton::SetImageMargin(const DThickness& margin) {
  margin_ = margin;
  updateGeometry();
  update();
}

void DSysButton::SetTitleColors(const QColor& up, const QColor& down) {
  fontUpColor_ = up;
  fontDownColor_ = down;
  update();
}

void DSysButton::SetNineGrid(const DThickness& grid) {
  hasNineGrid_ = !grid.IsEmpty();
  nineGrid_ = grid;
  update();
}

const DSysButton::StateImage& DSysButton::CurrentImage() const {
  const StateImage* image = &upImage_;
  if (underMouse() && !overImage_.brush.IsNull()) image = &overImage_;
  if (captured_ && !downImage_.brush.IsNull()) image = &downImage_;
  if (!isEnabled() && !disabledImage_.brush.IsNull()) image = &disabledImage_;
  return *image;
}

QSize DSysButton::sizeHint() const {
  if (look_ == Look::kStandard) return QPushButton::sizeHint();
  const QFontMetrics metrics(font());
  const double textWidth = title_.isEmpty() ? 0.0 : metrics.horizontalAdvance(title_);
  double width = imageSize_.width();
  double height = imageSize_.height();
  switch (look_) {
    case Look::kTitleUnder:
      width = std::max(width, textWidth);
      height += metrics.height();
      break;
    case Look::kTitleCentered: width = std::max(width, textWidth); break;
    case Look::kNoTitle:
      width += margin_.left + margin_.right;
      height += margin_.top + margin_.bottom;
      break;
    case Look::kStandard: break;
  }
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void DSysButton::PaintImage(QPainter& painter, const StateImage& image, const QRectF& area) const {
  if (image.brush.IsNull() || area.isEmpty()) return;
  painter.save();
  painter.setOpacity(image.opacity);
  const QImage& bitmap = image.brush.Bitmap();
  bool sliced = false;
  if (hasNineGrid_ && !image.brush.IsDrawing() && !bitmap.isNull()) {
    std::array<DRect, 9> destination{};
    std::array<DRect, 9> source{};
    DImageXp::NineGridRects(DRect(area.x(), area.y(), area.width(), area.height()),
                            DSize(bitmap.width(), bitmap.height()), nineGrid_, destination, source);
    for (size_t i = 0; i < destination.size() && destination[i].size.width != 0.0; ++i) {
      const DRect& from = source[i];
      const DRect& to = destination[i];
      painter.drawImage(QRectF(to.origin.x, to.origin.y, to.size.width, to.size.height), bitmap,
                        QRectF(static_cast<int>(from.origin.x), static_cast<int>(from.origin.y),
                               static_cast<int>(from.size.width), static_cast<int>(from.size.height)));
      sliced = true;
    }
  }
  // A grid that cuts no slices (top or bottom edges set) still shows the picture whole.
  if (!sliced) image.brush.Paint(painter, area);
  painter.restore();
}

void DSysButton::paintEvent(QPaintEvent* event) {
  if (look_ == Look::kStandard) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRectF bounds = rect();
  const double imageWidth = imageSize_.width();
  const double imageHeight = imageSize_.height();
  QRectF imageArea;
  QRectF titleArea;
  switch (look_) {
    case Look::kTitleUnder:
      imageArea = QRectF((bounds.width() - imageWidth) / 2.0, 0.0, imageWidth, imageHeight);
      titleArea = QRectF(0.0, imageHeight, bounds.width(), std::max(0.0, bounds.height() - imageHeight));
      break;
    case Look::kTitleCentered:
      imageArea = QRectF(0.0, (bounds.height() - imageHeight) / 2.0, bounds.width(), imageHeight);
      titleArea = imageArea;
      break;
    case Look::kNoTitle: {
      const QRectF inner = bounds.adjusted(margin_.left, margin_.top, -margin_.right, -margin_.bottom);
      imageArea = QRectF(inner.center().x() - imageWidth / 2.0, inner.center().y() - imageHeight / 2.0, imageWidth,
                         imageHeight);
      break;
    }
    case Look::kStandard: break;
  }
  PaintImage(painter, CurrentImage(), imageArea);
  if (look_ != Look::kNoTitle && !title_.isEmpty()) {
    painter.setPen(captured_ ? fontDownColor_ : fontUpColor_);
    const int vertical = look_ == Look::kTitleUnder ? Qt::AlignTop : Qt::AlignVCenter;
    painter.drawText(titleArea, Qt::AlignHCenter | vertical | Qt::TextSingleLine, title_);
  }
}

void DSysButton::mousePressEvent(QMouseEvent* event) {
  // Either mouse button opens an action button's menu, in place of a click.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    if (auto owner = owner_.Lock(); owner && owner->OpenActionMenu()) {
      event->accept();
      return;
    }
  }
  captured_ = true;
  update();
  QPushButton::mousePressEvent(event);
}

void DSysButton::ShowPressedWhile(QMenu* menu) {
  captured_ = true;
  setDown(true);
  update();
  connect(menu, &QMenu::aboutToHide, this, [this] {
    captured_ = false;
    setDown(false);
    update();
  });
}

void DSysButton::mouseReleaseEvent(QMouseEvent* event) {
  captured_ = false;
  update();
  QPushButton::mouseReleaseEvent(event);
}

}  // namespace Zell

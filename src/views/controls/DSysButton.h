#pragma once
// The button's widget. A standard button shows its text the Qt way; an image button paints the
// picture of its state (up, over, pressed, disabled) from its image set, stretched or cut into
// slices by the set's nine-grid, with its title centred on the picture or under it. Clicks go to
// the DButton through a weak link. UI thread only.

#include <QColor>
#include <QPushButton>
#include <QSizeF>

#include <memory>

#include "core/values/DThickness.h"
#include "views/images/DImageBrush.h"
#include "views/view/DManagedWPtr.h"

class QMenu;

namespace Zell {

class DButton;

class DSysButton : public QPushButton {
 public:
  // How an image button arranges picture and title; kStandard is the plain Qt button.
  enum class Look { kStandard, kTitleUnder, kTitleCentered, kNoTitle };
  // A state picture as it is painted.
  struct StateImage {
    DImageBrush brush;
    double opacity = 1.0;
  };

  DSysButton();
  ~DSysButton() override;

  void SetOwner(std::shared_ptr<DButton> owner) { owner_.SetTo(std::move(owner)); }

  void SetLook(Look look);
  Look GetLook() const { return look_; }
  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  // The image set's size, in device-independent units.
  void SetImageSize(const QSizeF& size);
  // Room left around the picture of an untitled image button; it still takes the mouse.
  void SetImageMargin(const DThickness& margin);
  void SetTitleColors(const QColor& up, const QColor& down);
  // An image that is null leaves the state's earlier picture in place.
  void SetUpImage(const StateImage& image) { upImage_ = image; }
  void SetOverImage(const StateImage& image) { overImage_ = image; }
  void SetDownImage(const StateImage& image) { downImage_ = image; }
  void SetDisabledImage(const StateImage& image) { disabledImage_ = image; }
  const StateImage& UpImage() const { return upImage_; }
  const StateImage& OverImage() const { return overImage_; }
  const StateImage& DownImage() const { return downImage_; }
  const StateImage& DisabledImage() const { return disabledImage_; }
  // The fixed left and right edges of the pictures; all zero stretches them whole.
  void SetNineGrid(const DThickness& grid);

  // The picture the button shows now: disabled above all, then pressed, then under the mouse, up
  // otherwise; a state without a picture shows the up picture.
  const StateImage& CurrentImage() const;
  // Shows the button pressed until the menu hides.
  void ShowPressedWhile(QMenu* menu);
  // Pressed with the mouse and not yet released, wherever the mouse went meanwhile.
  bool IsMouseCaptured() const { return captured_; }

  // An image button's size is its picture's, widened for the title and raised for one under it.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void OnClick();
  void PaintImage(QPainter& painter, const StateImage& image, const QRectF& area) const;

  DManagedWPtr<DButton> owner_;
  Look look_ = Look::kStandard;
  QString title_;
  QSizeF imageSize_;
  DThickness margin_;
  QColor fontUpColor_ = Qt::black;
  QColor fontDownColor_ = Qt::black;
  StateImage upImage_;
  StateImage overImage_;
  StateImage downImage_;
  StateImage disabledImage_;
  bool hasNineGrid_ = false;
  DThickness nineGrid_;
  bool captured_ = false;
};

}  // namespace Zell

#pragma once
// The live layout editor's overlay on one window: a transparent widget over the window's content
// that takes no clicks itself. It draws the window's guide lines (a tinted band, or a line for one
// at most a unit wide) and the red outline of the editor's target, and it watches the presses that
// reach the window's widgets before they do, reporting them (with Shift) to the window without
// consuming them. It holds the window weakly. UI thread only.

#include <QPointF>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/values/DRect.h"

namespace Zell {

class DWindow;
class DWindowXp;

class DEditorCanvasQt : public QWidget {
 public:
  // A guide line's mark: a band (rectangle) or, when it is not wide enough, a vertical line at
  // rect's x, the height of the overlay.
  struct GuideMark {
    DRect rect;
    bool band = false;
  };

  DEditorCanvasQt(std::shared_ptr<DWindow> owner, QWidget* parent);
  ~DEditorCanvasQt() override;

  // The marks of the window's guide lines (in name order) in an overlay of the size; a line none of
  // whose views is visible through its whole ancestry has none.
  static std::vector<GuideMark> GuideMarks(DWindowXp& window, double width, double height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Press {
    quint64 timestamp = 0;
    QPointF position{-1.0, -1.0};
  };

  std::weak_ptr<DWindow> owner_;
  Press lastPress_;
};

}  // namespace Zell

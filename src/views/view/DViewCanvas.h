#pragma once
// The plain view's widget: a panel that paints its background picture behind its drawings and
// child widgets. Drops reach the view through the view's event proxy. UI thread only.

#include <QWidget>

#include "views/images/DImageBrush.h"

namespace Zell {

class DViewCanvas : public QWidget {
 public:
  DViewCanvas();
  ~DViewCanvas() override;

  void SetBackground(const DImageBrush& brush);
  const DImageBrush& Background() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DImageBrush background_;
};

}  // namespace Zell

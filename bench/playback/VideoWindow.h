#pragma once
// The playback benchmark's window: the player's video surface shown by the program's own video view as
// the root view of a real top-level window, at the picture's own size or scaled, so that every frame the surface
// draws is also painted and put on the X server as the program does it. The paints of the video's
// widget are counted. UI thread only.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "app/controller/DWindowController.h"
#include "core/object/DCreate.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "video/drawing/VideoSurface.h"
#include "video/view/VideoView.h"
#include "views/window/DWindow.h"

namespace tavrel::bench {

class PaintCounter : public QObject {
 public:
  int64_t paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

class VideoWindow {
 public:
  // Shows the surface, which has its format, whole, at `scale` of its size (1: unscaled, as the
  // program's window at the picture's own size; below 1 as an ordinary window the picture is fitted
  // into); the controller (the player) is the window's, as in the program, so that the window
  // attaches its view.
  VideoWindow(const std::shared_ptr<Zell::DWindowController>& controller,
              const std::shared_ptr<Tavrel::VideoSurface>& surface, const std::string& title, double scale = 1.0) {
    const Zell::DSize size(surface->Width(), surface->Height());
    const Zell::DSize shown(std::round(size.width * scale), std::round(size.height * scale));
    view_ = Zell::DCreate<Tavrel::VideoView>();
    view_->displaySize_ = size;
    view_->displaySrcRect_ = Zell::DRect(size);
    // The picture fills the view, which maps the display's rectangles onto its own size.
    view_->displayDstRect_ = Zell::DRect(size);
    view_->surface_ = surface;
    view_->Video()->installEventFilter(&counter_);
    window_ = Zell::DCreate<Zell::DWindow>();
    window_->title_ = title;
    window_->SetView(view_);
    window_->SetController(controller);
    window_->contentSize_ = shown;
    window_->Show(true);
  }

  ~VideoWindow() {
    if (view_) view_->Video()->removeEventFilter(&counter_);
    if (window_) window_->Close();
  }

  VideoWindow(const VideoWindow&) = delete;
  VideoWindow& operator=(const VideoWindow&) = delete;

  int64_t Paints() const { return counter_.paints; }
  // The video widget's size on the screen, in device pixels.
  QSize ShownSize() const {
    QWidget* widget = view_->Video();
    return widget->size() * widget->devicePixelRatioF();
  }

 private:
  PaintCounter counter_;
  std::shared_ptr<Tavrel::VideoView> view_;
  std::shared_ptr<Zell::DWindow> window_;
};

}  // namespace tavrel::bench

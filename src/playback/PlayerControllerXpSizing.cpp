// Zooming the player window to a scale of the video's display size, and its limits. The window and the
// video view are read and written by key, so that this half names no platform window.
#include <optional>

#include "playback/PlayerControllerXp.h"
#include "playback/display/WindowScale.h"

namespace {

constexpr const char* kContentSize = "ContentSize";
constexpr const char* kMinSize = "MinSize";
constexpr const char* kFullscreen = "Fullscreen";
// The video view's inputs and outputs.
constexpr const char* kVideoValid = "VideoValid";
constexpr const char* kVideoDisplaySizeKey = "VideoDisplaySize";
constexpr const char* kVideoDisplayScale = "VideoDisplayScale";
// The document model's display metrics and where the view takes them.
constexpr const char* kDisplaySize = "DisplaySize";
constexpr const char* kDisplaySrcRect = "DisplaySrcRect";
constexpr const char* kDisplayDstRect = "DisplayDstRect";
constexpr const char* kDisplayGutter = "DisplayGutter";
constexpr const char* kVideoGutter = "VideoGutter";

}  // namespace

bool PlayerControllerXp::IsWindowResizable() const {
  auto window = Window();
  return window && !window->AsBoolForKeyPath(kFullscreen);
}

void PlayerControllerXp::ResizeWindowToWidth(double width) {
  auto window = Window();
  if (!window) return;
  window->SetSizeForKeyPath(kMinSize, Tavrel::MinSizeForWidth(width, window->AsSizeForKeyPath(kMinSize),
                                                              NaturalVideoSize(), ControlRowHeight()));
}

void PlayerControllerXp::ApplyDisplayMetrics() {
  if (!videoView_) return;
  // Without a model every metric is cleared, so the view shows nothing stale.
  const auto model = DocumentModel();
  videoView_->SetSizeForKeyPath(kDisplaySize, model ? model->AsSizeForKeyPath(kDisplaySize) : Zell::DSize());
  videoView_->SetRectForKeyPath(kDisplaySrcRect, model ? model->AsRectForKeyPath(kDisplaySrcRect) : Zell::DRect());
  videoView_->SetRectForKeyPath(kDisplayDstRect, model ? model->AsRectForKeyPath(kDisplayDstRect) : Zell::DRect());
  videoView_->SetThicknessForKeyPath(kVideoGutter,
                                     model ? model->AsThicknessForKeyPath(kDisplayGutter) : Zell::DThickness());
}

void PlayerControllerXp::RefitToDisplayMetrics() {
  if (!videoView_) return;
  // The zoom shown before the change, so that a new crop, aspect or gutter keeps it.
  std::optional<double> scale;
  if (IsWindowResizable() && videoView_->AsBoolForKeyPath(kVideoValid))
    scale = videoView_->AsDoubleForKeyPath(kVideoDisplayScale);
  ApplyDisplayMetrics();
  if (scale) SetWindowScale(*scale, false);
}

void PlayerControllerXp::SetWindowScale(double scale, bool contentSizeOnly) {
  auto window = Window();
  if (!window) return;
  const auto fit = Tavrel::FitWindowScale(scale, NaturalVideoSize(), ControlRowHeight(),
                                          window->AsSizeForKeyPath(kMinSize), ScreenUsableFrame());
  if (!fit) return;
  if (contentSizeOnly) {
    window->SetSizeForKeyPath(kContentSize, fit->content);
  } else {
    ResizeWindowContent(fit->content);
  }
}

void PlayerControllerXp::ResizeWindowContent(const Zell::DSize& content) {
  if (auto window = Window()) window->SetSizeForKeyPath(kContentSize, content);
}

void PlayerControllerXp::StepWindowScale(int direction) {
  if (direction == 0) return;
  SetWindowScale(Tavrel::NextWindowScale(CurrentWindowScale(), direction), false);
}

bool PlayerControllerXp::CanStepWindowScale(int direction) const {
  if (direction == 0 || !IsWindowResizable()) return false;
  auto window = Window();
  return Tavrel::CanStepContent(direction, window->AsSizeForKeyPath(kContentSize), window->AsSizeForKeyPath(kMinSize),
                                ScreenUsableFrame());
}

bool PlayerControllerXp::IsWindowAtScale(double scale) const {
  if (!videoView_) return false;
  return Tavrel::IsVideoAtScale(videoView_->AsSizeForKeyPath(kVideoDisplaySizeKey), NaturalVideoSize(), scale);
}

double PlayerControllerXp::CurrentWindowScale() const {
  auto window = Window();
  if (!window) return 1.0;
  return Tavrel::ScaleOfContent(window->AsSizeForKeyPath(kContentSize), NaturalVideoSize(), ControlRowHeight());
}

Zell::DSize PlayerControllerXp::NaturalVideoSize() const {
  const auto model = DocumentModel();
  const Zell::DSize display = model ? model->AsSizeForKeyPath(kDisplaySize) : Zell::DSize();
  std::optional<Zell::DSize> minSize;
  if (auto window = Window()) minSize = window->AsSizeForKeyPath(kMinSize);
  return Tavrel::NaturalVideoSize(display, minSize, ControlRowHeight());
}

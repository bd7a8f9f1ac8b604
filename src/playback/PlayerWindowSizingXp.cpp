// Zooming the player window to a scale of the video's display size, and its limits.
#include "playback/PlayerWindowSizingXp.h"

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

// The cast is unchecked, so this class may only be instantiated as a base of PlayerControllerXp.
// It also needs that class's full definition, which is why the cast lives here and not in the
// header.
PlayerControllerXp& PlayerWindowSizingXp::Player() { return static_cast<PlayerControllerXp&>(*this); }

const PlayerControllerXp& PlayerWindowSizingXp::Player() const { return static_cast<const PlayerControllerXp&>(*this); }

// False without a window as well as in full screen. CanStepWindowScale relies on the first case
// before it dereferences the window, so an override has to keep it.
bool PlayerWindowSizingXp::IsWindowResizable() const {
  auto window = Player().Window();
  return window && !window->AsBoolForKeyPath(kFullscreen);
}

void PlayerWindowSizingXp::ResizeWindowToWidth(double width) {
  auto window = Player().Window();
  if (!window) return;
  // The present minimum is an input as well as the result, so it must be read before it is
  // overwritten. FitWindowScale and NaturalVideoSize are given the new value from then on.
  window->SetSizeForKeyPath(kMinSize, Tavrel::MinSizeForWidth(width, window->AsSizeForKeyPath(kMinSize),
                                                              NaturalVideoSize(), Player().ControlRowHeight()));
}

void PlayerWindowSizingXp::ApplyDisplayMetrics() {
  const std::shared_ptr<Zell::DObject> view = Player().VideoViewObject();
  if (!view) return;
  // Without a model every metric is cleared, so the view shows nothing stale.
  const auto model = Player().DocumentModel();
  view->SetSizeForKeyPath(kDisplaySize, model ? model->AsSizeForKeyPath(kDisplaySize) : Zell::DSize());
  view->SetRectForKeyPath(kDisplaySrcRect, model ? model->AsRectForKeyPath(kDisplaySrcRect) : Zell::DRect());
  view->SetRectForKeyPath(kDisplayDstRect, model ? model->AsRectForKeyPath(kDisplayDstRect) : Zell::DRect());
  // The gutter is the one metric whose key differs: "DisplayGutter" on the model becomes
  // "VideoGutter" on the view.
  view->SetThicknessForKeyPath(kVideoGutter, model ? model->AsThicknessForKeyPath(kDisplayGutter) : Zell::DThickness());
}

void PlayerWindowSizingXp::RefitToDisplayMetrics() {
  const std::shared_ptr<Zell::DObject> view = Player().VideoViewObject();
  if (!view) return;
  // The zoom shown before the change, so that a new crop, aspect or gutter keeps it.
  std::optional<double> scale;
  // Must be read before ApplyDisplayMetrics writes the view's inputs. It stays empty in full
  // screen or without valid video; the metrics are then still copied, but the window keeps its
  // size.
  if (IsWindowResizable() && view->AsBoolForKeyPath(kVideoValid)) scale = view->AsDoubleForKeyPath(kVideoDisplayScale);
  ApplyDisplayMetrics();
  if (scale) SetWindowScale(*scale, false);
}

void PlayerWindowSizingXp::SetWindowScale(double scale, bool contentSizeOnly) {
  auto window = Player().Window();
  if (!window) return;
  // The natural size comes from the document model, not the view, so a refit already fits the new
  // metrics here. An empty result leaves the window untouched.
  const auto fit = Tavrel::FitWindowScale(scale, NaturalVideoSize(), Player().ControlRowHeight(),
                                          window->AsSizeForKeyPath(kMinSize), ScreenUsableFrame());
  if (!fit) return;
  if (contentSizeOnly) {
    // Writes the key directly and so bypasses any override of ResizeWindowContent, which the other
    // branch goes through.
    window->SetSizeForKeyPath(kContentSize, fit->content);
  } else {
    ResizeWindowContent(fit->content);
  }
}

void PlayerWindowSizingXp::ResizeWindowContent(const Zell::DSize& content) {
  if (auto window = Player().Window()) window->SetSizeForKeyPath(kContentSize, content);
}

void PlayerWindowSizingXp::StepWindowScale(int direction) {
  if (direction == 0) return;
  // The step starts from the scale the content size gives, not from the view's
  // "VideoDisplayScale".
  SetWindowScale(Tavrel::NextWindowScale(CurrentWindowScale(), direction), false);
}

bool PlayerWindowSizingXp::CanStepWindowScale(int direction) const {
  if (direction == 0 || !IsWindowResizable()) return false;
  auto window = Player().Window();
  return Tavrel::CanStepContent(direction, window->AsSizeForKeyPath(kContentSize), window->AsSizeForKeyPath(kMinSize),
                                ScreenUsableFrame());
}

bool PlayerWindowSizingXp::IsWindowAtScale(double scale) const {
  const std::shared_ptr<Zell::DObject> view = Player().VideoViewObject();
  if (!view) return false;
  // Compares the size the view reports for the video, whereas CurrentWindowScale works from the
  // window's content size.
  return Tavrel::IsVideoAtScale(view->AsSizeForKeyPath(kVideoDisplaySizeKey), NaturalVideoSize(), scale);
}

double PlayerWindowSizingXp::CurrentWindowScale() const {
  auto window = Player().Window();
  // Without a window the scale counts as normal size.
  if (!window) return 1.0;
  return Tavrel::ScaleOfContent(window->AsSizeForKeyPath(kContentSize), NaturalVideoSize(),
                                Player().ControlRowHeight());
}

Zell::DSize PlayerWindowSizingXp::NaturalVideoSize() const {
  const auto model = Player().DocumentModel();
  const Zell::DSize display = model ? model->AsSizeForKeyPath(kDisplaySize) : Zell::DSize();
  // Stays empty without a window, which keeps "no window" distinct from a minimum size of zero.
  std::optional<Zell::DSize> minSize;
  if (auto window = Player().Window()) minSize = window->AsSizeForKeyPath(kMinSize);
  // The qualifier is required: inside this member the bare name would find the member itself and
  // not the free function.
  return Tavrel::NaturalVideoSize(display, minSize, Player().ControlRowHeight());
}

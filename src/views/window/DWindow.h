#pragma once
// The Qt half of a window: a top-level widget whose content is a menu strip (when the window has
// one) above the content canvas that holds the root view's widget. The platform window follows the
// properties (title, topmost, content size, limits) and they follow it back (size, activation).
// Windows are built from named "Window" templates. UI thread only.

#include <QPointer>
#include <qnamespace.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/values/DRect.h"
#include "core/values/DThickness.h"
#include "views/window/DWindowXp.h"

class QAction;
class QMenuBar;
class QToolButton;
class QWidget;

namespace Zell {

class DCommand;
class DEditorCanvasQt;
class DQtWin;

class DWindow : public DWindowXp {
 public:
  static constexpr const char* kIsToolWindow = "IsToolWindow";
  static constexpr const char* kMenuHidden = "MenuHidden";
  static constexpr const char* kKeyBindingsTag = "KeyBindings";
  static constexpr const char* kChromeDefault = "Default";
  static constexpr const char* kChromeNone = "None";
  using LoadHook = std::function<void(std::shared_ptr<DWindow>)>;

  DWindow();
  // Cuts the platform window's link back and deletes it (later, when inside one of its handlers).
  ~DWindow() override;

  // The window read from the "Window" element of that name; empty (and logged) when no element has
  // the name, when there are no resources, or when the element's view cannot be made.
  static std::shared_ptr<DWindow> CreateFromTemplate(const std::string& name);
  // The same for the element found under the name (null when none was found).
  static std::shared_ptr<DWindow> CreateFromTemplateElement(const std::string& name, std::shared_ptr<DXml> element);
  // Empty for an empty element; otherwise a window read from it.
  static std::shared_ptr<DWindow> CreateFromXml(std::shared_ptr<DXml> element);

  // Makes the platform window: it needs the window's shared pointer for its link back.
  void Init() override;
  // "IsToolWindow" first, then the portable reading.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void DidChangeProperty(const DProperty& property) override;

  void Show(bool activate) override;
  void Hide() override;
  void Close() override;
  void Activate() override;
  void SetView(std::shared_ptr<DBaseView> view) override;
  // Waits for the platform window as well.
  bool TryAttachToWindow() override;

  void SetBounds(const DRect& frame);
  void MoveTo(const DPoint& point);
  DRect Frame() const;
  // Centred in the usable frame of the screen that shows most of the window; nothing without one.
  void Center();
  // Places the whole window, its frame included, with its outer top left where the positioner says
  // (given the usable frame of the window's screen and the window's outer size), kept inside that
  // usable frame; nothing without a screen. Until the window manager has framed the window the
  // placement is made again once the frame is known, so the title bar lands inside as well.
  void PlaceInUsableFrame(const std::function<DPoint(const DRect& usable, const DSize& outer)>& positioner);
  // "ContentSize" = size; then, on the window's screen, the frame's origin from the positioner
  // (given the screen's frame and the window's size) when there is one, kept on the screen.
  void ResizeContentAndPosition(const DSize& size, bool animate, const std::function<DPoint(DRect, DSize)>& positioner);
  // The platform window's size less the content canvas (the menu strip's band). Qt's geometry
  // excludes the frame, which the window manager draws.
  DSize ChromeSize() const;
  // The widths of the window manager's frame around the platform window (title bar, borders), as an
  // X11 window manager states them: the window's own once it has been framed, before that the last
  // frame any window of the program had, none before the first (and none off X11). Fitting to a
  // screen counts them.
  DThickness FrameMargins() const;
  // Called once the window's frame margins differ from those it was last placed with (the window
  // manager framed it after the first show), so that its owner can fit it to the screen again.
  void SetFrameChangedHandler(std::function<void(std::shared_ptr<DWindow>)> handler) {
    frameChanged_ = std::move(handler);
  }
  // The frame drawn around the root panel: none on this platform, see ChromeSize.
  DSize BorderSize() const { return DSize(); }
  double MenuHeight() const;
  bool IsMaximized() const;
  bool IsMinimized() const;

  // The menu strip, made when there is none.
  void CreateMenu();
  std::shared_ptr<DMenuBar> GetMenuBar() const override { return menuBar_; }
  // Adds the menu to the menu bar (made empty when there is none) and to the menu strip.
  void AddMenu(std::shared_ptr<DMenuItem> menu) override;
  QMenuBar* GetPlatformMenu() const;
  // The shortcuts the "KeyBindings" resource installed, in its order.
  const std::vector<std::shared_ptr<DCommand>>& KeyBindingCommands() const { return keyBindingCommands_; }
  // A tool window hides while another application is active and comes back with the program.
  void ApplicationActivationChanged(bool active);

  // Asks the controller's closing protocol, once: a close the protocol itself starts passes.
  bool TryToClose();
  void SetBeforeLoadHandler(LoadHook hook) { beforeLoad_ = std::move(hook); }
  void SetAfterLoadHandler(LoadHook hook) { afterLoad_ = std::move(hook); }

  QWidget* GetPlatformWindow() const;
  QWidget* ContentCanvas() const;

  // Called by the platform window.
  void NativeWindowAttached();
  void NativeWindowLoaded();
  void WindowSizeChanged();
  void NativeFrameMayHaveChanged();
  // The window system activated or deactivated the window: "Frontmost" follows, without a request
  // to activate it again.
  void NativeActivationChanged(bool active);
  // The platform window has closed for good.
  void NativeWindowClosed();

  // The live layout editor's overlay over the content canvas, made once and removed again.
  void ShowEditorOverlay(bool show) override;
  void EditorRedrawGuidelines() override;
  void EditorTargetFrameChanged() override;
  QWidget* EditorOverlay() const;

  // True collapses the menu strip.
  DPropertyT<bool> menuHidden_{this, kMenuHidden};

  // --- The menu strip's width and its right-hand menus ---
  // A menu whose "Justification" begins with "r" or "R" (as this does) sits at the right end of the
  // strip, as a button in the strip's corner: the strip has no right-justified entries of its own.
  // Several such menus sit there side by side, in the bar's order.
  static constexpr const char* kJustifyRight = "Right";
  static bool IsRightJustification(const std::string& justification);
  // The buttons of the right-hand menus, left to right; none without a strip.
  std::vector<QToolButton*> RightMenuButtons() const;
  // The width the strip asks for with every menu in it (the right-hand ones too); 0.0 without a strip.
  double MenuWidth() const;

 private:
  // What entering full screen changes, to put back on leaving.
  struct SavedFrame {
    Qt::WindowStates state;
    DRect frame;
    std::string chrome;
    bool topmost = false;
    bool menuHidden = false;
  };

  void ResetMinMaxWindowSize();
  // The platform window's size for a content size.
  void ApplySize(const DSize& content);
  // Changes Qt window flags; Qt hides a shown window when they change, so it is shown again.
  void SetWindowFlags(Qt::WindowFlags flags, bool on);
  void OnChromeChanged();
  void OnFullscreenChanged();
  void OnMenuBarNameChanged();
  void OnKeyBindingsChanged();
  void ReportWindowClosed();
  // The menu's entry in the strip: its action, or for a right-hand menu a button appended to the
  // corner's row.
  void PlaceMenuInStrip(const std::shared_ptr<DMenuItem>& menu);
  // Takes every menu out of the strip, the corner's row with its buttons too.
  void ClearMenuStrip();
  // A later change of the menu's "Justification" places the strip's menus again.
  void ObserveJustification(const std::shared_ptr<DMenuItem>& menu);
  // Empties the strip (its corner button too) and places the bar's menus in it again, in order.
  void PlaceMenusInStrip();

  QPointer<DQtWin> window_;
  QPointer<QWidget> canvas_;
  QPointer<QMenuBar> menuStrip_;
  QPointer<DEditorCanvasQt> editorOverlay_;
  std::shared_ptr<DMenuBar> menuBar_;
  std::vector<std::shared_ptr<DCommand>> keyBindingCommands_;
  // The Escape binding that leaves full screen, while the window is in full screen.
  QPointer<QAction> exitFullscreen_;
  SavedFrame saved_;
  LoadHook beforeLoad_;
  LoadHook afterLoad_;
  std::function<void(std::shared_ptr<DWindow>)> frameChanged_;
  // The frame margins the window was last placed with.
  DThickness placedMargins_;
  // The last placement made before the window manager framed the window, made again once it has.
  std::function<void()> pendingPlacement_;
  // Whether the window manager has stated the window's frame once.
  bool framed_ = false;
  bool attached_ = false;
  bool loaded_ = false;
  bool closing_ = false;
  // Whether the application counts this window among its open ones.
  bool counted_ = false;
  bool hiddenWithApplication_ = false;
  bool inFullscreen_ = false;
  // While "Frontmost" follows the window system's activation.
  bool reportingActivation_ = false;
  DSize pendingContentSize_;
};

}  // namespace Zell

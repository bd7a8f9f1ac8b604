#pragma once
// The Qt half of a window: a top-level widget whose content is a menu strip (when the window has
// one) above the content canvas that holds the root view's widget. The platform window follows the
// properties (title, topmost, content size, limits) and they follow it back (size, activation).
// Windows are built from named "Window" templates. UI thread only.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "views/window/DWindowXp.h"

class QMenuBar;
class QWidget;

namespace Zell {

class DQtWin;

class DWindow : public DWindowXp {
 public:
  static constexpr const char* kIsToolWindow = "IsToolWindow";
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
  // The platform window's size less the content canvas (the menu strip's band).
  DSize ChromeSize() const;
  double MenuHeight() const;
  bool IsMaximized() const;
  bool IsMinimized() const;

  // Asks the controller's closing protocol, once: a close the protocol itself starts passes.
  bool TryToClose();
  void SetBeforeLoadHandler(LoadHook hook) { beforeLoad_ = std::move(hook); }
  void SetAfterLoadHandler(LoadHook hook) { afterLoad_ = std::move(hook); }

  QWidget* GetPlatformWindow() const;
  QWidget* ContentCanvas() const { return canvas_.data(); }

  // Called by the platform window.
  void NativeWindowAttached();
  void NativeWindowLoaded();
  void WindowSizeChanged();

 private:
  void ResetMinMaxWindowSize();
  // The platform window's size for a content size.
  void ApplySize(const DSize& content);

  QPointer<DQtWin> window_;
  QPointer<QWidget> canvas_;
  QPointer<QMenuBar> menuStrip_;
  LoadHook beforeLoad_;
  LoadHook afterLoad_;
  bool attached_ = false;
  bool loaded_ = false;
  bool closing_ = false;
  DSize pendingContentSize_;
};

}  // namespace Zell

#pragma once
// The controller of one window: it owns the window, answers the window's commands, shows, hides and
// closes it through the closing protocol, and registers with the application while it has a window.
// UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/controller/DController.h"
#include "app/controller/DWindowBase.h"
#include "core/object/DAction.h"
#include "core/properties/DPropertyObjectT.h"

namespace Zell {

class DDocument;

class DWindowController : public DController {
 public:
  static constexpr const char* kDocument = "Document";
  static constexpr const char* kClosing = "Closing";
  static constexpr const char* kClosed = "Closed";

  DWindowController();
  ~DWindowController() override;

  // Every subclass builds its window here and hands it to SetWindow.
  virtual void LoadWindow() = 0;
  virtual bool ShouldClose() { return true; }
  // Fires "Closing".
  virtual void WindowClosing();
  // Fires "Closed", then unregisters from the application.
  virtual void WindowClosed();
  // Stores the window (an earlier one is left as it is), links it to this controller, and registers
  // this controller with the application, also for an empty window.
  virtual void SetWindow(std::shared_ptr<DWindowBase> window);
  // Runs once the window's views are attached; subclasses find and bind their views here.
  virtual void ViewsLoaded() {}

  std::shared_ptr<DWindowBase> Window() const { return window_; }
  // Should-close, "Closing", close, "Closed"; false (nothing fired) when refused. True without a
  // window.
  bool TryToClose();
  // Shows the window and makes it frontmost.
  void ShowWindow();
  void HideWindow();
  bool IsWindowVisible() const;
  void ToggleWindow();

  // The window's view of that name, or empty without a window or such a view. Callers in the view
  // toolkit and above cast it to the view class they expect.
  std::shared_ptr<DObject> FindViewByName(const std::string& name) const;
  // The window's first view whose property under the key reads as the value; empty without a
  // window or such a view.
  std::shared_ptr<DObject> FindViewByProperty(const std::string& key, const std::string& value) const;
  // Runs the callback with the named view after each notification of its key (a property or an
  // action), registered on the view for the observer; the view is held weakly. Nothing is
  // registered when there is no such view.
  void ObserveView(const std::shared_ptr<DObject>& observer, const std::string& name, const std::string& key,
                   std::function<void(std::shared_ptr<DObject>)> callback) const;
  // Set "Visible" or "Enabled" of the named view; a missing view is logged and skipped.
  void SetViewVisiblility(const std::string& name, bool visible);
  void SetViewEnabled(const std::string& name, bool enabled);

  // The document this controller works for (weak: the document owns its controllers).
  DPropertyObjectT_Weak<DDocument> document_{this, kDocument};
  DAction closing_{this, kClosing};
  DAction closed_{this, kClosed};

 private:
  std::shared_ptr<DWindowBase> window_;
};

}  // namespace Zell

// The document class completes the "Document" property's type for every includer; it includes this
// header itself, so it can only come after the class.
#include "app/document/DDocument.h"

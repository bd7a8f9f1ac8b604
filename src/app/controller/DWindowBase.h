#pragma once
// What the application framework needs of a window: its controller link, showing, hiding, closing
// and activating it, and its "Frontmost", "Visible" and "ViewsLoaded" keys. The view toolkit's
// window derives from it; the framework sits below the toolkit and cannot name that class.
// UI thread only.

#include <memory>
#include <string>

#include "core/object/DObject.h"

namespace Zell {

class DWindowController;

class DWindowBase : public DObject {
 public:
  static constexpr const char* kFrontmost = "Frontmost";
  static constexpr const char* kVisible = "Visible";
  static constexpr const char* kViewsLoaded = "ViewsLoaded";

  // The controller is held weakly: the controller owns its window.
  virtual void SetController(std::shared_ptr<DWindowController> controller) = 0;
  virtual std::shared_ptr<DWindowController> Controller() const = 0;
  virtual void Show(bool activate) = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
  // Brings the platform window to the front and gives it the focus.
  virtual void Activate() = 0;
  // The first view of the window's tree whose "Name" is the name (depth first), or empty. The view
  // toolkit's window answers with its view; the framework sees views only as objects.
  virtual std::shared_ptr<DObject> FindViewObjectByName(const std::string& /*name*/) { return nullptr; }
  // The first view whose property under the key reads as the text, or empty.
  virtual std::shared_ptr<DObject> FindViewObjectByProperty(const std::string& /*key*/, const std::string& /*text*/) {
    return nullptr;
  }

  bool IsFrontmost() { return AsBoolForKeyPath(kFrontmost); }
  bool IsVisible() { return AsBoolForKeyPath(kVisible); }
};

}  // namespace Zell

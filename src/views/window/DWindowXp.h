#pragma once
// The portable half of a window: the window properties, the controller link, the root view of the
// window's view tree and its attachment, the min/max arithmetic around the root view's calculated
// sizes, the content size given to the root view, reading a "Window" template and the window's
// guide lines with the bracket around every layout pass. The Qt half adds the platform window.
// UI thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/DWindowBase.h"
#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"

namespace Zell {

class DBaseView;
class DDialogController;
class DGuideLine;
class DMenuBar;
class DMenuItem;
class DXml;

class DWindowXp : public DWindowBase {
 public:
  static constexpr const char* kMinSize = "MinSize";
  static constexpr const char* kMaxSize = "MaxSize";
  static constexpr const char* kDefaultSize = "DefaultSize";
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kCurrentMinSize = "CurrentMinSize";
  static constexpr const char* kCurrentMaxSize = "CurrentMaxSize";
  static constexpr const char* kContentSize = "ContentSize";
  static constexpr const char* kTopmost = "Topmost";
  static constexpr const char* kChrome = "Chrome";
  static constexpr const char* kHasMenu = "HasMenu";
  static constexpr const char* kMenuBarName = "MenuBarName";
  static constexpr const char* kFullscreen = "Fullscreen";
  static constexpr const char* kKeyBindings = "KeyBindings";
  static constexpr const char* kShowInWindowList = "ShowInWindowList";
  static constexpr const char* kGuideLineTag = "GuideLine";
  // The smallest content size a template gives unless it names its own.
  static constexpr DSize kTemplateMinSize{80.0, 30.0};

  DWindowXp();
  ~DWindowXp() override;

  static const char* StaticType() { return "Window"; }
  std::string Type() const override { return StaticType(); }

  // "MaxSize" unbounded.
  void Init() override;
  bool AllowsChildren() const override { return false; }
  // "MinSize" (80, 30), the attributes, the guide lines and the first view element as the root view,
  // then "ContentSize" from "DefaultSize" (else "CurrentMinSize") and a layout.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void DidChangeProperty(const DProperty& property) override;

  // An empty controller is ignored; otherwise it is held weakly and the root view attached when it
  // can be.
  void SetController(std::shared_ptr<DWindowController> controller) override;
  std::shared_ptr<DWindowController> Controller() const override { return controller_.lock(); }

  // Installs the root view; its calculated sizes become the window's current limits.
  virtual void SetView(std::shared_ptr<DBaseView> view);
  std::shared_ptr<DBaseView> GetView() const { return rootView_; }
  // "CurrentMinSize" = min(max("MinSize", calculated minimum), calculated maximum) and
  // "CurrentMaxSize" = min("MaxSize", calculated maximum), componentwise.
  virtual void UpdateMinMaxSize();
  virtual void PerformLayout();
  // Gives the root view a frame of the size at the origin; a new size sends every guide line back to
  // "not placed".
  virtual void SetContentSize(const DSize& size);
  // Attaches, arms and lays out the root view and fires "ViewsLoaded", once, when the controller and
  // the root view exist. The Qt half also waits for its platform window.
  virtual bool TryAttachToWindow();
  virtual std::shared_ptr<DBaseView> CreateContentView(std::shared_ptr<DXml> element);
  // The end of a layout pass: the outermost one lays out again, once, the parents of the views whose
  // guide line moved.
  virtual void EndGuideLineLayout();
  virtual void EditorRedrawGuidelines() {}
  // The live layout editor: the portable half has no overlay to show or redraw.
  virtual void ShowEditorOverlay(bool /*show*/) {}
  virtual void EditorTargetFrameChanged() {}
  // The view outlined (held weakly; its "Frame" is observed), logged with its frame; shows the overlay.
  virtual void SetEditorTarget(std::shared_ptr<DBaseView> view);
  // A click at the point (content coordinates) targets the view under it; with Shift, the target's
  // parent view (nothing without one), or a plain click when there is no target.
  virtual void EditorMouseDown(const DPoint& point, bool shift);
  // The target's frame in window coordinates; false without a target.
  bool GetRectForEditorOverlayView(DRect& rect) const;
  std::shared_ptr<DBaseView> EditorTarget() const { return editorTarget_.lock(); }
  // The portable half has no menu bar; the Qt half shows it in its menu strip.
  virtual std::shared_ptr<DMenuBar> GetMenuBar() const { return nullptr; }
  virtual void AddMenu(std::shared_ptr<DMenuItem> /*menu*/) {}

  // Alerts with this window as their parent (it owns them while it is visible); the completion
  // receives the title of the button pressed.
  virtual void RunAlert(int style, const std::string& title, const std::string& message, const std::string& informative,
                        std::vector<std::string> buttons, std::function<void(std::string)> completion);
  virtual void ShowWarning(const std::string& message, const std::string& informative);
  virtual void ShowError(const std::string& message);
  virtual void ShowErrorWithRecovery(const std::string& message, const std::string& recovery);
  virtual void RunAlertWithButtons(const std::string& title, const std::string& message, const std::string& informative,
                                   std::vector<std::string> buttons, std::function<void(std::string)> completion);
  // Runs the dialog controller's content modally; the completion receives the name of the button
  // that ended it.
  virtual void RunCustomAlert(const std::string& title, std::shared_ptr<DDialogController> controller,
                              std::function<void(std::string)> completion);

  std::shared_ptr<DBaseView> FindViewByName(const std::string& name);
  std::shared_ptr<DObject> FindViewObjectByName(const std::string& name) override;
  std::shared_ptr<DBaseView> FindViewByProperty(const std::string& key, const std::string& text);
  std::shared_ptr<DObject> FindViewObjectByProperty(const std::string& key, const std::string& text) override;
  bool FindViewsByProperty(std::vector<std::shared_ptr<DBaseView>>& list, const std::string& key,
                           const std::string& text);

  // A guide line without a name is dropped; a later one of the same name replaces the earlier.
  void AddGuideLine(std::shared_ptr<DXml> element);
  std::shared_ptr<DGuideLine> GuideLineByName(const std::string& name) const;
  void GetGuideLines(std::vector<std::shared_ptr<DGuideLine>>& list) const;
  // The start of a layout pass: the outermost one clears every guide line's changed mark.
  void BeginGuideLineLayout();

  DPropertyT<DSize> minSize_{this, kMinSize};
  DPropertyT<DSize> maxSize_{this, kMaxSize};
  DPropertyT<DSize> defaultSize_{this, kDefaultSize};
  DPropertyT<bool> visible_{this, kVisible};
  DPropertyT<std::string> title_{this, kTitle};
  DPropertyT<DSize> currentMinSize_{this, kCurrentMinSize};
  DPropertyT<DSize> currentMaxSize_{this, kCurrentMaxSize};
  DPropertyT<DSize> contentSize_{this, kContentSize};
  DPropertyT<bool> topmost_{this, kTopmost};
  DPropertyT<std::string> chrome_{this, kChrome, std::string("Default")};
  DPropertyT<int> hasMenu_{this, kHasMenu};
  DPropertyT<std::string> menuBarName_{this, kMenuBarName};
  DPropertyT<bool> frontmost_{this, kFrontmost};
  DPropertyT<bool> fullscreen_{this, kFullscreen};
  DPropertyT<std::string> keyBindings_{this, kKeyBindings};
  DPropertyT<bool> showInWindowList_{this, kShowInWindowList, true};
  DAction viewsLoaded_{this, kViewsLoaded};

 private:
  std::weak_ptr<DWindowController> controller_;
  std::shared_ptr<DBaseView> rootView_;
  std::weak_ptr<DBaseView> editorTarget_;
  std::map<std::string, std::shared_ptr<DGuideLine>> guideLines_;
  int guideLineLayoutDepth_ = 0;
  bool guideLineLayoutBusy_ = false;
};

}  // namespace Zell

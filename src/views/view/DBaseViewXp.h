#pragma once
// The portable half of every view: a DObject with the view properties, a tree of child views, the
// window the tree is attached to, the layout object, the application of view templates when a view
// is read from XML, the reactions to property changes, searches over the tree, bindings of view
// properties to key paths and the entry points of layout. DBaseView adds the Qt half; nothing here
// names a Qt widget type. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DColor.h"
#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"
#include "views/view/DPlatformView.h"

namespace Zell {

class DBaseView;
class DImageSet;
class DLayout;
class DWindowXp;
class DXml;

class DBaseViewXp : public DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kFrame = "Frame";
  static constexpr const char* kImageName = "ImageName";
  static constexpr const char* kDefaultCursor = "DefaultCursor";
  static constexpr const char* kCursor = "Cursor";
  static constexpr const char* kAllowDrop = "AllowDrop";
  static constexpr const char* kBackgroundColor = "BackgroundColor";
  static constexpr const char* kControlSize = "ControlSize";
  static constexpr const char* kJustification = "Justification";
  static constexpr const char* kVisible = "Visible";
  static constexpr const char* kMinWidth = "MinWidth";
  static constexpr const char* kMinHeight = "MinHeight";
  static constexpr const char* kMaxWidth = "MaxWidth";
  static constexpr const char* kMaxHeight = "MaxHeight";
  static constexpr const char* kWeight = "Weight";
  static constexpr const char* kAlignment = "Alignment";
  static constexpr const char* kGap = "Gap";
  static constexpr const char* kMargin = "Margin";
  static constexpr const char* kGuideLine = "GuideLine";
  static constexpr const char* kGuideLineParentMax = "GuideLineParentMax";
  static constexpr const char* kLayout = "Layout";
  static constexpr const char* kTooltip = "Tooltip";
  static constexpr const char* kFocusable = "Focusable";
  static constexpr const char* kWidth = "Width";
  static constexpr const char* kHeight = "Height";
  static constexpr const char* kCalculatedMinSize = "CalculatedMinSize";
  static constexpr const char* kCalculatedMaxSize = "CalculatedMaxSize";
  static constexpr const char* kSelf = "Self";
  static constexpr const char* kDrop = "Drop";
  static constexpr const char* kViewTemplate = "ViewTemplate";
  // An unbounded maximum size.
  static constexpr double kUnbounded = 2147483647.0;

  DBaseViewXp();
  ~DBaseViewXp() override;

  // The object's Init, then the layout object of the empty name ("Horizontal").
  void Init() override;
  // A view's bindings: the object's forwarding, then every bound property whose path is the key
  // refreshes from its source.
  void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                          const std::string& key) override;
  // The "Name" when set, else the parent's debug name, a dot and the type name.
  std::string DebugName() const override;
  // Only views whose class says so take child elements from a template.
  bool AllowsChildren() const override { return false; }
  // Children that are not views are ignored. An attached view attaches, arms and lays out the child.
  void AddChild(std::shared_ptr<DObject> child, int index) override;
  // Takes a view child out of the list, detaches its subtree from the window and lays this view out
  // again. Children that are not views are ignored.
  void RemoveChild(std::shared_ptr<DObject> child) override;
  // The parent that holds this view in its children; empty once it removed the view.
  std::shared_ptr<DObject> Parent() const override;
  // Applies the template named by "ViewTemplate" (else by the tag) first, then the element itself,
  // whose attributes and children therefore win; inherits "ControlSize" from the XML ancestors and
  // takes the layout of the element's "Layout". False for an empty element.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void WillChangeProperty(const DProperty& property) override;
  void DidChangeProperty(const DProperty& property) override;

  virtual bool TakeFocus() { return false; }
  // Remembers the window, attaches every child view, then binds every property of this view.
  virtual void AttachToWindow(std::shared_ptr<DWindowXp> window);
  virtual DPlatformView GetPlatformView() = 0;
  // Arranges the children with the layout object inside the window's guide-line bracket, once the
  // view is armed and has children.
  virtual void LayoutIfNeeded();
  // Paths of the dropped items of the drop in progress; the base has none.
  virtual bool GetDropFiles(std::vector<std::string>& files);
  virtual void SetDropHandled(bool) {}
  virtual double BaselineAdjustment() { return 0.0; }
  // Arms the view, asks every child view to do the same, then lays this view out.
  virtual void SetNeedsLayout();
  virtual void UpdatePropertyFromSource(DProperty& property);
  virtual void WritePropertyToSource(DProperty& property);
  // Setters and getters of the computed "Height" and "Width": a write pins the minimum and maximum.
  virtual void PinHeight(double height);
  virtual double FrameHeight() const;
  virtual void PinWidth(double width);
  virtual double FrameWidth() const;
  // The view's own min/max step: the layout object's, none without one. Controls measure instead.
  virtual bool DoMinMaxCalculation();

  std::shared_ptr<DWindowXp> Window() const { return window_.lock(); }
  std::shared_ptr<DBaseView> ParentView() const;
  std::vector<std::shared_ptr<DBaseView>> ChildViews() const;
  // Depth-first over the subtree, this view first. The empty name finds nothing.
  std::shared_ptr<DBaseView> FindViewByName(const std::string& name);
  // The first view of the subtree on which the key is populated and reads as the text.
  std::shared_ptr<DBaseView> FindViewByProperty(const std::string& key, const std::string& text);
  // Appends every such view in pre-order; true when the list is not empty afterwards.
  bool FindViewsByProperty(std::vector<std::shared_ptr<DBaseView>>& list, const std::string& key,
                           const std::string& text);
  // Hit test in window coordinates (edges inside): the deepest visible view, children in order.
  bool FindViewAtPoint(std::shared_ptr<DBaseView>& view, const DPoint& point);
  DRect FrameInWindow() const;
  // "Frame" inset by "Margin".
  DRect ContentRect() const { return frame_().Inset(margin_()); }
  DSize ContentSize() const { return ContentRect().size; }
  bool IsHierachyVisible() const;
  // The key's text on the nearest view, from this one up, on which it is populated.
  std::string InheritedStringForKeyPath(const std::string& key);

  // Layout (the arithmetic is the layout object's): recomputes the calculated sizes and hands a
  // change up to the parent, or to the window at the root.
  void CalculateMinMax();
  // Clamps a measured pair of sizes to the view's own limits.
  void PinSizesToMinMax(DSize& minimum, DSize& maximum);
  // The last step of a control's own min/max step: the measured pair, clamped to the view's limits,
  // becomes "CalculatedMinSize" and "CalculatedMaxSize"; true when either changed.
  bool StoreMeasuredSizes(DSize minimum, DSize maximum);
  // Pins "Width" (and the width limits) to the set's width when the set has "FixedWidth", the same
  // for the height; true when either was pinned. False without a set.
  bool SetMinMaxFromImageSet(const std::shared_ptr<DImageSet>& set);
  std::shared_ptr<DLayout> Layout() const { return layout_; }
  DRect& LayoutFrame() { return layoutFrame_; }
  bool IsLayoutArmed() const { return layoutArmed_; }

  // Bindings. "/" binds to the application controller, "^" to the binding root handed to the
  // subtree, anything else to the controller of the attached window.
  bool BindKeyPath(DProperty& property, const std::string& text);
  void SetBindingRoot(std::shared_ptr<DObject> root);
  void RebindRootProperties(std::shared_ptr<DObject> root);
  void UnbindProperty(DProperty& property);

  DPropertyT<std::string> name_{this, kName};
  DPropertyT<DRect> frame_{this, kFrame};
  DPropertyT<std::string> imageName_{this, kImageName};
  DPropertyT<std::string> defaultCursor_{this, kDefaultCursor};
  DPropertyT<std::string> cursor_{this, kCursor};
  DPropertyT<bool> allowDrop_{this, kAllowDrop};
  DPropertyT<DColor> backgroundColor_{this, kBackgroundColor};
  DPropertyT<std::string> controlSize_{this, kControlSize};
  DPropertyT<std::string> justification_{this, kJustification};
  DPropertyT<bool> visible_{this, kVisible, true};
  DPropertyT<double> minWidth_{this, kMinWidth};
  DPropertyT<double> minHeight_{this, kMinHeight};
  DPropertyT<double> maxWidth_{this, kMaxWidth, kUnbounded};
  DPropertyT<double> maxHeight_{this, kMaxHeight, kUnbounded};
  DPropertyT<int> weight_{this, kWeight, 1};
  DPropertyT<std::string> alignment_{this, kAlignment};
  DPropertyT<int> gap_{this, kGap};
  DPropertyT<DThickness> margin_{this, kMargin};
  DPropertyT<std::string> guideLine_{this, kGuideLine};
  DPropertyT<double> guideLineParentMax_{this, kGuideLineParentMax};
  DPropertyT<std::string> layoutName_{this, kLayout};
  DPropertyT<std::string> tooltip_{this, kTooltip};
  DPropertyT<bool> focusable_{this, kFocusable, true};
  DPropertyFn<DBaseViewXp, double> width_{this, kWidth, &DBaseViewXp::FrameWidth, &DBaseViewXp::PinWidth};
  DPropertyFn<DBaseViewXp, double> height_{this, kHeight, &DBaseViewXp::FrameHeight, &DBaseViewXp::PinHeight};
  DPropertyT<DSize> calculatedMinSize_{this, kCalculatedMinSize};
  DPropertyT<DSize> calculatedMaxSize_{this, kCalculatedMaxSize, DSize(kUnbounded, kUnbounded)};
  // The view itself, so that a template can bind it; written while the view is read from XML.
  DPropertyObjectT_Weak<DObject> self_{this, DProperty::kReadOnly, kSelf};
  // Fires when something is dropped on the view's widget.
  DAction drop_{this, kDrop};

 protected:
  std::shared_ptr<DBaseView> AsView();

 private:
  // Forgets the window in the whole subtree (a removed child leaves its window).
  void DetachFromWindow();

  std::weak_ptr<DWindowXp> window_;
  std::shared_ptr<DLayout> layout_;
  // Filled by the layout passes, copied into "Frame" at the end of a layout.
  DRect layoutFrame_;
  DSize sizeBeforeFrameChange_;
  // Set by the first SetNeedsLayout and never cleared.
  bool layoutArmed_ = false;
  // The parent that removed this view: the object model keeps the parent link, the view does not.
  const DObject* removedFrom_ = nullptr;
};

}  // namespace Zell

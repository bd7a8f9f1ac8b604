#pragma once
// The portable half of every view: a DObject with the view properties, a tree of child views, the
// application of view templates when a view is read from XML, layout requests and searches over the
// tree. DBaseView adds the Qt half. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "views/view/DPlatformView.h"

namespace Zell {

class DBaseView;
class DXml;

class DBaseViewXp : public DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kFrame = "Frame";
  static constexpr const char* kVisible = "Visible";
  static constexpr const char* kMinWidth = "MinWidth";
  static constexpr const char* kMinHeight = "MinHeight";
  static constexpr const char* kMaxWidth = "MaxWidth";
  static constexpr const char* kMaxHeight = "MaxHeight";
  static constexpr const char* kWidth = "Width";
  static constexpr const char* kHeight = "Height";
  static constexpr const char* kCalculatedMinSize = "CalculatedMinSize";
  static constexpr const char* kCalculatedMaxSize = "CalculatedMaxSize";
  static constexpr const char* kSelf = "Self";
  static constexpr const char* kViewTemplate = "ViewTemplate";
  // An unbounded maximum size.
  static constexpr double kUnbounded = 2147483647.0;

  DBaseViewXp();
  ~DBaseViewXp() override;

  void Init() override;
  // Only views whose class says so take child elements from a template.
  bool AllowsChildren() const override { return false; }
  // Applies the template named by "ViewTemplate" (else by the tag) first, then the element itself,
  // whose attributes and children therefore win. False for an empty element.
  bool Deserialize(std::shared_ptr<DXml> element) override;

  virtual DPlatformView GetPlatformView() = 0;
  // Arranges the children once the view is armed. Arranging is the layout strategy's work; a view
  // without a layout object arranges nothing.
  virtual void LayoutIfNeeded();
  // Arms the view, asks every child view to do the same, then lays this view out.
  virtual void SetNeedsLayout();
  // Setters and getters of the computed "Height" and "Width": a write pins the minimum and maximum.
  virtual void PinHeight(double height);
  virtual double FrameHeight() const;
  virtual void PinWidth(double width);
  virtual double FrameWidth() const;

  bool IsLayoutArmed() const { return layoutArmed_; }
  std::shared_ptr<DBaseView> ParentView() const;
  std::vector<std::shared_ptr<DBaseView>> ChildViews() const;
  // Depth-first over the subtree, this view first. The empty name finds nothing.
  std::shared_ptr<DBaseView> FindViewByName(const std::string& name);
  // The first view of the subtree on which the key is populated and reads as the text.
  std::shared_ptr<DBaseView> FindViewByProperty(const std::string& key, const std::string& text);
  // Appends every such view in pre-order; true when the list is not empty afterwards.
  bool FindViewsByProperty(std::vector<std::shared_ptr<DBaseView>>& list, const std::string& key,
                           const std::string& text);

  DPropertyT<std::string> name_{this, kName};
  DPropertyT<DRect> frame_{this, kFrame};
  DPropertyT<bool> visible_{this, kVisible, true};
  DPropertyT<double> minWidth_{this, kMinWidth};
  DPropertyT<double> minHeight_{this, kMinHeight};
  DPropertyT<double> maxWidth_{this, kMaxWidth, kUnbounded};
  DPropertyT<double> maxHeight_{this, kMaxHeight, kUnbounded};
  DPropertyFn<DBaseViewXp, double> width_{this, kWidth, &DBaseViewXp::FrameWidth, &DBaseViewXp::PinWidth};
  DPropertyFn<DBaseViewXp, double> height_{this, kHeight, &DBaseViewXp::FrameHeight, &DBaseViewXp::PinHeight};
  DPropertyT<DSize> calculatedMinSize_{this, kCalculatedMinSize};
  DPropertyT<DSize> calculatedMaxSize_{this, kCalculatedMaxSize, DSize(kUnbounded, kUnbounded)};
  // The view itself, so that a template can bind it; written while the view is read from XML.
  DPropertyObjectT_Weak<DObject> self_{this, DProperty::kReadOnly, kSelf};

 private:
  std::shared_ptr<DBaseView> AsView();

  // Set by the first SetNeedsLayout and never cleared.
  bool layoutArmed_ = false;
};

}  // namespace Zell

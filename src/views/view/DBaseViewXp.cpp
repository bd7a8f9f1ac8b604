/*
 * Runs the view tree's sizing, layout and searches. Size information climbs: a changed limit, a
 * toggled visibility or an added or removed child leads to CalculateMinMax, which passes a changed
 * result to the parent and at the root to the window. Placement descends: LayoutIfNeeded lets the
 * layout object arrange the children, and a child whose frame size changes lays out its own
 * children in turn. Nothing is placed until SetNeedsLayout has armed the view, and bindings to the
 * window's controller need AttachToWindow first.
 */
#include "views/view/DBaseViewXp.h"

#include <algorithm>

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/images/DImageSet.h"
#include "views/layout/DLayout.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindowXp.h"

namespace Zell {

DBaseViewXp::DBaseViewXp() = default;

DBaseViewXp::~DBaseViewXp() = default;

void DBaseViewXp::Init() {
  DObject::Init();
  layout_ = DLayout::CreateByName(std::string());
}

// Recurses until an ancestor has a name: an unnamed Button in an unnamed Row under a view named
// Main reads "Main.Row.Button".
std::string DBaseViewXp::DebugName() const {
  if (!name_().empty()) return name_();
  auto parent = ParentView();
  return parent ? parent->DebugName() + "." + Type() : Type();
}

// DObject keeps its parent link after a removal, so the link is hidden while it points at the view
// that did the removing. removedFrom_ is only compared by address, never dereferenced.
std::shared_ptr<DObject> DBaseViewXp::Parent() const {
  auto parent = DObject::Parent();
  if (parent && parent.get() == removedFrom_) return nullptr;
  return parent;
}

bool DBaseViewXp::Deserialize(std::shared_ptr<DXml> element) {
  if (!element || !element->GetNode()) return false;
  std::string templateName = element->Attribute(kViewTemplate);
  if (templateName.empty()) templateName = element->Tag();
  auto viewTemplate = DObjectFactory::FindViewTemplate(templateName);
  {
    // "Self" is read-only, hence the permit. It is written before the template and the element are
    // read, so that a binding in either can already find it.
    ScopedWritePermit permit(*this, &self_);
    self_.Set(std::weak_ptr<DObject>(As<DObject>()));
  }
  if (viewTemplate) DObject::Deserialize(viewTemplate);
  DObject::Deserialize(element);
  // The nearest ancestor with the attribute wins, and the climb is skipped when the template or
  // the element has already set a size.
  for (auto ancestor = element->Parent(); ancestor && !controlSize_.Populated(); ancestor = ancestor->Parent()) {
    if (ancestor->HasAttribute(kControlSize)) controlSize_ = ancestor->Attribute(kControlSize);
  }
  // The "Layout" the view ended with, so that a template's layout holds unless the element names
  // another one (reading the element's attribute alone would drop the template's).
  layout_ = DLayout::CreateByName(layoutName_());
  return true;
}

void DBaseViewXp::AddChild(std::shared_ptr<DObject> child, int index) {
  auto view = DCast<DBaseView>(child);
  if (!view) return;
  // Must be cleared before the child is used again: a view put back under the parent that removed
  // it would otherwise report no parent, and its size changes would stop there.
  view->removedFrom_ = nullptr;
  DObject::AddChild(child, index);
  view->CalculateMinMax();
  // The child's sizes were computed before it had a parent (a template sets its limits first), so
  // the unchanged result above told nobody: this view counts the new child itself.
  CalculateMinMax();
  // Attaching comes before arming, so that bound values are in place when the child is first laid
  // out.
  if (auto window = Window()) {
    view->AttachToWindow(window);
    view->SetNeedsLayout();
    LayoutIfNeeded();
  }
}

void DBaseViewXp::RemoveChild(std::shared_ptr<DObject> child) {
  auto view = DCast<DBaseView>(child);
  if (!view) return;
  DObject::RemoveChild(child);
  view->removedFrom_ = this;
  view->DetachFromWindow();
  CalculateMinMax();
  LayoutIfNeeded();
}

void DBaseViewXp::DetachFromWindow() {
  window_.reset();
  for (const auto& child : ChildViews()) child->DetachFromWindow();
}

// The window is stored first because BindKeyPath looks up the controller through it. The
// properties are gathered in a separate list because binding one can change values and run
// handlers while the loop is going.
void DBaseViewXp::AttachToWindow(std::shared_ptr<DWindowXp> window) {
  window_ = window;
  for (const auto& child : ChildViews()) child->AttachToWindow(window);
  std::vector<DProperty*> properties;
  for (const auto& [key, property] : Properties()) {
    if (property) properties.push_back(property);
  }
  for (DProperty* property : properties) BindKeyPath(*property, property->BindingPath());
}

// DidChangeProperty sees only the new frame, so the old size is kept here for its comparison.
// Going from origin 0,0 to 10,0 at an unchanged 50 by 20 then causes no layout.
void DBaseViewXp::WillChangeProperty(const DProperty& property) {
  DObject::WillChangeProperty(property);
  if (&property == &frame_) sizeBeforeFrameChange_ = frame_().size;
}

void DBaseViewXp::DidChangeProperty(const DProperty& property) {
  DObject::DidChangeProperty(property);
  if (&property == &frame_) {
    // A move alone leaves the children where they are.
    if (frame_().size != sizeBeforeFrameChange_) LayoutIfNeeded();
  } else if (&property == &minWidth_ || &property == &minHeight_ || &property == &maxWidth_ ||
             &property == &maxHeight_) {
    CalculateMinMax();
    if (auto parent = ParentView()) parent->LayoutIfNeeded();
  } else if (&property == &visible_) {
    // The parent is told directly, since a view that has just been hidden stops at the visibility
    // test in CalculateMinMax and would keep its room.
    CalculateMinMax();
    if (auto parent = ParentView()) {
      parent->CalculateMinMax();
      parent->LayoutIfNeeded();
    }
  } else if (&property == &layoutName_) {
    layout_ = DLayout::CreateByName(layoutName_());
  } else if (&property == &controlSize_) {
    CalculateMinMax();
  }
  // BindingKeyPath is empty until the binding is made, so values set before that are not written
  // back. An unpopulated or multiple value is held back too, as it has no single value to give the
  // source.
  if (!property.BindingKeyPath().empty() && property.Populated() && !property.MultipleValues()) {
    WritePropertyToSource(const_cast<DProperty&>(property));
  }
}

// Frames set by the layout object can re-enter this method on the children, so their guide-line
// brackets nest inside this one. Each begin needs its end on the same window, which the local
// pointer keeps alive.
void DBaseViewXp::LayoutIfNeeded() {
  if (!layoutArmed_ || ChildObjects().empty()) return;
  auto window = Window();
  if (window) window->BeginGuideLineLayout();
  if (layout_) {
    if (auto self = As<DBaseViewXp>()) layout_->LayOut(self);
  }
  if (window) window->EndGuideLineLayout();
}

bool DBaseViewXp::GetDropFiles(std::vector<std::string>&) { return false; }

void DBaseViewXp::SetNeedsLayout() {
  layoutArmed_ = true;
  // Children are armed before this view's layout, because an unarmed child would ignore the new
  // size it is given.
  for (const auto& child : ChildViews()) child->SetNeedsLayout();
  LayoutIfNeeded();
}

// Frame is not written here, so FrameHeight returns the old height until a layout places the view.
void DBaseViewXp::PinHeight(double height) {
  calculatedMaxSize_ = DSize(calculatedMaxSize_().width, height);
  minHeight_ = height;
  maxHeight_ = height;
}

double DBaseViewXp::FrameHeight() const { return frame_().size.height; }

void DBaseViewXp::PinWidth(double width) {
  calculatedMaxSize_ = DSize(width, calculatedMaxSize_().height);
  minWidth_ = width;
  maxWidth_ = width;
}

double DBaseViewXp::FrameWidth() const { return frame_().size.width; }

bool DBaseViewXp::DoMinMaxCalculation() {
  auto self = As<DBaseViewXp>();
  return layout_ && self ? layout_->CalculateMinMax(self) : false;
}

// The own limits only narrow the result: calculated widths 40 to 200 with limits 60 and 150 become
// 60 to 150. The climb ends at the first view whose sizes stay the same.
void DBaseViewXp::CalculateMinMax() {
  const DSize oldMin = calculatedMinSize_();
  const DSize oldMax = calculatedMaxSize_();
  bool changed = DoMinMaxCalculation();
  DSize minimum = calculatedMinSize_();
  minimum.width = std::max(minimum.width, minWidth_());
  minimum.height = std::max(minimum.height, minHeight_());
  if (minimum != calculatedMinSize_()) calculatedMinSize_ = minimum;
  DSize maximum = calculatedMaxSize_();
  maximum.width = std::min(maximum.width, maxWidth_());
  maximum.height = std::min(maximum.height, maxHeight_());
  if (maximum != calculatedMaxSize_()) calculatedMaxSize_ = maximum;
  changed = changed || oldMin != calculatedMinSize_() || oldMax != calculatedMaxSize_();
  // A hidden subtree takes no room, so its sizes concern nobody above it.
  if (!changed || !IsHierachyVisible()) return;
  if (auto parent = ParentView()) {
    parent->CalculateMinMax();
    parent->LayoutIfNeeded();
  } else if (auto window = Window()) {
    if (window->GetView().get() == this) window->UpdateMinMaxSize();
  }
}

// For the minimum, the upper limit wins if the limits cross. A measured maximum below the view's
// own minimum opens up to the upper limit: with limits 100 and 300, a measured 80 becomes 300, not
// 100.
void DBaseViewXp::PinSizesToMinMax(DSize& minimum, DSize& maximum) {
  minimum.width = std::min(std::max(minimum.width, minWidth_()), maxWidth_());
  minimum.height = std::min(std::max(minimum.height, minHeight_()), maxHeight_());
  maximum.width = std::min(maximum.width, maxWidth_());
  if (minWidth_() > maximum.width) maximum.width = maxWidth_();
  maximum.height = std::min(maximum.height, maxHeight_());
  if (minHeight_() > maximum.height) maximum.height = maxHeight_();
}

bool DBaseViewXp::StoreMeasuredSizes(DSize minimum, DSize maximum) {
  PinSizesToMinMax(minimum, maximum);
  // Compared after clamping, so a new measurement that the limits bring back to the stored pair
  // counts as no change.
  if (minimum == calculatedMinSize_() && maximum == calculatedMaxSize_()) return false;
  calculatedMinSize_ = minimum;
  calculatedMaxSize_ = maximum;
  return true;
}

bool DBaseViewXp::SetMinMaxFromImageSet(const std::shared_ptr<DImageSet>& set) {
  if (!set) return false;
  const DSize size = set->Size();
  if (set->fixedWidth_()) {
    width_.Set(size.width);
    minWidth_ = size.width;
    maxWidth_ = size.width;
  }
  if (set->fixedHeight_()) {
    height_.Set(size.height);
    minHeight_ = size.height;
    maxHeight_ = size.height;
  }
  return set->fixedWidth_() || set->fixedHeight_();
}

std::shared_ptr<DBaseView> DBaseViewXp::AsView() { return DCast<DBaseView>(Sharable()); }

std::shared_ptr<DBaseView> DBaseViewXp::ParentView() const { return DCast<DBaseView>(Parent()); }

std::vector<std::shared_ptr<DBaseView>> DBaseViewXp::ChildViews() const {
  std::vector<std::shared_ptr<DBaseView>> views;
  for (const auto& child : ChildObjects()) {
    if (auto view = DCast<DBaseView>(child)) views.push_back(std::move(view));
  }
  return views;
}

std::shared_ptr<DBaseView> DBaseViewXp::FindViewByName(const std::string& name) {
  if (name.empty()) return nullptr;
  if (name_() == name) return AsView();
  for (const auto& child : ChildViews()) {
    if (auto found = child->FindViewByName(name)) return found;
  }
  return nullptr;
}

std::shared_ptr<DBaseView> DBaseViewXp::FindViewByProperty(const std::string& key, const std::string& text) {
  if (IsPopulatedForKeyPath(key) && AsStringForKeyPath(key) == text) return AsView();
  for (const auto& child : ChildViews()) {
    if (auto found = child->FindViewByProperty(key, text)) return found;
  }
  return nullptr;
}

// The result describes the list, not this search: entries already in it give true even when
// nothing matches.
bool DBaseViewXp::FindViewsByProperty(std::vector<std::shared_ptr<DBaseView>>& list, const std::string& key,
                                      const std::string& text) {
  if (IsPopulatedForKeyPath(key) && AsStringForKeyPath(key) == text) {
    if (auto self = AsView()) list.push_back(std::move(self));
  }
  for (const auto& child : ChildViews()) child->FindViewsByProperty(list, key, text);
  return !list.empty();
}

// A point outside a view's frame rules out its whole subtree, even children that reach beyond it.
// Where siblings overlap, the earlier one is found. On false, the output is left untouched.
bool DBaseViewXp::FindViewAtPoint(std::shared_ptr<DBaseView>& view, const DPoint& point) {
  if (!visible_() || !FrameInWindow().Contains(point)) return false;
  for (const auto& child : ChildViews()) {
    if (child->FindViewAtPoint(view, point)) return true;
  }
  view = AsView();
  return true;
}

// Frames are relative to the parent: origin 5,5 inside a parent at 10,20 gives 15,25. The root's
// own origin is added as well.
DRect DBaseViewXp::FrameInWindow() const {
  DRect frame = frame_();
  for (auto parent = ParentView(); parent; parent = parent->ParentView()) {
    frame.origin.x += parent->frame_().origin.x;
    frame.origin.y += parent->frame_().origin.y;
  }
  return frame;
}

bool DBaseViewXp::IsHierachyVisible() const {
  if (!visible_()) return false;
  for (auto parent = ParentView(); parent; parent = parent->ParentView()) {
    if (!parent->visible_()) return false;
  }
  return true;
}

// A populated but empty value still ends the search and hides those further up.
std::string DBaseViewXp::InheritedStringForKeyPath(const std::string& key) {
  if (IsPopulatedForKeyPath(key)) return AsStringForKeyPath(key);
  for (auto parent = ParentView(); parent; parent = parent->ParentView()) {
    if (parent->IsPopulatedForKeyPath(key)) return parent->AsStringForKeyPath(key);
  }
  return std::string();
}

}  // namespace Zell

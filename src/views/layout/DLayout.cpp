/*
 * Works out sizes and positions in each child's LayoutFrame, one axis at a time, and copies them
 * to the frame property at the end. Minimum sizes travel upward: a view whose limits changed makes
 * its parent recalculate. Stacking turns the children into items, lets guide lines settle some of
 * them on the horizontal axis, pins those whose share breaks a limit and divides the rest by
 * weight. The "fixed" and "aligned" flags carry the state between these steps, so their order
 * matters.
 */
#include "views/layout/DLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/util/Log.h"
#include "views/layout/DGuideLine.h"
#include "views/layout/DHorizontalLayout.h"
#include "views/layout/DHorizontalSplitLayout.h"
#include "views/layout/DLayeredLayout.h"
#include "views/layout/DVerticalLayout.h"
#include "views/layout/DVerticalSplitLayout.h"
#include "views/view/DBaseViewXp.h"
#include "views/window/DWindowXp.h"

namespace Zell {
namespace {

// The split bar's factory name and ratio key: the layout reads them by name, so that it needs
// nothing of the control but its type name.
constexpr const char* kSplitBarType = "SplitBarView";
// Read as a fraction of the free length, not out of 100: 0.25 of 400 units gives the first pane
// 100.
constexpr const char* kSplitPercentage = "SplitPercentage";

// Truncation toward zero into 32 bits, saturated so that an unbounded size stays a number.
int32_t Truncate(double value) {
  // Clamping lets NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Any axis but 'v' reads the width.
double Along(const DSize& size, char axis) { return axis == 'v' ? size.height : size.width; }

// Child objects that are not views are dropped, so an index here may differ from the one in
// ChildObjects().
std::vector<std::shared_ptr<DBaseViewXp>> Children(const std::shared_ptr<DBaseViewXp>& view) {
  std::vector<std::shared_ptr<DBaseViewXp>> children;
  for (const auto& child : view->ChildObjects()) {
    if (auto childView = DCast<DBaseViewXp>(child)) children.push_back(std::move(childView));
  }
  return children;
}

// One child across an axis: the whole content extent, or its maximum centred, at the far end or at
// the start (any other alignment). Centred positions may be half units.
void PlaceAcross(double& origin, double& length, double margin, double content, double most, bool centred, bool atEnd) {
  origin = margin;
  length = content;
  // A child that may grow to the content size fills it, whatever its alignment. Otherwise, with
  // margin 10, content 100 and a maximum of 41, a centred child starts at 10 + 59 / 2 = 39.5.
  if (content <= most) return;
  length = most;
  if (centred) {
    origin = margin + (content - most) / 2;
  } else if (atEnd) {
    origin = margin + content - most;
  }
}

}  // namespace

std::shared_ptr<DLayout> DLayout::CreateByName(const std::string& name) {
  const std::string strategy = name.empty() ? std::string(DHorizontalLayout::kTypeName) : name;
  if (strategy == DVerticalLayout::kTypeName) return DCreate<DVerticalLayout>();
  if (strategy == DVerticalSplitLayout::kTypeName) return DCreate<DVerticalSplitLayout>();
  if (strategy == DHorizontalLayout::kTypeName) return DCreate<DHorizontalLayout>();
  if (strategy == DHorizontalSplitLayout::kTypeName) return DCreate<DHorizontalSplitLayout>();
  if (strategy == DLayeredLayout::kTypeName) return DCreate<DLayeredLayout>();
  return nullptr;
}

// Adds up the children's minimums along the axis and takes the largest across it; for 'b' both
// directions take the largest. Heights 10.2 and 20 with a gap of 4 give 11 + 20 + 4 = 35 before
// margins. Children do not limit the maximum, which comes from the view's own settings.
bool DLayout::CalculateMinMaxAlongAxis(const std::shared_ptr<DBaseViewXp>& view, char axis) {
  DSize minimum;
  DSize maximum(DBaseViewXp::kUnbounded, DBaseViewXp::kUnbounded);
  int count = 0;
  const int gap = view->gap_();
  for (const auto& child : Children(view)) {
    if (!child->visible_()) continue;
    const DSize c = child->calculatedMinSize_();
    // The gap goes before each visible child except the first, so hidden children leave no double
    // gap.
    const double between = count > 0 ? gap : 0;
    if (axis == 'v') {
      minimum.width = std::max(minimum.width, c.width);
      minimum.height += std::ceil(c.height) + between;
    } else if (axis == 'h') {
      minimum.height = std::max(minimum.height, c.height);
      minimum.width += std::ceil(c.width) + between;
    } else {
      if (c.width > minimum.width) minimum.width = std::ceil(c.width);
      if (c.height > minimum.height) minimum.height = std::ceil(c.height);
    }
    ++count;
  }
  const DThickness margin = view->margin_();
  minimum.width += margin.left + margin.right;
  minimum.height += margin.top + margin.bottom;
  // Compared after the margins are added, so the view's own minimum includes its margins.
  minimum.width = std::max(minimum.width, view->minWidth_());
  minimum.height = std::max(minimum.height, view->minHeight_());
  maximum.width = std::min(maximum.width, view->maxWidth_());
  maximum.height = std::min(maximum.height, view->maxHeight_());
  // A hidden container collapses along its axis.
  if (!view->visible_()) {
    if (axis == 'v') minimum.height = maximum.height = 0.0;
    if (axis == 'h') minimum.width = maximum.width = 0.0;
  }
  // Stopping on unchanged limits is what ends the climb through the parents.
  if (minimum == view->calculatedMinSize_() && maximum == view->calculatedMaxSize_()) return false;
  view->calculatedMinSize_ = minimum;
  view->calculatedMaxSize_ = maximum;
  // Must follow the two assignments, because the parent reads this view's new minimum in its own
  // calculation.
  if (auto parent = DCast<DBaseViewXp>(view->Parent())) parent->CalculateMinMax();
  return true;
}

// Places the children one after another along the axis. "available" is the length without gaps,
// while "remaining" also leaves out the items already fixed; pinning needs the second, and
// distribution subtracts the fixed sizes itself from the first.
void DLayout::StackAlongAxis(const std::shared_ptr<DBaseViewXp>& view, char axis) {
  double available = Along(view->ContentSize(), axis);
  double remaining = available;
  int count = 0;
  Items items;
  for (const auto& child : Children(view)) {
    Item item;
    item.object = child;
    item.view = child;
    // Minimums are rounded up so that whole-unit sizes never cut a fractional one short.
    item.min = std::ceil(Along(child->calculatedMinSize_(), axis));
    item.max = std::ceil(Along(child->calculatedMaxSize_(), axis));
    item.weight = child->weight_();
    item.size = item.min;
    item.guideLine = child->guideLine_();
    const bool visible = child->visible_();
    if (!visible) {
      item.fixed = true;
      item.weight = 0;
      item.size = 0.0;
    } else {
      ++count;
    }
    // Hidden children also arrive here, through their weight of 0, and take no room.
    if (item.min == item.max || item.weight <= 0) {
      item.fixed = true;
      item.weight = 0;
      item.size = visible ? item.min : 0.0;
      remaining -= item.size;
    }
    items.push_back(std::move(item));
  }
  const int32_t gaps = count > 1 ? (count - 1) * view->gap_() : 0;
  available -= gaps;
  remaining -= gaps;
  if (axis == 'h') {
    // By position: aligning may append a filler item, which would move the items in memory.
    std::vector<size_t> guided;
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].guideLine.empty() && items[i].view->visible_()) guided.push_back(i);
    }
    for (size_t index : guided) AlignToGuideLine(view, items, index);
  }
  PinItemsAtLimits(items, remaining);
  // Items set aside during guide-line work take part again in the final distribution over the full
  // length.
  for (auto& item : items) item.aligned = false;
  DistributeByWeight(items, available);
  const DThickness margin = view->margin_();
  double position = Truncate(axis == 'h' ? margin.left : margin.top);
  for (const auto& item : items) {
    // A filler has already had its effect by taking room in the distribution; it has no view to
    // place.
    if (!item.view) continue;
    DRect& frame = item.view->LayoutFrame();
    if (axis == 'h') {
      frame.origin.x = position;
      frame.size.width = item.size;
    } else {
      frame.origin.y = position;
      frame.size.height = item.size;
    }
    position += Truncate(item.size);
    // A hidden child has size 0 and adds no gap, so the next child starts at the same position.
    if (item.view->visible_()) position += view->gap_();
  }
}

// Compares each flexible item's limits with its share by weight. Space 100 and two items of weight
// 1 with minimums 60 and 10: the first would get 40 if it kept pace with what its minimum leaves
// the other, so it is pinned at 60 and the second keeps the remaining 40.
void DLayout::PinItemsAtLimits(Items& items, double space) {
  int weights = 0;
  for (const auto& item : items) {
    if (!item.fixed && !item.aligned) weights += item.weight;
  }
  bool changed = true;
  // Each pinned item changes the space and weights for the others, so the check repeats until a
  // pass pins nothing. Every further pass has fixed at least one more item, so the loop ends.
  while (changed) {
    changed = false;
    for (auto& item : items) {
      if (item.fixed || item.aligned) continue;
      // Negative when space is short, which makes the share negative and pins the item at its
      // minimum.
      const int32_t a = Truncate(space - item.min);
      const int32_t b = weights - item.weight;
      // The only flexible item left takes whatever remains.
      if (b <= 0) continue;
      // The product is formed in 64 bits because the saturated space times a weight can exceed 32.
      const int64_t share = static_cast<int64_t>(a) * item.weight / b;
      const int32_t proportional = Truncate(item.weight * space / weights);
      if (item.min >= share) {
        item.size = item.min;
      } else if (proportional >= item.max) {
        item.size = item.max;
      } else {
        continue;
      }
      item.fixed = true;
      space -= item.size;
      weights -= item.weight;
      changed = true;
    }
  }
}

// Room 100 for three items of weight 1: each share is 33.33, the first gets 33, the second 34
// because the carry has reached 0.67 and rounds to 1, and the third 33, which leaves a space of 0.
void DLayout::DistributeByWeight(Items& items, double& space) {
  int weights = 0;
  for (const auto& item : items) {
    if (item.aligned) continue;
    if (item.fixed) {
      space -= item.size;
    } else {
      weights += item.weight;
    }
  }
  if (weights <= 0) return;
  // Shares are taken from this fixed amount, since "space" shrinks inside the loop and would make
  // later items smaller.
  const double room = space;
  double carry = 0.0;
  for (auto& item : items) {
    if (item.fixed || item.aligned) continue;
    double share = item.weight * room / weights;
    // The maximum is applied last, so it wins over a larger minimum.
    share = std::min(std::max(share, item.min), item.max);
    item.size = Truncate(share);
    item.fixed = true;
    carry += share - item.size;
    const double handOut = std::round(carry);
    // An item that would reach its maximum is passed over, and the carry waits for a later one.
    if (handOut > 0 && item.max > item.size + handOut) {
      item.size += handOut;
      carry -= handOut;
    }
    space -= item.size;
  }
}

void DLayout::AlignAcrossAxis(const std::shared_ptr<DBaseViewXp>& view, char axis) {
  const DSize content = view->ContentSize();
  const DThickness margin = view->margin_();
  for (const auto& child : Children(view)) {
    DRect& frame = child->LayoutFrame();
    const DSize most = child->calculatedMaxSize_();
    const std::string alignment = child->alignment_();
    if (axis == 'v' || axis == 'b') {
      // "Baseline" counts as centred only vertically; horizontally it falls to the start.
      const bool centred = alignment.empty() || alignment == "Center" || alignment == "Baseline";
      PlaceAcross(frame.origin.y, frame.size.height, margin.top, content.height, most.height, centred,
                  alignment == "Bottom");
    }
    if (axis == 'h' || axis == 'b') {
      const bool centred = alignment.empty() || alignment == "Center";
      PlaceAcross(frame.origin.x, frame.size.width, margin.left, content.width, most.width, centred,
                  alignment == "Right");
    }
  }
}

void DLayout::SplitAlongAxis(const std::shared_ptr<DBaseViewXp>& view, char axis) {
  const auto objects = view->ChildObjects();
  // With any other number of child objects, the children's layout frames keep their previous
  // values along this axis.
  if (objects.size() != 3) return;
  auto first = DCast<DBaseViewXp>(objects[0]);
  auto bar = DCast<DBaseViewXp>(objects[1]);
  auto second = DCast<DBaseViewXp>(objects[2]);
  if (!first || !bar || !second || bar->Type() != kSplitBarType) return;
  const DRect content = view->ContentRect();
  const DSize barSize = bar->calculatedMinSize_();
  double ratio = bar->AsDoubleForKeyPath(kSplitPercentage);
  const double start = axis == 'v' ? content.origin.y : content.origin.x;
  const double barLength = Along(barSize, axis);
  const double avail = Along(content.size, axis) - barLength;
  double firstLength = 0.0;
  // No room at all (a parent of zero size): the first pane gets nothing rather than a quotient by 0.
  if (avail > 0.0) {
    const double firstMin = Along(first->calculatedMinSize_(), axis);
    const double secondMin = Along(second->calculatedMinSize_(), axis);
    if (firstMin > avail * ratio) ratio = firstMin / avail;
    // Checked last, so the second pane's minimum prevails if both cannot be met: of 200 units,
    // minimums 80 and 150 first give a ratio of 0.4, then 0.25, and the first pane gets 50.
    if (secondMin > avail * (1.0 - ratio)) ratio = 1.0 - secondMin / avail;
    firstLength = std::round(avail * ratio);
  }
  auto place = [axis](const std::shared_ptr<DBaseViewXp>& pane, double position, double length) {
    DRect& frame = pane->LayoutFrame();
    if (axis == 'v') {
      frame.origin.y = position;
      frame.size.height = length;
    } else {
      frame.origin.x = position;
      frame.size.width = length;
    }
  };
  place(first, start, firstLength);
  place(bar, start + firstLength, barLength);
  // The second pane takes the difference rather than a rounded share of its own, so both panes add
  // up to the free length: 201 at a ratio of 0.5 splits into 101 and 100.
  place(second, start + firstLength + barLength, std::max(avail, 0.0) - firstLength);
}

void DLayout::ApplyFrames(const std::shared_ptr<DBaseViewXp>& view) {
  for (const auto& child : Children(view)) child->frame_ = child->LayoutFrame();
}

// Without a window, a guide line of that name or a "Left" or "Right" alignment on it, the item
// simply stays in the ordinary stacking.
void DLayout::AlignToGuideLine(const std::shared_ptr<DBaseViewXp>& view, Items& items, size_t item) {
  auto window = items[item].view->Window();
  if (!window) return;
  auto guide = window->GuideLineByName(items[item].guideLine);
  if (!guide) return;
  if (guide->alignment_() == "Left") {
    AlignToLeftGuideLine(window, guide, view, items, item);
  } else if (guide->alignment_() == "Right") {
    AlignToRightGuideLine(window, guide, view, items, item);
  }
}

// Stretches the items before the guided one until it starts on the line. With the content starting
// at 20, earlier minimums of 60 and the line at 100, those items share 80 units. A line at 70
// would first be raised to 80, as the items cannot shrink below their minimums.
void DLayout::AlignToLeftGuideLine(const std::shared_ptr<DWindowXp>&, const std::shared_ptr<DGuideLine>& guide,
                                   const std::shared_ptr<DBaseViewXp>& view, Items& items, size_t item) {
  const double start = view->FrameInWindow().origin.x + view->margin_().left;
  double position = start;
  for (size_t i = 0; i < items.size(); ++i) {
    // The guided item and those after it are left out, so that only the earlier ones share the
    // distance to the line.
    items[i].aligned = i >= item;
    if (i < item) position += items[i].fixed ? items[i].size : items[i].min;
  }
  Item& guided = items[item];
  guided.fixed = true;
  // The line's common width applies here as well, so views on the same line can end up equally
  // wide.
  guided.size = std::max(guided.min, guide->width_());
  const double minimum = guided.min;
  double target = std::ceil(guide->position);
  if (position > target) {
    target = std::ceil(position);
    guide->Update(guided.view, target, minimum);
  }
  // Covers the case where the line stays in place but this item needs more width than it records.
  if (minimum > guide->width_()) guide->Update(guided.view, target, minimum);
  double delta = target - start;
  PinItemsAtLimits(items, delta);
  DistributeByWeight(items, delta);
  // What is left is distance the earlier items could not take, for example because all are fixed
  // or there are none. The layout goes on, and only the log tells of it.
  if (delta == 0.0) return;
  const std::string name = guide->name_();
  const std::string viewName = items[item].view->DebugName();
  if (item > 0 && items[item - 1].view && items[item - 1].view->weight_() == 0) {
    const std::string earlier = items[item - 1].view->DebugName();
    Log("Can't align to GuideLine '%s' on %s (%f). Try setting Weight on '%s' non-zero.", name.c_str(),
        viewName.c_str(), delta, earlier.c_str());
  } else if (item == 0) {
    Log("Can't align to GuideLine '%s' on %s (%2.1f): Try adding a <Spacer/>.", name.c_str(), viewName.c_str(), delta);
  } else {
    Log("Can't align to GuideLine '%s' on %s (%2.1f).", name.c_str(), viewName.c_str(), delta);
  }
}

// Mirrors the left case from the window's right edge. With the view ending 10 from that edge, two
// later items of minimum 30 and a gap of 5, the line must be at least 10 + 60 + 10 = 80 away; if
// it stands at 100, the later items share 100 - 10 - 10 = 80.
void DLayout::AlignToRightGuideLine(const std::shared_ptr<DWindowXp>& window, const std::shared_ptr<DGuideLine>& guide,
                                    const std::shared_ptr<DBaseViewXp>& view, Items& items, size_t item) {
  if (!window->GetView()) return;
  const DRect frame = view->FrameInWindow();
  const double right = frame.origin.x + frame.size.width - view->margin_().right;
  const double distance = window->contentSize_().width - right;
  auto guidedView = items[item].view;
  // Update can only raise the line, so it is reset when the view's distance from the edge changes;
  // otherwise it could never come closer again.
  if (guidedView->guideLineParentMax_() != distance) {
    guide->changed = true;
    guide->position = -1.0;
    guidedView->guideLineParentMax_ = distance;
  }
  double accumulated = distance;
  double gaps = 0.0;
  for (size_t i = items.size(); i-- > 0;) {
    // The reverse of the left case: the later items share the space, while the guided one and
    // those before it wait.
    items[i].aligned = i <= item;
    if (i > item) {
      gaps += view->gap_();
      accumulated += items[i].fixed ? items[i].size : items[i].min;
    }
  }
  Item& guided = items[item];
  guided.fixed = true;
  guided.size = std::max(guided.min, guide->width_());
  const double minimum = guided.min;
  double target = std::ceil(guide->position);
  accumulated += gaps;
  if (accumulated > target) {
    target = std::ceil(accumulated);
    guide->Update(guidedView, target, minimum);
  }
  if (minimum > guide->width_()) guide->Update(guidedView, target, minimum);
  // Gaps belong to the distance but cannot be shared among items, so they come off here.
  double delta = target - distance - gaps;
  PinItemsAtLimits(items, delta);
  DistributeByWeight(items, delta);
  if (delta == 0.0) return;
  // Reserves the room the later items cannot fill, so that the guided item keeps its distance from
  // the right edge; it receives no frame.
  Item filler;
  // Being fixed, the filler is subtracted from the room in the final distribution, which shrinks
  // what the earlier items get; its weight plays no part.
  filler.min = filler.max = filler.size = delta;
  filler.weight = 1;
  filler.fixed = true;
  items.push_back(std::move(filler));
}

}  // namespace Zell

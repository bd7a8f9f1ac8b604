#pragma once
// A view's layout strategy, chosen by its "Layout" property, and the passes the strategies combine:
// the min/max calculation along an axis, stacking by weight, placement across an axis by
// "Alignment", the three-pane split, alignment to window guide lines and the copy of the computed
// frames into "Frame". Axes are 'h' (x and width), 'v' (y and height) and 'b' (both). Sizes are in
// 1/96 inch; along the stacking axis they are whole units. Portable: no Qt type. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/object/DSharable.h"

namespace Zell {

class DBaseViewXp;
class DGuideLine;
class DObject;
class DWindowXp;

class DLayout : public DSharable {
 public:
  // One child during a stacking pass.
  struct Item {
    std::shared_ptr<DObject> object;
    std::shared_ptr<DBaseViewXp> view;  // empty for a filler that only reserves room
    double min = 0.0;
    double max = 0.0;
    double size = 0.0;
    int weight = 0;
    bool fixed = false;
    bool aligned = false;  // left out of the current distribution (guide-line work)
    std::string guideLine;
  };
  using Items = std::vector<Item>;

  // "Vertical", "VerticalSplit", "Horizontal", "HorizontalSplit" or "Layered", compared exactly;
  // the empty name is "Horizontal"; any other name gives no layout.
  static std::shared_ptr<DLayout> CreateByName(const std::string& name);

  virtual std::string TypeName() const = 0;
  // Arranges the view's children.
  virtual void LayOut(const std::shared_ptr<DBaseViewXp>& view) = 0;
  // Computes the view's "CalculatedMinSize" and "CalculatedMaxSize"; true when they changed.
  virtual bool CalculateMinMax(const std::shared_ptr<DBaseViewXp>& view) = 0;

  static bool CalculateMinMaxAlongAxis(const std::shared_ptr<DBaseViewXp>& view, char axis);
  static void StackAlongAxis(const std::shared_ptr<DBaseViewXp>& view, char axis);
  static void SplitAlongAxis(const std::shared_ptr<DBaseViewXp>& view, char axis);
  static void AlignAcrossAxis(const std::shared_ptr<DBaseViewXp>& view, char axis);
  static void ApplyFrames(const std::shared_ptr<DBaseViewXp>& view);

  // Fixes the flexible items whose share would fall outside their limits.
  static void PinItemsAtLimits(Items& items, double space);
  // Shares the space among the flexible items by weight, in whole units with a carried remainder;
  // the space is left with what the items could not take.
  static void DistributeByWeight(Items& items, double& space);

  static void AlignToGuideLine(const std::shared_ptr<DBaseViewXp>& view, Items& items, size_t item);
  static void AlignToLeftGuideLine(const std::shared_ptr<DWindowXp>& window, const std::shared_ptr<DGuideLine>& guide,
                                   const std::shared_ptr<DBaseViewXp>& view, Items& items, size_t item);
  static void AlignToRightGuideLine(const std::shared_ptr<DWindowXp>& window, const std::shared_ptr<DGuideLine>& guide,
                                    const std::shared_ptr<DBaseViewXp>& view, Items& items, size_t item);
};

}  // namespace Zell

#pragma once
// The display monitors, enumerated once when the set is initialised, in the order Qt lists them
// (the primary screen first). Later changes of the display arrangement are not followed; the
// application announces them through its "ScreenParametersChanged" action. UI thread only.

#include <memory>
#include <vector>

#include "app/screens/DScreen.h"
#include "core/object/DObject.h"
#include "core/values/DRect.h"

namespace Zell {

class DScreenSet : public DObject {
 public:
  // The object model's initialisation, then the monitors are enumerated.
  void Init() override;

  const std::vector<std::shared_ptr<DScreen>>& Screens() const { return screens_; }

  // The monitor that shows the largest part of the window's frame; on equal parts the one listed
  // first. Null when the window overlaps no monitor at all. Any class with a Frame() operation
  // giving a DRect will do (the window of the view toolkit).
  template <typename Window>
  std::shared_ptr<DScreen> ScreenForWindow(const std::shared_ptr<Window>& window) const {
    return window ? ScreenForFrame(window->Frame()) : nullptr;
  }
  std::shared_ptr<DScreen> ScreenForFrame(const DRect& frame) const;

 protected:
  // The monitors as the platform reports them: a screen per QScreen of the Qt application, none
  // without one.
  virtual std::vector<std::shared_ptr<DScreen>> EnumerateScreens();

 private:
  std::vector<std::shared_ptr<DScreen>> screens_;
};

// The process-wide screen set, created and registered with the singleton manager on first use;
// empty once the singletons have been released (it is never made a second time).
std::shared_ptr<DScreenSet> DScreens();

}  // namespace Zell

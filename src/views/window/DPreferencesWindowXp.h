#pragma once
// The preferences window's common part: the panels of its template, in template order, and the
// index of the one shown ("SelectedPanel"). The template's view element only lists the panels; the
// frame around them is the same for every product and is built by DPreferencesWindow. UI thread
// only.

#include <memory>
#include <string>
#include <vector>

#include "core/properties/DPropertyT.h"
#include "views/window/DWindow.h"

namespace Zell {

class DBaseView;

class DPreferencesWindowXp : public DWindow {
 public:
  static constexpr const char* kSelectedPanel = "SelectedPanel";

  DPreferencesWindowXp();
  ~DPreferencesWindowXp() override;

  // One panel per child element of the view element that makes a view (others are left out);
  // returns an empty plain view.
  std::shared_ptr<DBaseView> CreateContentView(std::shared_ptr<DXml> element) override;

  const std::vector<std::shared_ptr<DBaseView>>& Panels() const { return panels_; }

  // Counted from 0 in template order.
  DPropertyT<int> selectedPanel_{this, kSelectedPanel};

 protected:
  // Only the panel at the index visible; nothing for an index out of range.
  void ShowOnlyPanel(int index);

 private:
  std::vector<std::shared_ptr<DBaseView>> panels_;
};

}  // namespace Zell

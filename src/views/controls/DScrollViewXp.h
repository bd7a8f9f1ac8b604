#pragma once
// The portable half of the scroll view: its children live in one document view, a plain view made
// at Init and never replaced, which becomes the scroll view's only child when the first child
// arrives. The scroll view takes the layout it is given for the document view, measures only the
// document view and lays nothing out itself: the document view is sized and laid out when the
// visible area or its own minimum changes. DScrollView adds the widgets. UI thread only.

#include <memory>
#include <string>

#include "core/properties/DPropertyT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DView;

class DScrollViewXp : public DBaseView {
 public:
  static constexpr const char* kVerticalScrollbar = "VerticalScrollbar";
  static constexpr const char* kHorizontalScrollbar = "HorizontalScrollbar";
  static constexpr const char* kAutohideScrollbars = "AutohideScrollbars";

  DScrollViewXp();
  ~DScrollViewXp() override;

  static const char* StaticType() { return "ScrollView"; }
  std::string Type() const override { return StaticType(); }

  // The view's Init, then the document view.
  void Init() override;
  bool AllowsChildren() const override { return true; }
  // The child goes into the document view; the document view itself joins this view once.
  void AddChild(std::shared_ptr<DObject> child, int index) override;
  // Out of the document view, which stays.
  void RemoveChild(std::shared_ptr<DObject> child) override;
  // The view's reading, then its "Layout" for the document view.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void DidChangeProperty(const DProperty& property) override;
  // The document view is laid out when it is sized.
  void LayoutIfNeeded() override {}
  // Measures the document view; this view keeps only the limits it was given.
  bool DoMinMaxCalculation() override;

  const std::shared_ptr<DView>& DocumentView() const { return documentView_; }

  DPropertyT<bool> verticalScrollbar_{this, kVerticalScrollbar};
  DPropertyT<bool> horizontalScrollbar_{this, kHorizontalScrollbar};
  // A shown bar is displayed only while the content overflows.
  DPropertyT<bool> autohideScrollbars_{this, kAutohideScrollbars};

 private:
  std::shared_ptr<DView> documentView_;
};

}  // namespace Zell

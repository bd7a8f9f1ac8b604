// The scroll view: children in the document view, the document view sized to the visible area or
// its minimum, the scroll-bar policies and the layout handed on.

#include "views/controls/DScrollView.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "views/view/DView.h"
#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

std::shared_ptr<DBaseView> PlainView(double minWidth, double minHeight) {
  auto view = DCreate<DView>();
  view->minWidth_ = minWidth;
  view->minHeight_ = minHeight;
  return view;
}

TEST(DScrollViewTest, ChildrenLiveInTheDocumentViewWhichStays) {
  ShownControl<DScrollView> scroll("<ScrollView/>");
  EXPECT_TRUE(scroll->ChildObjects().empty());
  auto first = PlainView(10, 10);
  auto second = PlainView(10, 10);
  scroll->AddChild(first, -1);
  scroll->AddChild(second, 0);
  ASSERT_EQ(scroll->ChildObjects().size(), 1u);
  EXPECT_EQ(scroll->ChildObjects().front(), scroll->DocumentView());
  EXPECT_EQ(scroll->DocumentView()->ChildViews(), (std::vector<std::shared_ptr<DBaseView>>{second, first}));
  // The document view's widget stays in the scrolled canvas.
  EXPECT_EQ(scroll->DocumentView()->Element()->parentWidget(), scroll->Canvas());
  scroll->RemoveChild(first);
  scroll->RemoveChild(second);
  EXPECT_TRUE(scroll->DocumentView()->ChildViews().empty());
  ASSERT_EQ(scroll->ChildObjects().size(), 1u);
  EXPECT_EQ(scroll->ChildObjects().front(), scroll->DocumentView());
}

TEST(DScrollViewTest, TheDocumentViewFillsTheVisibleAreaOrScrollsPastIt) {
  ShownControl<DScrollView> scroll(R"(<ScrollView Layout="Vertical"><View MinHeight="50"/></ScrollView>)");
  scroll->frame_ = DRect(0, 0, 200, 150);
  const QSize viewport = scroll->Widget()->viewport()->size();
  EXPECT_EQ(scroll->DocumentView()->frame_(), DRect(0, 0, viewport.width(), viewport.height()));
  EXPECT_EQ(scroll->Canvas()->size(), viewport);
  // A child that needs more room than there is makes the document view that tall.
  scroll->AddChild(PlainView(10, 400), -1);
  EXPECT_EQ(scroll->DocumentView()->frame_().size.height, 450.0);
  EXPECT_EQ(scroll->Canvas()->height(), 450);
  EXPECT_GT(scroll->Widget()->verticalScrollBar()->maximum(), 0);
  // The scroll view's own minimum is only what it was given.
  EXPECT_EQ(scroll->calculatedMinSize_().height, 0.0);
}

TEST(DScrollViewTest, SettingAnyScrollBarPropertySetsBothBars) {
  ShownControl<DScrollView> untouched("<ScrollView/>");
  EXPECT_EQ(untouched->Widget()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(untouched->Widget()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  ShownControl<DScrollView> vertical(R"(<ScrollView VerticalScrollbar="1"/>)");
  EXPECT_EQ(vertical->Widget()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(vertical->Widget()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  vertical->autohideScrollbars_ = true;
  EXPECT_EQ(vertical->Widget()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(vertical->Widget()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(DScrollViewTest, TheLayoutEndsOnTheDocumentView) {
  ShownControl<DScrollView> scroll(R"(<ScrollView Layout="Vertical"><View/></ScrollView>)");
  EXPECT_EQ(scroll->DocumentView()->layoutName_(), "Vertical");
  scroll->layoutName_ = std::string("Layered");
  EXPECT_EQ(scroll->DocumentView()->layoutName_(), "Layered");
}

}  // namespace

#include "views/view/DBaseView.h"

#include <gtest/gtest.h>

#include <map>

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/layout/DLayout.h"
#include "ViewStandIns.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;
using tavrel::test::StandInButton;
using tavrel::test::StandInPanel;

// Records the order in which layout requests reach the views of a tree.
class TracingView : public DBaseView {
 public:
  // The vector is borrowed and has to outlive the view. With null the view records nothing.
  explicit TracingView(std::vector<std::string>* trace = nullptr) : trace_(trace) {}
  bool AllowsChildren() const override { return true; }
  void LayoutIfNeeded() override {
    // The armed state is noted at the moment of the call, as in "leaf armed", so a trace shows the
    // order as well as whether arming came first. The base method is not called, so this override
    // lays nothing out.
    if (trace_) trace_->push_back(name_() + (IsLayoutArmed() ? " armed" : " unarmed"));
  }

 private:
  std::vector<std::string>* trace_;
};

class DBaseViewTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::RegisterStandIns();
    DObjectFactory::SetTemplateLookup([this](const std::string& name) -> std::shared_ptr<DXml> {
      auto found = templates_.find(name);
      // The lookup hands out the first child of what DXml::Create returned, not that object
      // itself. A name without a template gives null.
      return found == templates_.end() ? nullptr : found->second->ChildByIndex(0);
    });
  }
  // The lambda captures the fixture, so it has to be gone from the factory before the fixture is
  // destroyed.
  void TearDown() override { DObjectFactory::SetTemplateLookup(nullptr); }

  // Keyed by the element's tag or by the name in its "ViewTemplate" attribute.
  std::map<std::string, std::shared_ptr<DXml>> templates_;
};

TEST_F(DBaseViewTest, DefaultsOfTheViewProperties) {
  auto view = DCreate<StandInPanel>();
  EXPECT_EQ(view->name_(), "");
  EXPECT_EQ(view->frame_(), DRect());
  EXPECT_TRUE(view->visible_());
  // The largest signed 32-bit integer stands for "no upper limit"; an unset minimum is 0.
  EXPECT_EQ(view->AsDoubleForKeyPath("MaxWidth"), 2147483647.0);
  EXPECT_EQ(view->AsDoubleForKeyPath("MinHeight"), 0.0);
  EXPECT_EQ(view->calculatedMinSize_(), DSize());
  EXPECT_EQ(view->calculatedMaxSize_(), DSize(2147483647.0, 2147483647.0));
  EXPECT_FALSE(view->IsLayoutArmed());
  EXPECT_TRUE(view->GetPlatformView().IsNull());
}

// "Width" and "Height" are two-sided keys: reading takes the size from the frame, while writing
// sets the minimum and the maximum to the same number and leaves the frame alone.
TEST_F(DBaseViewTest, WidthAndHeightReadTheFrameAndWritingPinsTheLimits) {
  auto view = DCreate<StandInPanel>();
  view->frame_ = DRect(1, 2, 30, 40);
  EXPECT_EQ(view->AsDoubleForKeyPath("Width"), 30.0);
  EXPECT_EQ(view->AsDoubleForKeyPath("Height"), 40.0);

  EXPECT_TRUE(view->SetDoubleForKeyPath("Width", 80.0));
  EXPECT_EQ(view->minWidth_(), 80.0);
  EXPECT_EQ(view->maxWidth_(), 80.0);
  // Only the width is pinned so far, so the height is still unlimited.
  EXPECT_EQ(view->calculatedMaxSize_(), DSize(80.0, 2147483647.0));
  EXPECT_EQ(view->AsDoubleForKeyPath("Width"), 30.0);  // the frame changes only when laid out

  view->SetDoubleForKeyPath("Height", 12.0);
  EXPECT_EQ(view->minHeight_(), 12.0);
  EXPECT_EQ(view->maxHeight_(), 12.0);
  EXPECT_EQ(view->calculatedMaxSize_(), DSize(80.0, 12.0));

  auto same = DCreate<StandInPanel>();
  same->frame_ = DRect(0, 0, 80, 10);
  EXPECT_FALSE(same->SetDoubleForKeyPath("Width", 80.0));  // already that wide: nothing changes
  // The write is compared with the frame, not with the limits. The frame is already 80 wide, so
  // the call returns false and the minimum stays unset; this view is not pinned to 80.
  EXPECT_FALSE(same->minWidth_.Populated());
}

// "OkButton" supplies the name "fromTemplate", the group "g" and the value 1. The element's own
// attributes are applied on top, so the name becomes "own" while group and value stay.
TEST_F(DBaseViewTest, TemplateFirstThenTheElementWhichWins) {
  templates_["OkButton"] = DXml::Create(R"(<StandInButton Name="fromTemplate" RadioGroup="g" Value="1"/>)");
  templates_["Tagged"] = DXml::Create(R"(<StandInButton ViewName="viaTag"/>)");
  auto view = DCast<StandInButton>(
      DObjectFactory::CreateObject(DXml::Create(R"(<Tagged ViewTemplate="OkButton" Name="own"/>)")));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name_(), "own");
  EXPECT_EQ(view->radioGroup(), "g");
  EXPECT_EQ(view->value(), 1);
  EXPECT_EQ(view->viewName(), "");  // "ViewTemplate" names the template, not the tag
  // Creation from an element makes the view's self reference point to the view itself.
  EXPECT_EQ(view->self_.Get(), view);

  // Without a "ViewTemplate" attribute the tag is the template's name.
  auto byTag = DCast<StandInButton>(DObjectFactory::CreateObject(DXml::Create("<Tagged/>")));
  ASSERT_NE(byTag, nullptr);
  EXPECT_EQ(byTag->viewName(), "viaTag");
}

// The template of "Row" contains another "Row", so each expansion asks for the next. The limit
// ends this with a log message, and the outermost object is still returned. The capture has to
// start before the creation to see the message.
TEST_F(DBaseViewTest, TemplateThatNamesItselfAgainEndsAtTheNestingLimit) {
  templates_["Row"] = DXml::Create("<StandInPanel><Row/></StandInPanel>");
  tavrel::test::LogCapture log;
  auto row = DObjectFactory::CreateObject(DXml::Create("<Row/>"));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(log.Contains("nested deeper than"));
}

// A refused element leaves the view without a self reference, and the key path cannot be used to
// set one from outside: the write returns false.
TEST_F(DBaseViewTest, EmptyElementIsRefusedAndSelfStaysReadOnly) {
  auto view = DCreate<StandInButton>();
  EXPECT_FALSE(view->Deserialize(nullptr));
  EXPECT_FALSE(view->Deserialize(DXml::Create("")));
  EXPECT_FALSE(view->SetWeakObjectForKeyPath("Self", view));
  EXPECT_EQ(view->self_.Get(), nullptr);
}

TEST_F(DBaseViewTest, ChildElementsOnlyForViewsThatAllowThemAndOnlyViewChildren) {
  auto panel = DCast<StandInPanel>(DObjectFactory::CreateObject(
      DXml::Create("<StandInPanel><StandInButton/><Object/><StandInButton/></StandInPanel>")));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->ChildObjects().size(), 2u);  // the plain object is no view
  EXPECT_EQ(panel->ChildViews()[0]->ParentView(), panel);

  auto button = DCast<StandInButton>(
      DObjectFactory::CreateObject(DXml::Create("<StandInButton><StandInButton/></StandInButton>")));
  ASSERT_NE(button, nullptr);
  // The outer button is still created; only its child element is dropped.
  EXPECT_TRUE(button->ChildObjects().empty());
}

TEST_F(DBaseViewTest, SetNeedsLayoutArmsTheSubtreeBottomUp) {
  std::vector<std::string> trace;
  auto root = DCreate<TracingView>(&trace);
  root->name_ = std::string("root");
  auto middle = DCreate<TracingView>(&trace);
  middle->name_ = std::string("middle");
  auto leaf = DCreate<TracingView>(&trace);
  leaf->name_ = std::string("leaf");
  middle->AddChild(leaf, -1);
  root->AddChild(middle, -1);
  root->SetNeedsLayout();
  // The children come before their parent, and each view is already armed when its request
  // arrives. The exact match also shows that no view is asked twice and that AddChild by itself
  // asks for no layout.
  EXPECT_EQ(trace, (std::vector<std::string>{"leaf armed", "middle armed", "root armed"}));
}

TEST_F(DBaseViewTest, SearchesWalkTheSubtreeDepthFirst) {
  auto root = DCast<StandInPanel>(DObjectFactory::CreateObject(DXml::Create(
      R"(<StandInPanel Name="root"><StandInPanel Name="a"><StandInButton Name="x" RadioGroup="g"/></StandInPanel>)"
      R"(<StandInButton Name="x" RadioGroup="g"/><StandInButton RadioGroup="h"/></StandInPanel>)")));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->FindViewByName("root"), root);
  auto first = root->FindViewByName("x");
  ASSERT_NE(first, nullptr);
  // Two views are called "x". The one inside "a" is found, although the other is a direct child of
  // the root, because the subtree of "a" is finished before the next sibling is tried.
  EXPECT_EQ(first->ParentView()->name_(), "a");
  EXPECT_EQ(root->FindViewByName(""), nullptr);  // unnamed views are not found by the empty name
  EXPECT_EQ(root->FindViewByName("none"), nullptr);

  std::vector<std::shared_ptr<DBaseView>> group;
  EXPECT_TRUE(root->FindViewsByProperty(group, "RadioGroup", "g"));
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0], first);
  EXPECT_EQ(root->FindViewByProperty("RadioGroup", "h")->name_(), "");
  // Unpopulated keys do not match even the empty text.
  std::vector<std::shared_ptr<DBaseView>> none;
  EXPECT_FALSE(root->FindViewsByProperty(none, "UniqueGroup", ""));
}

// "small" takes the size of the inner panel, "outer" that of the root, and "mini" keeps its own.
// "pinned" gets "Normal" from its template, which counts as set on the view and so beats the
// enclosing "Small".
TEST_F(DBaseViewTest, ControlSizeComesFromTheNearestEnclosingElementUnlessSetOnTheView) {
  templates_["Pinned"] = DXml::Create(R"(<StandInButton ControlSize="Normal"/>)");
  auto root = DCast<StandInPanel>(DObjectFactory::CreateObject(
      DXml::Create(R"(<StandInPanel ControlSize="Mini"><StandInPanel ControlSize="Small"><StandInButton Name="small"/>)"
                   R"(<StandInButton Name="mini" ControlSize="Mini"/><Pinned Name="pinned"/></StandInPanel>)"
                   R"(<StandInButton Name="outer"/></StandInPanel>)")));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->FindViewByName("small")->controlSize_(), "Small");
  EXPECT_EQ(root->FindViewByName("mini")->controlSize_(), "Mini");
  EXPECT_EQ(root->FindViewByName("pinned")->controlSize_(), "Normal");
  EXPECT_EQ(root->FindViewByName("outer")->controlSize_(), "Mini");
}

TEST_F(DBaseViewTest, TemplateLayoutHoldsUnlessTheElementNamesAnother) {
  templates_["Column"] = DXml::Create(R"(<StandInPanel Layout="Vertical"/>)");
  auto column = DCast<StandInPanel>(DObjectFactory::CreateObject(DXml::Create("<Column/>")));
  ASSERT_NE(column, nullptr);
  ASSERT_NE(column->Layout(), nullptr);
  EXPECT_EQ(column->Layout()->TypeName(), "Vertical");
  auto row = DCast<StandInPanel>(DObjectFactory::CreateObject(DXml::Create(R"(<Column Layout="Layered"/>)")));
  EXPECT_EQ(row->Layout()->TypeName(), "Layered");
  auto plain = DCast<StandInPanel>(DObjectFactory::CreateObject(DXml::Create("<StandInPanel/>")));
  // With no layout named by element or template, the panel falls back to "Horizontal".
  EXPECT_EQ(plain->Layout()->TypeName(), "Horizontal");
}

TEST_F(DBaseViewTest, DebugNamesHitTestsAndInheritedTexts) {
  auto root = DCast<StandInPanel>(DObjectFactory::CreateObject(
      DXml::Create(R"(<StandInPanel Name="Row" Frame="10,10,100,50" Justification="Right">)"
                   R"(<StandInPanel Frame="20,5,30,30"><StandInButton Frame="5,5,10,10"/></StandInPanel>)"
                   R"(<StandInButton Frame="60,0,10,10" Visible="0"/></StandInPanel>)")));
  ASSERT_NE(root, nullptr);
  auto inner = root->ChildViews()[0];
  auto button = inner->ChildViews()[0];
  // A view with a name contributes the name, one without contributes its type.
  EXPECT_EQ(button->DebugName(), "Row.StandInPanel.StandInButton");
  // Frames are relative to the parent, so the origins add up: x is 10 + 20 + 5 = 35 and y is 10 +
  // 5 + 5 = 20.
  EXPECT_EQ(button->FrameInWindow(), DRect(35, 20, 10, 10));
  std::shared_ptr<DBaseView> hit;
  // The button covers 35 to 45 across and 20 to 30 down, so this is its far corner.
  EXPECT_TRUE(root->FindViewAtPoint(hit, DPoint(45, 30)));  // the far edge counts as inside
  EXPECT_EQ(hit, button);
  // The hidden button covers 70 to 80 across and 10 to 20 down. The point lies in it, but the hit
  // falls through to the root behind it.
  EXPECT_TRUE(root->FindViewAtPoint(hit, DPoint(75, 12)));  // the hidden button takes no hits
  EXPECT_EQ(hit, root);
  EXPECT_FALSE(root->FindViewAtPoint(hit, DPoint(5, 5)));
  // The search climbs the parents: neither the button nor the inner panel sets "Justification",
  // the root does. "Tooltip" is set nowhere on the way, which gives the empty text.
  EXPECT_EQ(button->InheritedStringForKeyPath("Justification"), "Right");
  EXPECT_EQ(button->InheritedStringForKeyPath("Tooltip"), "");
  // The content rectangle keeps the frame's origin; it does not start at 0,0.
  EXPECT_EQ(root->ContentRect(), DRect(10, 10, 100, 50));
}

}  // namespace

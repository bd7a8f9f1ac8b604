#include "views/behaviors/DRadioButtonBehavior.h"

#include <gtest/gtest.h>

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/behaviors/DSpacer.h"
#include "views/behaviors/DTabBehavior.h"
#include "views/view/DStandardViewTypes.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::StandInButton;
using tavrel::test::StandInPanel;

class BehaviorTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::RegisterStandIns();
    DStandardViewTypes::Install();
    DStandardViewTypes::Register();
  }

  // A panel built from the text, laid out as the factory lays out every new view.
  std::shared_ptr<StandInPanel> Panel(const std::string& text) {
    auto panel = DCast<StandInPanel>(DObjectFactory::CreateView(DXml::Create(text)));
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  static std::shared_ptr<StandInButton> Button(const std::shared_ptr<DBaseView>& root, const std::string& name) {
    return DCast<StandInButton>(root->FindViewByName(name));
  }
  static std::vector<int> Values(const std::shared_ptr<DBaseView>& root) {
    std::vector<int> values;
    for (const char* name : {"a", "b", "c"}) {
      if (auto button = Button(root, name)) values.push_back(button->value());
    }
    return values;
  }
  static std::shared_ptr<DRadioButtonBehavior> Behavior(const std::shared_ptr<DBaseView>& root) {
    for (const auto& child : root->ChildViews()) {
      if (auto behavior = DCast<DRadioButtonBehavior>(child)) return behavior;
    }
    return nullptr;
  }
};

constexpr const char* kThreeButtons =
    R"(<StandInPanel><StandInButton Name="a" RadioGroup="g"/><StandInPanel><StandInButton Name="b" RadioGroup="g"/>)"
    R"(</StandInPanel><StandInButton Name="c" RadioGroup="g"/><StandInButton Name="other" RadioGroup="h"/>)"
    R"(<RadioButtonBehavior RadioGroup="g" Name="behavior"/></StandInPanel>)";

TEST_F(BehaviorTest, NewBehaviourHasItsFivePropertiesUnpopulatedAndNoSize) {
  for (auto behavior :
       {DCreate<DRadioButtonBehavior>(), std::shared_ptr<DRadioButtonBehavior>(DCreate<DTabBehavior>())}) {
    for (const char* key : {"RadioGroup", "UniqueGroup", "SelectedObject", "ValueTag", "Value"}) {
      EXPECT_FALSE(behavior->IsPopulatedForKeyPath(key)) << key;
      EXPECT_FALSE(behavior->IsVariantForKeyPath(key)) << key;
    }
    EXPECT_EQ(behavior->AsStringForKeyPath("Value"), "");
    EXPECT_EQ(behavior->AsObjectForKeyPath("SelectedObject"), nullptr);
    EXPECT_EQ(behavior->AsDoubleForKeyPath("Width"), 0.0);
    EXPECT_EQ(behavior->AsDoubleForKeyPath("Height"), 0.0);
    EXPECT_TRUE(behavior->GetPlatformView().IsNull());
  }
  EXPECT_TRUE(DCreate<DSpacer>()->GetPlatformView().IsNull());
}

TEST_F(BehaviorTest, TypeNamesWrittenToXml) {
  auto document = DXml::Create("");
  auto tab = document->CreateChild("x");
  DCreate<DTabBehavior>()->Serialize(tab);
  EXPECT_EQ(tab->Tag(), "RadioButtonBehavior");
  EXPECT_FALSE(tab->HasChildren());
  auto spacer = document->CreateChild("x");
  DCreate<DSpacer>()->Serialize(spacer);
  EXPECT_EQ(spacer->Tag(), "Spacer");
  EXPECT_STREQ(DTabBehavior::StaticType(), "TabBehavior");
  EXPECT_STREQ(DRadioButtonBehavior::StaticType(), "RadioButtonBehavior");
}

TEST_F(BehaviorTest, WidthFromTheTemplateWinsOverTheZeroOfInit) {
  auto behavior = DObjectFactory::CreateObject(DXml::Create(R"(<RadioButtonBehavior Frame="0,0,5,5" Width="30"/>)"));
  ASSERT_NE(behavior, nullptr);
  EXPECT_EQ(behavior->AsDoubleForKeyPath("MinWidth"), 30.0);
}

TEST_F(BehaviorTest, RadioGroupChoosesTheFirstButtonAndKeepsTheGroupExclusive) {
  auto panel = Panel(kThreeButtons);
  auto behavior = Behavior(panel);
  ASSERT_NE(behavior, nullptr);
  EXPECT_EQ(Values(panel), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(behavior->selectedObject_.Get(), Button(panel, "a"));

  Button(panel, "c")->value = 1;  // the user chooses the third
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(behavior->selectedObject_.Get(), Button(panel, "c"));
  EXPECT_EQ(Button(panel, "other")->value(), 0);

  Button(panel, "c")->value = 0;  // turning a button off chooses nothing else
  EXPECT_EQ(behavior->selectedObject_.Get(), Button(panel, "c"));

  behavior->selectedObject_ = std::shared_ptr<DObject>(Button(panel, "b"));
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 1, 0}));
  EXPECT_FALSE(behavior->value_.Populated());  // mirrored only with a value tag
}

TEST_F(BehaviorTest, LayingOutAgainDoesNotPileUpObservers) {
  auto panel = Panel(kThreeButtons);
  auto b = Button(panel, "b");
  const size_t before = b->ObserverCount("Value");
  panel->SetNeedsLayout();
  panel->SetNeedsLayout();
  EXPECT_EQ(b->ObserverCount("Value"), before);
}

TEST_F(BehaviorTest, AButtonAlreadyOnIsNotOverriddenByTheFirst) {
  auto panel = Panel(
      R"(<StandInPanel><StandInButton Name="a" RadioGroup="g"/><StandInButton Name="b" RadioGroup="g" Value="1"/>)"
      R"(<StandInButton Name="c" RadioGroup="g"/><RadioButtonBehavior RadioGroup="g"/></StandInPanel>)");
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 1, 0}));
  panel->SetNeedsLayout();
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 1, 0}));
}

TEST_F(BehaviorTest, ABoundValueSurvivesAttachmentAndLayout) {
  auto controller = DCreate<tavrel::test::StandInController>();
  controller->name = std::string("b");
  auto window = tavrel::test::AttachedWindow(
      R"(<Window><StandInPanel Name="root"><StandInButton Name="a" RadioGroup="g"/><StandInButton Name="b" RadioGroup="g"/>)"
      R"(<StandInButton Name="c" RadioGroup="g"/><RadioButtonBehavior RadioGroup="g" ValueTag="Name" Value="{Name}"/>)"
      R"(</StandInPanel></Window>)",
      controller);
  auto root = window->GetView();
  EXPECT_EQ(Values(root), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(controller->name(), "b");
  root->SetNeedsLayout();
  EXPECT_EQ(Values(root), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(controller->name(), "b");
  EXPECT_EQ(Behavior(root)->selectedObject_.Get(), Button(root, "b"));
  // A choice flows back to the controller.
  Button(root, "c")->value = 1;
  EXPECT_EQ(controller->name(), "c");
}

TEST_F(BehaviorTest, AValueReadBeforeItsButtonsChoosesAtTheFirstLayout) {
  auto panel = Panel(
      R"(<StandInPanel><RadioButtonBehavior RadioGroup="g" ValueTag="Name" Value="c"/><StandInButton Name="a" RadioGroup="g"/>)"
      R"(<StandInButton Name="b" RadioGroup="g"/><StandInButton Name="c" RadioGroup="g"/></StandInPanel>)");
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Behavior(panel)->value_(), "c");
}

TEST_F(BehaviorTest, UniqueGroupStartsWithoutAChosenButton) {
  auto panel =
      Panel(R"(<StandInPanel><StandInButton Name="a" UniqueGroup="u"/><StandInButton Name="b" UniqueGroup="u"/>)"
            R"(<RadioButtonBehavior UniqueGroup="u"/></StandInPanel>)");
  auto behavior = Behavior(panel);
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 0}));
  EXPECT_EQ(behavior->selectedObject_.Get(), nullptr);
  Button(panel, "b")->value = 1;
  EXPECT_EQ(behavior->selectedObject_.Get(), Button(panel, "b"));
  Button(panel, "a")->value = 1;
  EXPECT_EQ(Values(panel), (std::vector<int>{1, 0}));
}

TEST_F(BehaviorTest, ValueTagMirrorsTheChosenButtonAndChoosesByValue) {
  auto panel = Panel(
      R"(<StandInPanel><StandInButton Name="a" RadioGroup="g"/><StandInButton Name="b" RadioGroup="g"/>)"
      R"(<StandInButton Name="c" RadioGroup="g"/><RadioButtonBehavior RadioGroup="g" ValueTag="Name"/></StandInPanel>)");
  auto behavior = Behavior(panel);
  EXPECT_EQ(behavior->value_(), "a");
  Button(panel, "b")->value = 1;
  EXPECT_EQ(behavior->value_(), "b");

  behavior->value_ = std::string("c");
  EXPECT_EQ(behavior->selectedObject_.Get(), Button(panel, "c"));
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 0, 1}));

  behavior->value_ = std::string("nobody");
  EXPECT_EQ(behavior->selectedObject_.Get(), Button(panel, "c"));
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 0, 1}));

  // The chosen button goes away: "Value" is cleared.
  panel->RemoveChild(Button(panel, "c"));
  EXPECT_EQ(behavior->selectedObject_.Get(), nullptr);
  behavior->selectedObject_.Clear();
  EXPECT_FALSE(behavior->value_.Populated());
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 0}));
}

TEST_F(BehaviorTest, WithoutParentOrGroupNameNothingHappens) {
  auto lone = DCreate<DRadioButtonBehavior>();
  lone->radioGroup_ = std::string("g");
  lone->SetNeedsLayout();
  EXPECT_TRUE(lone->GroupButtons().empty());

  auto panel = Panel(R"(<StandInPanel><StandInButton Name="a" RadioGroup=""/><RadioButtonBehavior/></StandInPanel>)");
  EXPECT_TRUE(Behavior(panel)->GroupButtons().empty());
  EXPECT_EQ(Button(panel, "a")->value(), 0);
}

constexpr const char* kTabs =
    R"(<StandInPanel><StandInButton Name="a" RadioGroup="t" ViewName="A"/><StandInButton Name="b" RadioGroup="t" ViewName="B"/>)"
    R"(<StandInPanel Name="pages"><StandInPanel Name="A"/><StandInPanel Name="B"/></StandInPanel>)"
    R"(<TabBehavior RadioGroup="t"/></StandInPanel>)";

TEST_F(BehaviorTest, TabBehaviourShowsTheChosenTabAndLaysOutItsParent) {
  auto panel = Panel(kTabs);
  auto behavior = Behavior(panel);
  ASSERT_NE(DCast<DTabBehavior>(behavior), nullptr);
  auto pages = DCast<StandInPanel>(panel->FindViewByName("pages"));
  auto a = panel->FindViewByName("A");
  auto b = panel->FindViewByName("B");
  EXPECT_TRUE(a->visible_());
  EXPECT_FALSE(b->visible_());

  const int layoutsBefore = pages->layouts;
  Button(panel, "b")->value = 1;
  EXPECT_FALSE(a->visible_());
  EXPECT_TRUE(b->visible_());
  EXPECT_EQ(Values(panel), (std::vector<int>{0, 1}));
  EXPECT_GT(pages->layouts, layoutsBefore);
}

// Going back to an earlier tab hides the later one first: the two are never shown together.
TEST_F(BehaviorTest, TheTabGoingAwayIsHiddenBeforeTheChosenOneShows) {
  auto panel = Panel(kTabs);
  auto a = panel->FindViewByName("A");
  auto b = panel->FindViewByName("B");
  Button(panel, "b")->value = 1;
  ASSERT_TRUE(b->visible_());
  std::vector<std::string> together;
  auto observer = DCreate<DObject>();
  const auto check = [&] {
    if (a->visible_() && b->visible_()) together.push_back("A and B");
  };
  a->visible_.AddObserver(observer, check);
  b->visible_.AddObserver(observer, check);
  Button(panel, "a")->value = 1;
  EXPECT_TRUE(a->visible_());
  EXPECT_FALSE(b->visible_());
  EXPECT_TRUE(together.empty()) << "shown together " << together.size() << " times";
}

}  // namespace

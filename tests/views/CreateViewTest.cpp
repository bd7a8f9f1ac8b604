/*
 * Checks how the object factory turns template elements into objects and views, and which element
 * names the standard registration provides. The creators are static state shared by the tests:
 * SetUp registers the standard types before each one, and two tests then add or replace a creator
 * of their own. CreateObject returns whatever the element's creator makes, while CreateView
 * accepts views and also applies their minimum size.
 */
#include <gtest/gtest.h>

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/behaviors/DRadioButtonBehavior.h"
#include "views/behaviors/DSpacer.h"
#include "views/behaviors/DTabBehavior.h"
#include "views/controls/DButton.h"
#include "views/controls/DRadioButton.h"
#include "views/view/DStandardViewTypes.h"
#include "views/view/DView.h"
#include "QtApplication.h"
#include "ViewStandIns.h"

namespace {

using namespace Zell;

// DXml::Create returns a node whose first child is the element written in the text, and that child
// is what the factory is given.
std::shared_ptr<DXml> Element(const std::string& text) { return DXml::Create(text)->ChildByIndex(0); }

class CreateViewTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();  // the controls make their widgets
    DStandardViewTypes::Install();
    DObjectFactory::RegisterStandardTypes();
  }
  // The registration is static, so it would otherwise stay in place for tests that run later in
  // the same process.
  void TearDown() override { DObjectFactory::SetViewTypeRegistration(nullptr); }
};

TEST_F(CreateViewTest, StandardRegistrationGivesTheNineteenNamesButNoWindow) {
  const char* names[] = {"Object",    "Button",      "Checkbox",  "View",        "SplitBarView",        "StaticText",
                         "TextField", "Popup",       "TableView", "ScrollView",  "Disclosure",          "PathControl",
                         "ComboBox",  "ProgressBar", "Stepper",   "RadioButton", "RadioButtonBehavior", "TabBehavior",
                         "Spacer"};
  for (const char* name : names) {
    auto element = Element(std::string("<") + name + "/>");
    EXPECT_TRUE(DObjectFactory::HasCreator(element)) << name;
    auto object = DObjectFactory::CreateObject(element);
    ASSERT_NE(object, nullptr) << name;
    // TabBehavior is exempt from the name check; the casts after the loop pin down its class
    // instead and show that RadioButtonBehavior does not make one.
    if (std::string(name) != "TabBehavior") {
      EXPECT_EQ(object->Type(), name);  // the type name reads back as the element name
    }
  }
  EXPECT_FALSE(DObjectFactory::HasCreator(Element("<Window/>")));
  EXPECT_NE(DCast<DTabBehavior>(DObjectFactory::CreateObject(Element("<TabBehavior/>"))), nullptr);
  EXPECT_EQ(DCast<DTabBehavior>(DObjectFactory::CreateObject(Element("<RadioButtonBehavior/>"))), nullptr);
}

TEST_F(CreateViewTest, RegisteringButtonAgainReplacesItsCreator) {
  EXPECT_NE(DCast<DButton>(DObjectFactory::CreateView(Element("<Button/>"))), nullptr);
  DObjectFactory::Register<DView>("Button");
  auto view = DObjectFactory::CreateView(Element("<Button/>"));
  // The failed cast to DButton is what proves the replacement, for the element name is unchanged.
  EXPECT_EQ(DCast<DButton>(view), nullptr);
  EXPECT_NE(DCast<DView>(view), nullptr);
}

TEST_F(CreateViewTest, CreateViewGrowsTheFrameToTheMinimumAndKeepsTheOrigin) {
  DObjectFactory::Register("MinimumView", [](std::shared_ptr<DXml>) -> std::shared_ptr<DObject> {
    auto view = DCreate<DView>();
    // The creator sets just the minimum, so the frame sizes checked below come from CreateView or
    // from the Frame attribute.
    view->calculatedMinSize_ = DSize(100, 20);
    return view;
  });
  auto view = DObjectFactory::CreateView(Element("<MinimumView/>"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->frame_(), DRect(0, 0, 100, 20));
  EXPECT_TRUE(view->IsLayoutArmed());

  auto placed = DObjectFactory::CreateView(Element(R"(<MinimumView Frame="7,8,200,10"/>)"));
  ASSERT_NE(placed, nullptr);
  // Width and height are treated separately: 200 already exceeds 100 and stays, 10 is raised to
  // 20, and the origin 7,8 is untouched.
  EXPECT_EQ(placed->frame_(), DRect(7, 8, 200, 20));
}

TEST_F(CreateViewTest, ObjectIsNoViewButStillAnObject) {
  // A registered type that is no view and a name without a creator give the same null from
  // CreateView; CreateObject tells the first apart.
  EXPECT_EQ(DObjectFactory::CreateView(Element("<Object/>")), nullptr);
  auto object = DObjectFactory::CreateObject(Element("<Object/>"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Type(), "Object");
  EXPECT_EQ(DObjectFactory::CreateView(Element("<Window/>")), nullptr);
}

TEST_F(CreateViewTest, PlainAndScrollViewsTakeChildrenControlsDoNot) {
  auto view = DObjectFactory::CreateView(Element("<View><Button/><ScrollView><Spacer/></ScrollView></View>"));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->ChildViews().size(), 2u);
  // The spacer counts for the scroll view and not for the outer view, which has two children.
  EXPECT_EQ(view->ChildViews()[1]->ChildViews().size(), 1u);
  auto button = DObjectFactory::CreateView(Element("<Button><Spacer/></Button>"));
  ASSERT_NE(button, nullptr);
  // Looks at the child objects and not just the child views, so the spacer was not kept in another
  // role either.
  EXPECT_TRUE(button->ChildObjects().empty());
}

TEST_F(CreateViewTest, RadioButtonValueReadsAsAnInteger) {
  auto button = DCast<DRadioButton>(DObjectFactory::CreateView(Element(R"(<RadioButton Value="1"/>)")));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->value_());
  // The same value serves as a truth value on the property and as a number through its key path.
  EXPECT_EQ(button->AsInt32ForKeyPath("Value"), 1);  // as the radio behaviours read it
  EXPECT_FALSE(button->IsVariantForKeyPath("Value"));
}

}  // namespace

// Bindings of view properties to key paths of the window's controller and of a binding root.

#include <gtest/gtest.h>

#include "core/bindings/DBindingFunctions.h"
#include "core/util/DDataController.h"
#include "core/xml/DObjectFactory.h"
#include "support/LogCapture.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::AttachedWindow;
using tavrel::test::StandInButton;
using tavrel::test::StandInController;

// Each test gets a fresh controller_. Tests of plain paths such as {Name} hand it to a window,
// while tests of caret paths such as {^Name} set their own binding root and need no window.
class DViewBindingTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::RegisterStandIns();
    DBindingFunctions::RegisterStandardFunctions();
  }

  // Builds a lone button, with no parent and no window, so a test decides itself when it is
  // attached or given a root.
  std::shared_ptr<StandInButton> Button(const std::string& attributes) {
    return DCast<StandInButton>(DObjectFactory::CreateObject(DXml::Create("<StandInButton " + attributes + "/>")));
  }

  std::shared_ptr<StandInController> controller_ = DCreate<StandInController>();
};

TEST_F(DViewBindingTest, ControllerKeyPathIsBoundBothWays) {
  controller_->name = std::string("first");
  auto window = AttachedWindow(
      R"(<Window><StandInPanel><StandInButton Name="b" ViewName="{Name}"/></StandInPanel></Window>)", controller_);
  auto button = DCast<StandInButton>(window->FindViewByName("b"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->viewName(), "first");   // taken at attachment
  button->viewName = std::string("typed");  // as a control does on input
  // The same binding carries the value back: setting the button's property is enough to change the
  // controller, without a commit call.
  EXPECT_EQ(controller_->name(), "typed");
  controller_->name = std::string("changed");
  EXPECT_EQ(button->viewName(), "changed");
}

TEST_F(DViewBindingTest, WithoutAWindowTheControllerIsMissing) {
  tavrel::test::LogCapture log;
  auto button = Button(R"(ViewName="{Name}")");
  // A path without a caret is resolved through the window's controller. A null window has none, so
  // the failure is logged and the property keeps its empty value.
  button->AttachToWindow(nullptr);
  EXPECT_TRUE(log.Contains("Cannot find controller for keypath 'Name'\n")) << log.Text();
  EXPECT_EQ(button->viewName(), "");
}

TEST_F(DViewBindingTest, CaretBindingsFollowTheLatestRoot) {
  auto first = DCreate<StandInController>();
  first->name = std::string("one");
  auto second = DCreate<StandInController>();
  second->name = std::string("two");
  auto panel = DCast<tavrel::test::StandInPanel>(DObjectFactory::CreateObject(
      DXml::Create(R"(<StandInPanel><StandInButton Name="b" ViewName="{^Name}"/></StandInPanel>)")));
  auto button = DCast<StandInButton>(panel->FindViewByName("b"));
  ASSERT_NE(button, nullptr);
  {
    // The capture lives only in this block, so it covers the attachment and nothing after it.
    tavrel::test::LogCapture log;
    panel->AttachToWindow(nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Text();  // pending, silently
  }
  // The root is set on the panel and reaches the button inside it.
  panel->SetBindingRoot(first);
  EXPECT_EQ(button->viewName(), "one");
  panel->SetBindingRoot(second);
  EXPECT_EQ(button->viewName(), "two");
  first->name = std::string("late");
  // The first root was let go when the second came, so "late" does not arrive. A binding left on
  // it would overwrite "two".
  EXPECT_EQ(button->viewName(), "two");
  second->name = std::string("live");
  EXPECT_EQ(button->viewName(), "live");
  // The write goes to the current root alone: second becomes "edited" and first keeps "late".
  button->viewName = std::string("edited");
  EXPECT_EQ(second->name(), "edited");
  EXPECT_EQ(first->name(), "late");
}

TEST_F(DViewBindingTest, FunctionalBindingRunsFromTheSourceOnly) {
  controller_->busy = true;
  auto window = AttachedWindow(
      R"(<Window><StandInPanel><StandInButton Name="b" Enabled="!{Busy}"/></StandInPanel></Window>)", controller_);
  auto button = DCast<StandInButton>(window->FindViewByName("b"));
  ASSERT_NE(button, nullptr);
  // Busy is true, so !{Busy} gives false at attachment.
  EXPECT_FALSE(button->enabled());
  controller_->busy = false;
  EXPECT_TRUE(button->enabled());
  button->enabled = false;
  // If the function were run backwards, disabling the button would set Busy to true. It stays
  // false because a computed value has no way back to its source.
  EXPECT_FALSE(controller_->busy());
}

TEST_F(DViewBindingTest, DifferingSelectionShowsMultipleValuesAndWritesNothing) {
  auto data = DCreate<DDataController>();
  auto a = DCreate<StandInController>();
  a->name = std::string("a");
  auto b = DCreate<StandInController>();
  b->name = std::string("b");
  data->AddToSelection(a);
  data->AddToSelection(b);
  auto button = Button(R"(ViewName="{^Selection.Name}")");
  button->SetBindingRoot(data);
  // "a" and "b" disagree, so the property carries a marker in place of a value. The two checks
  // below make sure that this marker was not written back over the names.
  EXPECT_TRUE(button->viewName.MultipleValues());
  EXPECT_EQ(a->name(), "a");
  EXPECT_EQ(b->name(), "b");
  // A single value is written to every selected object.
  button->viewName = std::string("both");
  EXPECT_EQ(a->name(), "both");
  EXPECT_EQ(b->name(), "both");
}

TEST_F(DViewBindingTest, SelfIsHandedToTheControllerAtAttachment) {
  auto window = AttachedWindow(
      R"(<Window><StandInPanel><StandInButton Name="b" Self="{TheButton}"/></StandInPanel></Window>)", controller_);
  auto button = window->FindViewByName("b");
  ASSERT_NE(button, nullptr);
  // Self works the other way round from the bindings above: the view is the source and is stored
  // in the controller under the given path.
  EXPECT_EQ(controller_->AsObjectForKeyPath("TheButton"), button);
}

TEST_F(DViewBindingTest, TwoCharactersInBracesAreAPlainValue) {
  // There is no path between the braces, so the text is kept literally and no binding path is
  // recorded.
  auto button = Button(R"(ViewName="{}")");
  EXPECT_EQ(button->viewName(), "{}");
  EXPECT_EQ(button->viewName.BindingPath(), "");
}

}  // namespace

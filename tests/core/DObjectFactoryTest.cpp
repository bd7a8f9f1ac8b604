/*
 * Tests how DObjectFactory turns XML elements into objects. A tag leads to a registered creator,
 * either directly or through one template, and the new object is then deserialised from the
 * element. Creators, the template lookup and the view registration are set through static
 * functions, so the fixture installs what the tests need before each one and removes its lookup
 * afterwards. Further tests cover growing a view to its minimum size and the limits on nesting
 * depth.
 */
#include "core/xml/DObjectFactory.h"

#include <gtest/gtest.h>

#include <map>

#include "core/properties/DPropertyT.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;
using tavrel::test::LogCapture;

// The least a view offers the factory: a frame, a calculated minimum size and a layout request.
class FakeView : public DObject {
 public:
  static const char* StaticType() { return "FakeView"; }
  std::string Type() const override { return StaticType(); }
  // Only counts the calls, so that a test can tell one layout request from none or several.
  void SetNeedsLayout() { ++layoutRequests; }

  DPropertyT<DRect> frame{this, "Frame"};
  DPropertyT<DSize> calculatedMinSize{this, "CalculatedMinSize"};
  int layoutRequests = 0;
};

class OtherObject : public DObject {
 public:
  static const char* StaticType() { return "OtherObject"; }
  std::string Type() const override { return StaticType(); }
};

class DObjectFactoryTest : public testing::Test {
 protected:
  void SetUp() override {
    DObjectFactory::Register<DObject>();
    DObjectFactory::Register<FakeView>();
    // The stored handle stands for the document; its first child is the root element that the
    // factory expects as the template. An unknown name gives null, which means that the tag is no
    // template.
    DObjectFactory::SetTemplateLookup([this](const std::string& name) -> std::shared_ptr<DXml> {
      auto found = templates_.find(name);
      return found == templates_.end() ? nullptr : found->second->ChildByIndex(0);
    });
  }
  // The lookup captures this fixture, which is destroyed after the test. Left in place, it would
  // read the templates through a dangling pointer.
  void TearDown() override { DObjectFactory::SetTemplateLookup(nullptr); }

  void AddTemplate(const std::string& name, const std::string& text) { templates_[name] = DXml::Create(text); }

  std::map<std::string, std::shared_ptr<DXml>> templates_;
};

TEST_F(DObjectFactoryTest, StandardRegistrationMakesObjectAndRunsTheInstalledViewRegistration) {
  std::vector<std::string> order;
  // Stands in for the registration of the real view types. It records a line each time it runs, so
  // the single entry expected below also shows that it ran once.
  DObjectFactory::SetViewTypeRegistration([&order] {
    order.push_back(DObjectFactory::HasCreator(DXml::Create("<Object/>")->ChildByIndex(0)) ? "after Object"
                                                                                           : "before Object");
    DObjectFactory::Register<OtherObject>();
  });
  DObjectFactory::RegisterStandardTypes();
  // The function refers to the local list and so must be taken out before the test returns.
  DObjectFactory::SetViewTypeRegistration(nullptr);
  EXPECT_EQ(order, std::vector<std::string>{"after Object"});
  EXPECT_TRUE(DObjectFactory::HasCreator(DXml::Create("<OtherObject/>")->ChildByIndex(0)));
  EXPECT_FALSE(DObjectFactory::HasCreator(DXml::Create("<Window/>")->ChildByIndex(0)));
}

TEST_F(DObjectFactoryTest, RegisteringANameAgainReplacesItsCreator) {
  DObjectFactory::Register("Replaced",
                           [](std::shared_ptr<DXml>) -> std::shared_ptr<DObject> { return DCreate<DObject>(); });
  std::shared_ptr<DXml> seen;
  DObjectFactory::Register("Replaced", [&seen](std::shared_ptr<DXml> element) -> std::shared_ptr<DObject> {
    seen = element;
    return DCreate<OtherObject>();
  });
  // The call passes the document, but the creator receives its root element, as the tag checked
  // below shows.
  auto object = DObjectFactory::CreateObject(DXml::Create(R"(<Replaced Name="r"/>)"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Type(), "OtherObject");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->Tag(), "Replaced");                  // the creator sees the element
  EXPECT_EQ(object->AsStringForKeyPath("Name"), "r");  // and the object was deserialised from it
}

// Nested elements become child objects of the object made for their parent. A null handle, an
// empty text and a tag without a creator give null in the same way, so the result does not tell a
// caller which of them occurred.
TEST_F(DObjectFactoryTest, DocumentHandleCreatesItsRootElementAndEmptyInputGivesNull) {
  auto object = DObjectFactory::CreateObject(DXml::Create(R"(<Object Name="root"><Object/></Object>)"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->AsStringForKeyPath("Name"), "root");
  EXPECT_EQ(object->ChildObjects().size(), 1u);

  EXPECT_EQ(DObjectFactory::CreateObject(nullptr), nullptr);
  EXPECT_EQ(DObjectFactory::CreateObject(DXml::Create("")), nullptr);
  EXPECT_EQ(DObjectFactory::CreateObject(DXml::Create("<Unregistered/>")), nullptr);
  EXPECT_FALSE(DObjectFactory::HasCreator(nullptr));
}

// A template stands for the type at its root: "OkButton" leads to FakeView, whose creator makes
// the object. "Outer" leads to "OkButton", which is itself a template and has no creator, so
// nothing is made.
TEST_F(DObjectFactoryTest, TemplateNamesResolveOneLevelAndTheElementItselfIsRead) {
  AddTemplate("OkButton", R"(<FakeView ViewTemplate="OkButton" Frame="9,9,9,9"/>)");
  AddTemplate("Outer", R"(<OkButton ViewTemplate="Outer"/>)");
  auto element = DXml::Create(R"(<OkButton Name="ok"/>)")->ChildByIndex(0);
  EXPECT_EQ(DObjectFactory::TypeNameForXml(element), "FakeView");
  auto object = DObjectFactory::CreateObject(element);
  ASSERT_NE(DCast<FakeView>(object), nullptr);
  // The name comes from the element passed in, not from the template that chose the type.
  EXPECT_EQ(object->AsStringForKeyPath("Name"), "ok");
  EXPECT_EQ(DCast<FakeView>(object)->frame(), DRect());  // the template's own attributes are the view's concern

  auto outer = DXml::Create("<Outer/>")->ChildByIndex(0);
  EXPECT_EQ(DObjectFactory::TypeNameForXml(outer), "OkButton");  // not followed a second time
  EXPECT_EQ(DObjectFactory::CreateObject(outer), nullptr);
}

struct GrowCase {
  const char* name;
  DRect frame;
  DSize minimum;
  DRect expected;
};
void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the parameters, so that the grow cases run with the same registrations
// and cleanup as the other tests.
class DObjectFactoryGrowTest : public DObjectFactoryTest, public testing::WithParamInterface<GrowCase> {};

TEST_P(DObjectFactoryGrowTest, LaidOutViewGrowsToItsMinimumKeepingItsOrigin) {
  const GrowCase& c = GetParam();
  // The case is captured by copy, because the creator stays registered after this test has ended.
  DObjectFactory::Register("SizedView", [c](std::shared_ptr<DXml>) -> std::shared_ptr<DObject> {
    auto view = DCreate<FakeView>();
    view->frame = c.frame;
    view->calculatedMinSize = c.minimum;
    return view;
  });
  auto view = DObjectFactory::CreateLaidOutView<FakeView>(DXml::Create("<SizedView/>"));
  ASSERT_NE(view, nullptr);
  // One request is expected in every case, even where the frame is already large enough.
  EXPECT_EQ(view->layoutRequests, 1);
  EXPECT_EQ(view->frame(), c.expected);
}

// Width and height are treated separately, and each becomes the larger of the frame's and the
// minimum's. A frame of 200 by 10 with a minimum of 100 by 20 becomes 200 by 20. The origin stays,
// so growth goes away from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DObjectFactoryGrowTest,
    testing::Values(GrowCase{"EmptyFrame", DRect(), DSize(100, 20), DRect(0, 0, 100, 20)},
                    GrowCase{"WiderFrameGrowsOnlyInHeight", DRect(0, 0, 200, 10), DSize(100, 20), DRect(0, 0, 200, 20)},
                    GrowCase{"OriginKept", DRect(5, 6, 0, 0), DSize(100, 20), DRect(5, 6, 100, 20)},
                    GrowCase{"NeverShrinks", DRect(1, 2, 300, 400), DSize(100, 20), DRect(1, 2, 300, 400)}),
    [](const testing::TestParamInfo<GrowCase>& info) { return info.param.name; });

TEST_F(DObjectFactoryTest, LaidOutViewOfANonViewIsNullWhileCreateObjectGivesTheObject) {
  auto element = DXml::Create("<Object/>");
  // A weak pointer observes the object without keeping it alive, so it shows whether the factory
  // released the object it could not return as a view.
  std::weak_ptr<DObject> created;
  DObjectFactory::Register("Watched", [&created](std::shared_ptr<DXml>) -> std::shared_ptr<DObject> {
    auto object = DCreate<DObject>();
    created = object;
    return object;
  });
  EXPECT_EQ(DObjectFactory::CreateLaidOutView<FakeView>(DXml::Create("<Watched/>")), nullptr);
  EXPECT_TRUE(created.expired());  // released at once
  auto object = DObjectFactory::CreateObject(element);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Type(), "Object");
}

TEST_F(DObjectFactoryTest, DeepNestingStopsAtTheLimitWithoutOverflowingTheStack) {
  LogCapture log;
  std::string text;
  // The text nests exactly as deep as the parser accepts. The document is therefore read in full,
  // and it is the factory that cuts the tree off.
  for (int i = 0; i < DXml::kMaxParseDepth; ++i) text += "<Object>";
  for (int i = 0; i < DXml::kMaxParseDepth; ++i) text += "</Object>";
  auto object = DObjectFactory::CreateObject(DXml::Create(text));
  ASSERT_NE(object, nullptr);
  // The root counts as the first level, and each step down the first child adds one.
  int depth = 1;
  for (auto level = object; !level->ChildObjects().empty(); level = level->ChildObjects()[0]) ++depth;
  EXPECT_EQ(depth, DObjectFactory::kMaxNestingDepth);
  // The cut still returns an object, so the log message is the sign that the deeper elements were
  // dropped.
  EXPECT_TRUE(log.Contains("nested deeper than"));
}

TEST_F(DObjectFactoryTest, SelfReferencingTemplateEndsAtTheDepthLimit) {
  // A view class that applies its template, as views do: the template holds its own name again.
  class TemplatedObject : public DObject {
   public:
    bool Deserialize(std::shared_ptr<DXml> element) override {
      // The element still carries the tag "Row", which finds the template. Reading the template
      // creates its inner Row as a child, which comes back to this line, so the recursion ends
      // only at the factory's limit. The element's own content is read second.
      if (auto found = DObjectFactory::FindViewTemplate(element->Tag())) DObject::Deserialize(found);
      return DObject::Deserialize(element);
    }
  };
  DObjectFactory::Register(
      "Templated", [](std::shared_ptr<DXml>) -> std::shared_ptr<DObject> { return DCreate<TemplatedObject>(); });
  AddTemplate("Row", "<Templated><Row/></Templated>");
  LogCapture log;
  auto object = DObjectFactory::CreateObject(DXml::Create("<Row/>"));
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(log.Contains("nested deeper than"));
}

}  // namespace

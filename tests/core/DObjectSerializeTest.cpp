/*
 * Checks the conversion between objects and XML in both directions. Deserialize turns attributes
 * into property values, dynamic properties or bindings, and child elements into objects that
 * DObjectFactory builds by type. Serialize writes values as attributes in key order and children
 * as nested elements. Types must be registered before an element is read, so the fixture does that
 * first, together with the standard binding functions. One test feeds printed XML back through the
 * factory and compares the copy with the source.
 */
#include <gtest/gtest.h>

#include "core/bindings/DBindingFunctions.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;
using tavrel::test::LogCapture;

// Declares several kinds of property side by side, so one object shows which of them are written
// as attributes and which are left out.
class SerializeItem : public DObject {
 public:
  static const char* StaticType() { return "SerializeItem"; }
  std::string Type() const override { return StaticType(); }
  DPropertyT<std::string> name{this, "Name"};
  DPropertyT<DRect> frame{this, "Frame"};
  DPropertyT<int> count{this, "Count"};
  DPropertyT<bool> enabled{this, "Enabled"};
  DPropertyObjectT<DObject> held{this, "Held"};
  DPropertyObjectT_Weak<DObject> link{this, "Link"};
  DPropertyVectorT<DObject> list{this, "List"};
};

class Leaf : public DObject {
 public:
  // The type string differs from the class name, and XML has to use the string: the element is
  // <SerializeLeaf>.
  static const char* StaticType() { return "SerializeLeaf"; }
  std::string Type() const override { return StaticType(); }
  bool AllowsChildren() const override { return false; }
};

class DObjectSerializeTest : public testing::Test {
 protected:
  // Runs before each test, so the same types are registered repeatedly in one process and
  // registration has to tolerate that.
  void SetUp() override {
    DObjectFactory::Register<DObject>();
    DObjectFactory::Register<SerializeItem>();
    DObjectFactory::Register<Leaf>();
    DBindingFunctions::RegisterStandardFunctions();
  }

  // Gives the first top-level node, or null when no document could be made. The local document
  // handle ends on return, so callers depend on the element staying usable without it.
  static std::shared_ptr<DXml> Root(const std::string& text) {
    auto document = DXml::Create(text);
    return document ? document->ChildByIndex(0) : nullptr;
  }
};

TEST_F(DObjectSerializeTest, DeserializeSetsValuesCreatesDynamicsLogsMissingSubValuesAndAppendsChildren) {
  LogCapture log;
  auto object = DCreate<DObject>();
  // Foo is undeclared and becomes a dynamic property. Frame.x names a part of a value this object
  // does not have, so it is logged and skipped, and the call still succeeds.
  ASSERT_TRUE(object->Deserialize(Root(R"(<Object Name="a" Foo="b" Frame.x="3"><Object/></Object>)")));
  EXPECT_EQ(object->AsStringForKeyPath("Name"), "a");
  EXPECT_TRUE(object->IsVariantForKeyPath("Foo"));
  EXPECT_EQ(object->AsStringForKeyPath("Foo"), "b");
  EXPECT_EQ(log.Text(), "DObject::Deserialize : cannot find sub value Frame.x\n\n");
  ASSERT_EQ(object->ChildObjects().size(), 1u);
  EXPECT_EQ(object->ChildObjects()[0]->Parent(), object);
}

TEST_F(DObjectSerializeTest, DeclaredPropertiesTakeTypedValuesAndSubValues) {
  auto item = DCreate<SerializeItem>();
  // The whole Frame gives 1,2,3,4, then the sub values replace width 3 by 30 and height 4 by 40.
  // This works only if the whole value is applied before its parts.
  item->Deserialize(
      Root(R"(<SerializeItem Frame="1,2,3,4" Count="7" Enabled="1" Frame.size.width="30" Frame.h="40"/>)"));
  EXPECT_EQ(item->frame(), DRect(1, 2, 30, 40));
  EXPECT_EQ(item->count(), 7);
  EXPECT_TRUE(item->enabled());
  EXPECT_FALSE(item->IsVariantForKeyPath("Count"));
}

TEST_F(DObjectSerializeTest, BindingsAreStoredNotWritten) {
  LogCapture log;
  auto item = DCreate<SerializeItem>();
  // The raw string needs the delimiter x, because the text contains a closing parenthesis followed
  // by a quote, which would end a plain raw string early.
  item->Deserialize(Root(R"x(<SerializeItem Name="{Title}" Count="{Total" Enabled="!{Busy}" Other="{Path}" )x"
                         R"x(Frame="{}" Unparsed="=Sum({A})"/>)x"));
  EXPECT_EQ(item->name.BindingPath(), "Title");
  // Deserializing only records the path; the property has no value until something writes through
  // the binding.
  EXPECT_FALSE(item->name.Populated());
  EXPECT_FALSE(item->name.GetBindingFunction());
  EXPECT_EQ(item->count.BindingPath(), "Tota");  // the last character is dropped unexamined
  EXPECT_EQ(item->enabled.BindingPath(), "Busy");
  // The leading "!" is not part of the path; it selects a function kept next to it.
  ASSERT_TRUE(item->enabled.GetBindingFunction());

  // A binding on an undeclared name makes a dynamic property holding "" that carries it.
  DProperty* other = item->FindPropertyForKey("Other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->BindingPath(), "Path");
  EXPECT_EQ(other->AsString(), "");

  // "{}" is a plain value; a functional binding that cannot be made is a plain value too.
  EXPECT_EQ(item->frame.BindingPath(), "");
  // The text is kept whole, braces included, and the missing function is reported in the log.
  EXPECT_EQ(item->AsStringForKeyPath("Unparsed"), "=Sum({A})");
  EXPECT_TRUE(log.Contains("DBindingFunctions : Cannot find binding function Sum"));

  // The stored function writes the target through the binding.
  auto source = DCreate<DObject>();
  source->SetBoolForKeyPath("Busy", true);
  // Starts at true so that the false below can only come from the function: Busy is true and "!"
  // inverts it.
  item->enabled.SetBool(true);
  item->enabled.GetBindingFunction()(item, "Enabled", source, "Busy");
  EXPECT_FALSE(item->enabled());
}

TEST_F(DObjectSerializeTest, ChildrenAreCreatedByTypeUnknownOnesSkippedAndRefusedWithoutChildren) {
  auto object = DCreate<DObject>();
  object->AddChild(DCreate<DObject>(), -1);
  // Of the five nodes inside the root, the text, the comment and the unknown element give no
  // child. The other two join the existing child, which makes three.
  object->Deserialize(
      Root("<Object>text<Unknown/><!-- c --><SerializeLeaf><Object/></SerializeLeaf><Object/></Object>"));
  const auto children = object->ChildObjects();
  ASSERT_EQ(children.size(), 3u);  // appended after the existing child
  EXPECT_EQ(children[1]->Type(), "SerializeLeaf");
  EXPECT_TRUE(children[1]->ChildObjects().empty());  // a leaf ignores its child elements
  EXPECT_EQ(children[2]->Type(), "Object");
}

TEST_F(DObjectSerializeTest, LaterDuplicateAttributeWins) {
  auto element = Root(R"(<Object A="1"/>)");
  // XML text with the same attribute twice is not well formed, so the second value is set through
  // the element instead.
  element->SetAttribute("A", "2");
  auto object = DCreate<DObject>();
  object->Deserialize(element);
  EXPECT_EQ(object->AsStringForKeyPath("A"), "2");
}

TEST_F(DObjectSerializeTest, SerializeWritesEveryScalarInKeyOrderAndNoObjectProperty) {
  auto item = DCreate<SerializeItem>();
  item->name = std::string("a<b");
  item->held = DCreate<DObject>();
  // Both properties hold the same object, and neither may appear in the output.
  item->link = std::shared_ptr<DObject>(item->held());
  item->list.Set(DObjectVector{DCreate<DObject>()});
  item->SetInt32ForKeyPath("Dynamic", 5);
  auto child = DCreate<DObject>();
  child->SetStringForKeyPath("Name", "c");
  item->AddChild(child, -1);

  auto document = DXml::Create("");
  // The element's name does not matter, as Serialize renames it to the object's type.
  auto element = document->CreateChild("Placeholder");
  ASSERT_TRUE(item->Serialize(element));
  // The dynamic property is sorted in among the declared ones. Held and Link are absent, List is
  // written empty although it holds an object, numbers in a rectangle get six decimals, and "<" is
  // escaped.
  EXPECT_EQ(element->Print(),
            "<SerializeItem Count=\"0\" Dynamic=\"5\" Enabled=\"0\" Frame=\"0.000000,0.000000,0.000000,0.000000\" "
            "List=\"\" Name=\"a&lt;b\">\n"
            "\t<Object Name=\"c\"/>\n"
            "</SerializeItem>\n");
}

TEST_F(DObjectSerializeTest, RoundTripKeepsScalarsDynamicsAndChildren) {
  auto item = DCreate<SerializeItem>();
  item->name = std::string("top");
  item->frame = DRect(1.5, 2, 30, 40);
  item->count = -3;
  item->held = DCreate<DObject>();
  item->SetStringForKeyPath("Note", "x y");
  auto leaf = DCreate<Leaf>();
  leaf->SetInt32ForKeyPath("N", 9);
  item->AddChild(leaf, -1);
  item->AddChild(DCreate<DObject>(), -1);

  auto document = DXml::Create("");
  auto element = document->CreateChild("x");
  item->Serialize(element);
  // The factory is handed the document, not its root element, and picks the class from the element
  // name, so the cast fails if the type was lost.
  auto copy = DCast<SerializeItem>(DObjectFactory::CreateObject(DXml::Create(element->Print())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "top");
  EXPECT_EQ(copy->frame(), DRect(1.5, 2, 30, 40));
  EXPECT_EQ(copy->count(), -3);
  EXPECT_EQ(copy->AsStringForKeyPath("Note"), "x y");
  EXPECT_TRUE(copy->IsVariantForKeyPath("Note"));
  // Held was set on the source but is not written, so the copy starts with none.
  EXPECT_EQ(copy->held(), nullptr);
  ASSERT_EQ(copy->ChildObjects().size(), 2u);  // no extra child from the object-valued property
  EXPECT_EQ(copy->ChildObjects()[0]->Type(), "SerializeLeaf");
  // Written as an integer, the dynamic value is compared as text, since the XML carries no type
  // for it.
  EXPECT_EQ(copy->ChildObjects()[0]->AsStringForKeyPath("N"), "9");
  EXPECT_EQ(copy->ChildObjects()[1]->Type(), "Object");
}

TEST_F(DObjectSerializeTest, ChildListThatLoopsBackEndsAtTheDepthLimit) {
  LogCapture log;
  auto object = DCreate<DObject>();
  object->AddChild(object, -1);  // a cycle of ownership, broken below
  auto document = DXml::Create("");
  auto element = document->CreateChild("x");
  // Following the children without a limit would never return here. Reaching the limit is logged
  // but does not make the call fail.
  EXPECT_TRUE(object->Serialize(element));
  EXPECT_TRUE(log.Contains("children nested deeper than"));
  // Until this call the object owns itself through its child list, so it would never be freed.
  object->RemoveChild(object);
}

}  // namespace

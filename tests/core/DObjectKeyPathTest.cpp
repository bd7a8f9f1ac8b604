/*
 * Tests how DObject reads and writes values through key paths, and how whole objects are cleared,
 * copied, dumped and searched for cycles. A path can run through a link, a vector or the children,
 * so one path may reach several objects at once: reads then depend on whether the objects agree,
 * and writes go to all of them. Keys without a declared property are served by dynamic ones. Item
 * and List supply the declared properties that the paths run through.
 */
#include <gtest/gtest.h>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVariant.h"
#include "core/properties/DPropertyVectorT.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;

class Item : public DObject {
 public:
  DPropertyT<std::string> name{this, "Name"};
  DPropertyT<bool> selected{this, "Selected"};
  DPropertyT<double> level{this, "Level"};
  DPropertyObjectT<DObject> link{this, "Link"};
};

class List : public DObject {
 public:
  DPropertyVectorT<Item> items{this, "Items"};
  DPropertyObjectT<Item> track{this, "Track"};
};

std::shared_ptr<Item> MakeItem(const std::string& name) {
  auto item = DCreate<Item>();
  item->name = name;
  return item;
}

// One leading dot is skipped. A slash stays at the front of the rest, where it addresses the
// children. The result tells whether a separator followed the first key, not whether anything is
// left: "a." returns true with an empty rest.
TEST(KeyPathTest, SplitKeyPath) {
  struct Case {
    const char* path;
    const char* first;
    const char* rest;
    bool split;
  };
  for (const Case& c : {Case{"a.b.c", "a", "b.c", true}, Case{".a.b", "a", "b", true}, Case{"a/b", "a", "/b", true},
                        Case{"a", "a", "", false}, Case{".a", "a", "", false}, Case{"a.", "a", "", true}}) {
    std::string first, rest;
    EXPECT_EQ(DObject::SplitKeyPath(c.path, first, rest), c.split) << c.path;
    EXPECT_EQ(first, c.first) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
}

// Objects that disagree still count as a successful read: the target is only marked as having
// multiple values. Calls that need one property or one text give null or "" instead.
TEST(KeyPathTest, DisagreeingObjectsGiveMultipleValuesAndAgreeingOnesTheFirstProperty) {
  auto list = DCreate<List>();
  auto a = MakeItem("A");
  auto b = MakeItem("B");
  list->items = {a, b};
  auto target = DCreate<Item>();
  EXPECT_TRUE(list->GetValueForKeyPath(target->name, "Items.Name"));
  EXPECT_TRUE(target->name.MultipleValues());
  EXPECT_EQ(list->PropertyForKeyPath("Items.Name"), nullptr);
  EXPECT_FALSE(list->KeyPathResolves("Items.Name"));
  EXPECT_EQ(list->AsStringForKeyPath("Items.Name"), "");

  b->name = std::string("A");
  // Once the values agree, the first object's property stands for all of them, which is why its
  // address is compared.
  EXPECT_EQ(list->PropertyForKeyPath("Items.Name"), &a->name);
  EXPECT_TRUE(list->KeyPathResolves("Items.Name"));
  EXPECT_EQ(list->AsStringForKeyPath("Items.Name"), "A");
  EXPECT_TRUE(list->GetValueForKeyPath(target->name, "Items.Name"));
  EXPECT_FALSE(target->name.MultipleValues());
  EXPECT_EQ(target->name(), "A");
}

// A path over no objects is a special case: the read succeeds and empties the target, so "old"
// does not survive as a stale value.
TEST(KeyPathTest, EmptyVectorIsPopulatedButDoesNotResolveAndClearsTheTarget) {
  auto list = DCreate<List>();
  list->items.Set(std::vector<std::shared_ptr<Item>>{});
  EXPECT_TRUE(list->IsPopulatedForKeyPath("Items.Name"));
  EXPECT_FALSE(list->KeyPathResolves("Items.Name"));
  auto target = DCreate<Item>();
  target->name = std::string("old");
  EXPECT_TRUE(list->GetValueForKeyPath(target->name, "Items.Name"));
  EXPECT_FALSE(target->name.Populated());
}

TEST(KeyPathTest, SetBoolOverSeveralObjectsIsTrueWhenAnyChanged) {
  auto list = DCreate<List>();
  auto a = MakeItem("A");
  auto b = MakeItem("B");
  auto c = MakeItem("C");
  a->selected = true;
  b->selected = true;
  list->items = {a, b, c};
  // Only c changes here, as a and b were already set. The second call finds nothing left to change
  // and returns false, just like the call over an empty vector.
  EXPECT_TRUE(list->SetBoolForKeyPath("Items.Selected", true));
  EXPECT_TRUE(c->selected());
  EXPECT_FALSE(list->SetBoolForKeyPath("Items.Selected", true));
  list->items.Set(std::vector<std::shared_ptr<Item>>{});
  EXPECT_FALSE(list->SetBoolForKeyPath("Items.Selected", true));
}

TEST(KeyPathTest, SizeForKeyPathCountsElementsOrTextBytes) {
  auto list = DCreate<List>();
  auto a = MakeItem("A");
  a->level = 0.5;
  list->items = {a, MakeItem("A")};
  // A single value is measured by its text: 0.5 reads as "0.5", which has 3 bytes. A vector gives
  // its number of elements.
  EXPECT_EQ(a->SizeForKeyPath("Level"), 3);
  EXPECT_EQ(list->SizeForKeyPath("Items"), 2);
  EXPECT_EQ(list->SizeForKeyPath("Undeclared"), 0);
}

TEST(KeyPathTest, UndeclaredPlainKeyCreatesOneDynamicPropertyOnWriteOnly) {
  auto item = DCreate<Item>();
  // Reading gives the default and must leave no property behind, or merely asking for a key would
  // add to the object.
  EXPECT_EQ(item->AsDoubleForKeyPath("Width"), 0.0);
  EXPECT_EQ(item->FindPropertyForKey("Width"), nullptr);
  EXPECT_TRUE(item->IsVariantForKeyPath("Width"));
  EXPECT_TRUE(item->SetDoubleForKeyPath("Width", 2.5));
  DProperty* width = item->FindPropertyForKey("Width");
  ASSERT_NE(width, nullptr);
  // A leading dot or slash in a key is ignored here, so the three spellings share one property and
  // no second one is created.
  EXPECT_EQ(item->PropertyForKey(".Width"), width);
  EXPECT_EQ(item->PropertyForKey("/Width"), width);
  EXPECT_EQ(item->AsStringForKeyPath("Width"), "2.5");
  EXPECT_TRUE(item->IsVariantForKeyPath("Width"));
  // The prefix does matter here: the property holds 2.5, yet the path with the dot is not reported
  // as populated.
  EXPECT_FALSE(item->IsPopulatedForKeyPath(".Width"));
  EXPECT_TRUE(item->SetStringForKeyPath(".Name", "x"));
  // False means unchanged, not failed: the call before stored the same text under ".Name".
  EXPECT_FALSE(item->SetStringForKeyPath("Name", "x"));
}

TEST(KeyPathTest, WriteThroughALinkThatDesignatesNothingWritesNothing) {
  auto list = DCreate<List>();
  // The link is empty, so there is no object to receive the value. No dynamic property may appear
  // on the list under the full path either.
  EXPECT_FALSE(list->SetInt32ForKeyPath("Track.Volume", 3));
  EXPECT_EQ(list->FindPropertyForKey("Track.Volume"), nullptr);
  // The path resolves although nothing could be written through it, so this answer does not
  // promise that a write will succeed.
  EXPECT_TRUE(list->KeyPathResolves("Track.Volume"));
  auto track = MakeItem("T");
  list->track = track;
  // Volume is not declared in Item; with a track in place, the write creates it there as a dynamic
  // property.
  EXPECT_TRUE(list->SetInt32ForKeyPath("Track.Volume", 3));
  EXPECT_EQ(track->AsInt32ForKeyPath("Volume"), 3);
  EXPECT_EQ(list->AsInt32ForKeyPath("Track.Volume"), 3);
}

// A leading slash means the children. With none, the path counts as populated but reads as empty
// text; with two of the same name it reads as that name, and a write reaches both.
TEST(KeyPathTest, ChildPathsAddressTheChildren) {
  auto parent = DCreate<List>();
  EXPECT_TRUE(parent->IsPopulatedForKeyPath("/Name"));
  EXPECT_EQ(parent->AsStringForKeyPath("/Name"), "");
  auto a = MakeItem("Same");
  auto b = MakeItem("Same");
  parent->AddChild(a, -1);
  parent->AddChild(b, -1);
  EXPECT_EQ(parent->AsStringForKeyPath("/Name"), "Same");
  EXPECT_TRUE(parent->SetBoolForKeyPath("/Selected", true));
  EXPECT_TRUE(a->selected() && b->selected());
}

// Two missing values compare as true even for "greater than", so a true result does not prove that
// either exists. A declared property without a value is not the same as a missing one.
TEST(KeyPathTest, ComparisonsOfMissingValuesAreTrue) {
  auto a = DCreate<Item>();
  auto b = DCreate<Item>();
  EXPECT_TRUE(DObject::EqualsAtKeyPaths(a.get(), "Missing", b, "Missing"));
  EXPECT_TRUE(DObject::GreaterThanAtKeyPaths(a.get(), "Missing", b, "Missing"));
  EXPECT_FALSE(DObject::EqualsAtKeyPaths(a.get(), "Name", b, "Missing"));
}

TEST(KeyPathTest, NullElementsOfADesignatedVectorAreSkipped) {
  auto list = DCreate<List>();
  auto items = DCreate<DObject>();
  struct Raw : DObject {
    DPropertyVectorT<DObject> raw{this, "Raw"};
  };
  auto raw = DCreate<Raw>();
  // The nulls must neither be followed nor count as a differing value, so the one real item
  // decides the text.
  raw->raw = DObjectVector{nullptr, MakeItem("A"), nullptr};
  EXPECT_EQ(raw->AsStringForKeyPath("Raw.Name"), "A");
  EXPECT_TRUE(raw->SetStringForKeyPath("Raw.Name", "B"));
  EXPECT_TRUE(raw->IsPopulatedForKeyPath("Raw.Name"));
}

TEST(ObjectTreeTest, ClearAndCopyFrom) {
  struct Source : DObject {
    DPropertyT<int> fixed{this, DProperty::kReadOnly, "Fixed"};
    DPropertyT<std::string> name{this, "Name"};
  };
  auto source = DCreate<Source>();
  auto parent = DCreate<DObject>();
  auto child = DCreate<DObject>();
  parent->AddChild(source, -1);
  source->AddChild(child, -1);
  {
    // The permit opens this one read-only property for writing, and the block keeps it as short as
    // possible.
    DObject::ScopedWritePermit permit(*source, &source->fixed);
    source->fixed.Set(4);
  }
  source->SetStringForKeyPath("Extra", "e");
  auto target = DCreate<Source>();
  target->CopyFrom(source);
  // The copy takes over the read-only value without a permit from the caller, and also the dynamic
  // property, the parent and the children. The child's parent then is the target, and no write
  // permit is left open.
  EXPECT_EQ(target->fixed(), 4);
  EXPECT_FALSE(target->name.Populated());
  EXPECT_EQ(target->AsStringForKeyPath("Extra"), "e");
  EXPECT_EQ(target->Parent(), parent);
  EXPECT_EQ(target->ChildObjects(), DObjectVector{child});
  EXPECT_EQ(child->Parent(), target);
  EXPECT_EQ(target->ReadOnlyWritePermit(), nullptr);

  // Clearing empties values, even read-only ones, and detaches parent and children, but the
  // dynamic property itself stays.
  target->Clear();
  EXPECT_FALSE(target->fixed.Populated());
  EXPECT_TRUE(target->ChildObjects().empty());
  EXPECT_EQ(target->Parent(), nullptr);
  EXPECT_NE(target->FindPropertyForKey("Extra"), nullptr);

  // Clearing by key path creates the undeclared property and leaves it empty, whereas
  // ClearPropertyForKey creates nothing.
  target->ClearForKeyPath("Undeclared");
  ASSERT_NE(target->FindPropertyForKey("Undeclared"), nullptr);
  EXPECT_FALSE(target->FindPropertyForKey("Undeclared")->Populated());
  target->ClearPropertyForKey("Other");
  EXPECT_EQ(target->FindPropertyForKey("Other"), nullptr);
}

TEST(ObjectTreeTest, CircularReferencesAreCountedAndLogged) {
  auto first = DCreate<Item>();
  auto second = DCreate<Item>();
  first->link = second;
  second->link = first;
  tavrel::test::LogCapture log;
  std::vector<DSharable*> visited, path;
  EXPECT_EQ(first->CheckForCircularReferences(visited, path), 1);
  // The cycle is logged as a path with growing indentation: first, second, then first again. The
  // items have no name, so their type is printed.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"\n*** Circular Reference Detected\n", "    Item\n", "      Item\n",
                                                   "        Item\n"}));
  second->link = nullptr;  // break the cycle so that both are freed
}

TEST(ObjectTreeTest, DebugNameAndDumpPadding) {
  auto item = DCreate<Item>();
  EXPECT_EQ(DObject::DebugNameOf(item.get()), "Item");
  item->name = std::string("OK");
  EXPECT_EQ(item->DebugName(), "Item:OK");
  auto plain = DCreate<DObject>();
  plain->SetStringForKeyPath("abcdefghijklmnopqrstuvwxyz12", "v");
  plain->SetStringForKeyPath("abcdefghijklmnopqrstuvwxyz1234", "w");
  tavrel::test::LogCapture log;
  plain->Dump();
  // Keys are padded to 30 columns before the " | ": the 28-character key gets two more spaces and
  // the 30-character key none, so the bars line up.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz12   | v\n", "abcdefghijklmnopqrstuvwxyz1234 | w\n"}));
}

}  // namespace

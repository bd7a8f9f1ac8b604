/*
 * Covers the basic behaviour of DObject: type names, casts, creation, tracing of notifications,
 * actions and the child list. Objects are made with DCreate, which runs Init once a shared pointer
 * owns them. A parent owns its children, while a child's link to its parent does not keep the
 * parent alive. Notifications are delivered before the notifying call returns, so tests compare
 * the results straight after it. Child placement runs as a table of index cases.
 */
#include "core/object/DObject.h"

#include <gtest/gtest.h>

#include "core/object/DAction.h"
#include "core/object/DChangeBatch.h"
#include "core/object/DModelObject.h"
#include "support/LogCapture.h"

namespace {

using Zell::DCast;
using Zell::DCreate;
using Zell::DObject;

class Track : public Zell::DModelObject {
 public:
  static const char* StaticType() { return "Track"; }
  std::string Type() const override { return StaticType(); }
  const std::string& ModelTypeName() const override {
    // The method returns a reference, so the string has to outlive the call; a plain local would
    // leave it dangling.
    static const std::string name = "Track";
    return name;
  }
};

// Init runs once the object is owned, so it can already hand out owning pointers to itself.
class SelfAware : public DObject {
 public:
  void Init() override {
    DObject::Init();
    // As returns an owning pointer, but only the raw address is kept: a stored shared pointer to
    // itself would stop the object from ever being destroyed.
    selfInInit = As<SelfAware>().get();
  }
  SelfAware* selfInInit = nullptr;
};

class View : public DObject {
 public:
  Zell::DAction mouseDown{this, "MouseDown"};
};

TEST(ObjectTest, PlainObjectTypeAndStaticTypeAreObject) {
  auto object = DCreate<DObject>();
  EXPECT_STREQ(DObject::StaticType(), "Object");
  EXPECT_EQ(object->Type(), "Object");
  EXPECT_EQ(DCreate<Track>()->Type(), "Track");
}

TEST(ObjectTest, CastToAWrongClassOrOfAnEmptyPointerIsEmpty) {
  std::shared_ptr<DObject> object = DCreate<DObject>();
  EXPECT_EQ(DCast<Track>(object), nullptr);
  // An empty pointer is accepted and gives an empty result, so callers can cast first and test
  // once.
  EXPECT_EQ(DCast<Track>(std::shared_ptr<Zell::DSharable>()), nullptr);
  std::shared_ptr<DObject> track = DCreate<Track>();
  EXPECT_EQ(DCast<Track>(track).get(), track.get());
  EXPECT_EQ(track->As<Zell::DModelObject>().get(), track.get());
  EXPECT_EQ(object->As<Track>(), nullptr);
}

TEST(ObjectTest, CreateRunsInitWithTheObjectAlreadyOwned) {
  auto object = DCreate<SelfAware>();
  EXPECT_EQ(object->selfInInit, object.get());
}

TEST(ObjectTest, TraceOfANotificationOnAPlainObjectAndANestedOne) {
  tavrel::test::LogCapture log;
  auto object = DCreate<DObject>();
  auto observer = DCreate<DObject>();
  auto inner = DCreate<Track>();
  // The callback notifies on a second object, which puts that notification one level inside the
  // first.
  object->AddObserver(observer, "Name", [&] { inner->NotifyObservers("Size"); });
  Zell::DSetNotificationTrace(true);
  object->NotifyObservers("Name");
  Zell::DSetNotificationTrace(false);
  ASSERT_EQ(log.Lines().size(), 2u);
  // The trace writes "DObject" for a plain object although its Type is "Object". The nested line
  // below is indented by two more spaces.
  EXPECT_EQ(log.Lines()[0], "N| DObject : Name\n");
  EXPECT_EQ(log.Lines()[1], "N|   Track : Size\n");
  EXPECT_EQ(Zell::DNotificationTraceNesting(), 0u);
  // With tracing off the same two notifications run again, and the log stays at two lines.
  object->NotifyObservers("Name");
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(ObjectTest, ActionReachesItsObserversThenTheOwnersAllKeyObservers) {
  auto view = DCreate<View>();
  auto observer = DCreate<DObject>();
  std::vector<std::string> heard;
  view->mouseDown.AddObserver(observer, [&] { heard.push_back("action"); });
  view->AddKeyObserver(observer, [&](const std::string& key) { heard.push_back("all:" + key); });
  view->mouseDown.NotifyObservers();
  EXPECT_EQ(heard, (std::vector<std::string>{"action", "all:MouseDown"}));
  EXPECT_EQ(view->mouseDown.Name(), "MouseDown");
  // This removes only the action's own observer. The all-key registration on the view stays, so
  // the next notification adds one entry: two plus one gives three.
  view->mouseDown.RemoveObserver(observer);
  view->mouseDown.NotifyObservers();
  EXPECT_EQ(heard.size(), 3u);
}

TEST(ObjectTest, DestroyingAParentReleasesItsChildrenAndAKeptChildLosesItsParent) {
  auto parent = DCreate<DObject>();
  auto kept = DCreate<DObject>();
  std::weak_ptr<DObject> released;
  {
    auto child = DCreate<DObject>();
    // Watches without owning. After the block the parent's child list is the only thing keeping
    // this object alive.
    released = child;
    parent->AddChild(child, -1);
  }
  parent->AddChild(kept, -1);
  EXPECT_EQ(kept->Parent().get(), parent.get());
  parent.reset();
  EXPECT_TRUE(released.expired());
  // The kept child outlives its parent and must then report no parent rather than a stale pointer.
  EXPECT_EQ(kept->Parent(), nullptr);
}

struct AddChildCase {
  const char* name;
  int index;
  std::vector<int> order;  // positions of the original children (0, 1) and the new one (2)
};

class AddChildTest : public ::testing::TestWithParam<AddChildCase> {};

TEST_P(AddChildTest, PlacesTheChildByIndex) {
  auto parent = DCreate<DObject>();
  std::vector<std::shared_ptr<DObject>> objects{DCreate<DObject>(), DCreate<DObject>(), DCreate<DObject>()};
  // Both original children are appended, so they stand at positions 0 and 1 before the tested
  // insert.
  parent->AddChild(objects[0], -1);
  parent->AddChild(objects[1], -1);
  parent->AddChild(objects[2], GetParam().index);
  std::vector<std::shared_ptr<DObject>> expected;
  for (int i : GetParam().order) expected.push_back(objects[i]);
  EXPECT_EQ(parent->ChildObjects(), expected);
  EXPECT_EQ(objects[2]->Parent(), parent);
}

// Among negative indexes -1 alone means append, while -5 inserts at the front. An index past the
// end, such as 7 with two children, appends as well. Index 1 puts the new child between the others
// and gives 0, 2, 1.
INSTANTIATE_TEST_SUITE_P(Indexes, AddChildTest,
                         ::testing::Values(AddChildCase{"MinusOneAppends", -1, {0, 1, 2}},
                                           AddChildCase{"PastTheEndAppends", 7, {0, 1, 2}},
                                           AddChildCase{"ZeroInsertsAtTheFront", 0, {2, 0, 1}},
                                           AddChildCase{"NegativeInsertsAtTheFront", -5, {2, 0, 1}},
                                           AddChildCase{"OneInsertsBetween", 1, {0, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectTest, RemoveChildRemovesEveryOccurrenceAndNullChildrenAreRefused) {
  auto parent = DCreate<DObject>();
  auto second = DCreate<DObject>();
  auto child = DCreate<DObject>();
  auto other = DCreate<DObject>();
  parent->AddChild(child, -1);
  parent->AddChild(other, -1);
  parent->AddChild(child, -1);
  parent->AddChild(nullptr, -1);
  // The same child may stand in the list twice, so child, other, child makes three, and the null
  // adds nothing.
  EXPECT_EQ(parent->ChildObjects().size(), 3u);
  // The child now names second as its parent but is still in the first parent's list; adding does
  // not take it out of the old one.
  second->AddChild(child, -1);
  EXPECT_EQ(child->Parent(), second);
  // Takes out both occurrences in one call, although this parent is no longer the one the child
  // names.
  parent->RemoveChild(child);
  EXPECT_EQ(parent->ChildObjects(), std::vector<std::shared_ptr<DObject>>{other});
  second->RemoveChild(child);
  EXPECT_EQ(child->Parent(), second);  // the link is left as it was
}

}  // namespace

/*
 * Runs one test body over seven kinds of write, among them typed setters, key-path writes, a clear
 * and two data controller operations, to show that each finishes although its object loses its
 * last owner midway. A row supplies the factory, the observed key and the write as functions, so
 * the body stays the same for all of them. The body creates the object, leaves it to a parent,
 * observes the key and then writes, judging the outcome through a weak pointer.
 */
#include "core/properties/DProperty.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"

namespace {

using namespace Zell;

// Visible starts as true and Items starts empty, so the rows' writes are real changes and do
// notify.
class PropertyView : public DObject {
 public:
  DPropertyT<bool> visible{this, "Visible", true};
  DPropertyVectorT<DObject> items{this, "Items"};
};

// A write whose observer releases the written object: the object is held only by its parent, and the
// observer of `key` removes it from there, dropping the last owner while the change is in progress.
struct ReleasingWrite {
  const char* name;
  // Must be the key whose change the write announces, otherwise the observer never runs and the
  // object stays with its parent.
  const char* key;
  // Returns the object in a state where the write will change something.
  std::function<std::shared_ptr<DObject>()> make;
  // Takes a plain reference so that the row itself adds no owner. The result reports whether the
  // write succeeded.
  std::function<bool(DObject&)> write;
};

// Lets the test framework print a failing row by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& stream, const ReleasingWrite& row) { return stream << row.name; }

class OwnerReleasedByObserverTest : public ::testing::TestWithParam<ReleasingWrite> {};

// Under AddressSanitizer a setter that touched its owner after the notification reports a
// heap-use-after-free here; in every build the write completes and the object goes afterwards.
TEST_P(OwnerReleasedByObserverTest, TheWriteCompletesAndTheOwnerGoesAfterIt) {
  const ReleasingWrite& row = GetParam();
  auto parent = DCreate<DObject>();
  auto observer = DCreate<DObject>();
  // A raw pointer, because a shared one would keep the object alive and defeat the test. It must
  // not be used after the write.
  DObject* target = nullptr;
  std::weak_ptr<DObject> weak;
  {
    auto object = row.make();
    target = object.get();
    weak = object;
    parent->AddChild(object, -1);
  }
  int heard = 0;
  target->AddObserver(observer, row.key, [&] {
    ++heard;
    // The lock is a temporary owner that ends with this statement. RemoveChild takes away the
    // lasting one.
    if (auto child = weak.lock()) parent->RemoveChild(child);
  });
  EXPECT_TRUE(row.write(*target));
  EXPECT_EQ(heard, 1);
  // Expiry is checked only after the write has returned, so the object may outlive the observer
  // call but not the write.
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(parent->ChildObjects().empty());
}

// The static_casts in the rows hold because a write only ever receives the object made by its own
// row.
INSTANTIATE_TEST_SUITE_P(
    Setters, OwnerReleasedByObserverTest,
    ::testing::Values(ReleasingWrite{"BoolSetter", "Visible", [] { return DCreate<PropertyView>(); },
                                     [](DObject& o) { return static_cast<PropertyView&>(o).visible.Set(false); }},
                      ReleasingWrite{
                          "VectorSetter", "Items", [] { return DCreate<PropertyView>(); },
                          [](DObject& o) { return static_cast<PropertyView&>(o).items.Set({DCreate<DObject>()}); }},
                      ReleasingWrite{"VariantText", "Title", [] { return DCreate<DObject>(); },
                                     [](DObject& o) { return o.SetStringForKeyPath("Title", "x"); }},
                      ReleasingWrite{"VariantObject", "Item", [] { return DCreate<DObject>(); },
                                     [](DObject& o) { return o.SetObjectForKeyPath("Item", DCreate<DObject>()); }},
                      ReleasingWrite{"VariantClear", "Title",
                                     [] {
                                       // A title is stored first, since clearing a property that
                                       // holds nothing would not notify.
                                       auto object = DCreate<DObject>();
                                       object->SetStringForKeyPath("Title", "x");
                                       return object;
                                     },
                                     [](DObject& o) { return o.PropertyForKey("Title")->Clear(); }},
                      // The counts are written after the selection has notified.
                      ReleasingWrite{"DataControllerSelection", "Selection", [] { return DCreate<DDataController>(); },
                                     [](DObject& o) {
                                       static_cast<DDataController&>(o).AddToSelection(DCreate<DObject>());
                                       // The success checked here is simply that the call came
                                       // back; the notification count shows that the change took
                                       // place.
                                       return true;
                                     }},
                      // The selection is written after the arranged objects have notified.
                      ReleasingWrite{"DataControllerRemove", "ArrangedObjects",
                                     [] {
                                       auto controller = DCreate<DDataController>();
                                       // Puts one object in place before the observer is attached,
                                       // so index 0 exists and only the removal is heard.
                                       controller->arrangedObjects.Set({DCreate<DObject>()});
                                       return controller;
                                     },
                                     [](DObject& o) {
                                       auto& controller = static_cast<DDataController&>(o);
                                       controller.Remove(controller.ArrangedObjectByIndex(0));
                                       return true;
                                     }}),
    [](const ::testing::TestParamInfo<ReleasingWrite>& info) { return std::string(info.param.name); });

}  // namespace

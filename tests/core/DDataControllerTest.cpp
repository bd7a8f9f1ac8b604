/*
 * Checks a controller that keeps a list of arranged objects and a selection, each with a count
 * that can be read by key path. The fixture records the key of each notification in order, so the
 * tests can check both the resulting state and what observers were told. Tests clear that record
 * after their preparation when only the next call matters.
 */
#include "core/util/DDataController.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

using namespace Zell;

struct DataControllerTest : ::testing::Test {
  std::shared_ptr<DDataController> controller = DCreate<DDataController>();
  std::shared_ptr<DObject> observer = DCreate<DObject>();
  std::shared_ptr<DObject> a = DCreate<DObject>();
  std::shared_ptr<DObject> b = DCreate<DObject>();
  std::shared_ptr<DObject> c = DCreate<DObject>();
  std::vector<std::string> heard;
  void SetUp() override {
    for (const char* key : {"ArrangedObjects", "Selection", "SelectionCount"}) {
      // The key is captured as a pointer, which stays valid because it points to a string literal.
      controller->AddObserver(observer, key, [this, key] { heard.emplace_back(key); });
    }
  }
};

// The arranged list accepts the same object twice, so adding the first one again gives 4. Adding
// null changes nothing.
TEST_F(DataControllerTest, ThreeAddsGiveACountOfThreeAndThreeNotifications) {
  controller->Add(a);
  controller->Add(b);
  controller->Add(c);
  EXPECT_EQ(controller->AsInt32ForKeyPath("ArrangedObjectsCount"), 3);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "ArrangedObjects"), 3);
  controller->Add(a);
  EXPECT_EQ(controller->arrangedObjectsCount(), 4);
  controller->Add(nullptr);
  EXPECT_EQ(controller->arrangedObjectsCount(), 4);
}

// Unlike the arranged list, the selection holds an object only once. A repeated or null addition
// neither changes it nor notifies.
TEST_F(DataControllerTest, AddingASelectedObjectToTheSelectionIsSilent) {
  controller->AddToSelection(a);
  heard.clear();
  controller->AddToSelection(a);
  controller->AddToSelection(nullptr);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(controller->selectionCount(), 1);
}

// The counts can be read from outside, but only the controller may change them. Its own writes
// must leave them locked, even when the value stays the same, as when removing an object it does
// not hold.
TEST_F(DataControllerTest, OutsideWritesOfTheCountsAreRefusedAlsoAfterAnEqualRewrite) {
  controller->AddToSelection(a);
  controller->Remove(b);  // rewrites both counts with equal values
  tavrel::test::LogCapture log;
  EXPECT_FALSE(controller->SetInt32ForKeyPath("SelectionCount", 9));
  EXPECT_FALSE(controller->SetInt32ForKeyPath("ArrangedObjectsCount", 9));
  EXPECT_EQ(controller->selectionCount(), 1);
  EXPECT_EQ(controller->arrangedObjectsCount(), 0);
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set SelectionCount\n"));
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set ArrangedObjectsCount\n"));
}

// The order matters to observers: the arranged list is reported first, then the selection and its
// count. A listener on the first key can still find the removed object selected.
TEST_F(DataControllerTest, RemoveTakesTheObjectFromBothArrangedFirst) {
  controller->Add(a);
  controller->Add(b);
  controller->AddToSelection(a);
  heard.clear();
  controller->Remove(a);
  EXPECT_EQ(heard, (std::vector<std::string>{"ArrangedObjects", "Selection", "SelectionCount"}));
  EXPECT_EQ(controller->arrangedObjectsCount(), 1);
  EXPECT_EQ(controller->selectionCount(), 0);
}

// Negative indexes and an index equal to the count give null instead of reading outside the list.
TEST_F(DataControllerTest, IndexesOutOfRangeGiveNull) {
  controller->Add(a);
  EXPECT_EQ(controller->ArrangedObjectByIndex(0), a);
  EXPECT_EQ(controller->ArrangedObjectByIndex(-1), nullptr);
  EXPECT_EQ(controller->ArrangedObjectByIndex(1), nullptr);
  EXPECT_EQ(controller->SelectedObjectByIndex(0), nullptr);
}

// The first call notifies although nothing was selected. Only a repeated clear is silent, so an
// empty selection alone does not mean that no notification follows.
TEST_F(DataControllerTest, ClearSelectionNotifiesOnlyTheFirstTime) {
  controller->ClearSelection();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Selection"), 1);
  controller->ClearSelection();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Selection"), 1);
}

// Removes the selected objects from the arranged list as well, so only the unselected one is left
// and the selection ends empty.
TEST_F(DataControllerTest, RemoveSelectedObjectsEmptiesBoth) {
  controller->Add(a);
  controller->Add(b);
  controller->Add(c);
  controller->AddToSelection(a);
  controller->AddToSelection(c);
  controller->RemoveSelectedObjects();
  EXPECT_EQ(controller->arrangedObjects(), DPropertyVectorT<DObject>::Vector{b});
  EXPECT_EQ(controller->selectionCount(), 0);
}

}  // namespace

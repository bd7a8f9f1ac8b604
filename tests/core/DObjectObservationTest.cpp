/*
 * Checks that an observer registered on a key path such as "Channels.Label" keeps hearing the
 * right changes while the objects along that path are assigned, swapped, shared or destroyed. A
 * test registers on the object at the head of the path, writes a property further down and
 * compares the keys that arrived. Callbacks append the registered key to a list, while Recorder
 * captures the key handed to ChangeNotification. Both lists accumulate, so they are cleared
 * between steps to tie an expectation to a single change.
 */
#include <gtest/gtest.h>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"

namespace {

using namespace Zell;

// Key paths use the name string given to the property, so the path part is "Label" and not the
// member name label.
class Channel : public DObject {
 public:
  DPropertyT<std::string> label{this, "Label"};
  DPropertyT<bool> visible{this, "Visible"};
};

class ObservedTrack : public DObject {
 public:
  DPropertyVectorT<Channel> channels{this, "Channels"};
  DPropertyObjectT<Channel> selection{this, "Selection"};
};

// Two properties that may hold the same track.
class Pair : public DObject {
 public:
  DPropertyObjectT<ObservedTrack> first{this, "First"};
  DPropertyObjectT<ObservedTrack> second{this, "Second"};
};

class Recorder : public DObject {
 public:
  void ChangeNotification(std::shared_ptr<DSharable>, std::shared_ptr<DSharable>, const std::string& key) override {
    keys.push_back(key);
  }
  std::vector<std::string> keys;
};

std::shared_ptr<Channel> MakeChannel() { return DCreate<Channel>(); }

struct ObservationTest : ::testing::Test {
  std::shared_ptr<ObservedTrack> track = DCreate<ObservedTrack>();
  std::shared_ptr<Channel> a = MakeChannel();
  std::shared_ptr<Channel> b = MakeChannel();
  std::shared_ptr<Channel> c = MakeChannel();
  // Held by the fixture because a registration does not keep its observer alive; without an owner
  // its callbacks would stop at once.
  std::shared_ptr<DObject> observer = DCreate<DObject>();
  std::vector<std::string> heard;
  void Observe(const std::string& key, std::shared_ptr<DObject> who = nullptr) {
    // The key is captured by value, since the parameter may refer to a temporary that is gone when
    // the callback runs.
    track->AddObserver(who ? who : observer, key, [this, key] { heard.push_back(key); });
  }
};

TEST_F(ObservationTest, LabelChangesThroughAVectorAndReassignment) {
  track->channels = {a, b};
  Observe("Channels.Label");
  Observe("Channels");
  a->label = std::string("L");
  EXPECT_EQ(heard, std::vector<std::string>{"Channels.Label"});
  heard.clear();
  // No label is written here, yet the deeper path is heard too, because the labels reachable
  // through the vector are now different ones.
  track->channels = {c};
  EXPECT_EQ(heard, (std::vector<std::string>{"Channels.Label", "Channels"}));
  heard.clear();
  // The object a has left the vector, so an entry still forwarding from it would show up here.
  a->label = std::string("M");
  EXPECT_TRUE(heard.empty());
  c->label = std::string("N");
  EXPECT_EQ(heard, std::vector<std::string>{"Channels.Label"});
  heard.clear();
  track->channels.Set(std::vector<std::shared_ptr<Channel>>{});
  EXPECT_EQ(heard, (std::vector<std::string>{"Channels.Label", "Channels"}));
}

TEST_F(ObservationTest, VectorChangeIsHeardOncePerChangeNotOncePerElement) {
  // Registered while the vector is still empty; the later assignment has to connect the new
  // elements to this path.
  Observe("Channels.Label");
  track->channels = {a, b, c};
  // Three elements arrive in one assignment and give one call, not three.
  EXPECT_EQ(heard.size(), 1u);
  heard.clear();
  b->label = std::string("x");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ObservationTest, ObjectHeldTwiceInAVectorIsForwardedOnce) {
  auto recorder = DCreate<Recorder>();
  track->AddChangeNotificationObserver(recorder, "Channels.Label");
  track->channels = {a, a};
  // Drops whatever the assignment delivered, leaving only the label change to be counted.
  recorder->keys.clear();
  a->label = std::string("x");
  EXPECT_EQ(recorder->keys, std::vector<std::string>{"Channels.Label"});
}

TEST_F(ObservationTest, SelectionRegistersWhenAssignedAndNotifiesWhenCleared) {
  Observe("Selection.Label");
  Observe("Selection");
  track->selection = a;
  EXPECT_EQ(heard, (std::vector<std::string>{"Selection.Label", "Selection"}));
  heard.clear();
  a->label = std::string("x");
  EXPECT_EQ(heard, std::vector<std::string>{"Selection.Label"});
  heard.clear();
  // Clearing counts as a change of both paths, just as assigning did, although no label can be
  // reached afterwards.
  track->selection = nullptr;
  EXPECT_EQ(heard, (std::vector<std::string>{"Selection.Label", "Selection"}));
  heard.clear();
  a->label = std::string("y");
  EXPECT_TRUE(heard.empty());
}

TEST_F(ObservationTest, ChildPathsAreForwardedWithTheComposedKey) {
  auto recorder = DCreate<Recorder>();
  track->AddChild(a, -1);
  // A leading "/" leads through the children instead of a property: "/Visible" covers Visible of a
  // child. The recorder receives that composed key, not the bare "Visible" that changed on the
  // child.
  track->AddChangeNotificationObserver(recorder, "/Visible");
  a->visible = true;
  EXPECT_EQ(recorder->keys, std::vector<std::string>{"/Visible"});
}

TEST_F(ObservationTest, RemovingOneObserverKeepsAnotherObserverOfTheSamePath) {
  auto other = DCreate<DObject>();
  std::vector<std::string> otherHeard;
  track->channels = {a};
  Observe("Channels.Label");
  track->AddObserver(other, "Channels.Label", [&] { otherHeard.push_back("other"); });
  // Removal has to match the observer as well as the path, or the other registration would go with
  // it.
  track->RemoveObserver(observer, "Channels.Label");
  a->label = std::string("x");
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(otherHeard.size(), 1u);
  // Also after the vector changed and forwarding entries replaced the copied ones.
  track->channels = {b};
  otherHeard.clear();
  // Registers and removes the first observer again after the vector changed, so only the other one
  // may hear the "y" below.
  Observe("Channels.Label");
  track->RemoveObserver(observer, "Channels.Label");
  heard.clear();
  b->label = std::string("y");
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(otherHeard.size(), 1u);
  track->RemoveObserver(other, "Channels.Label");
  b->label = std::string("z");
  EXPECT_EQ(otherHeard.size(), 1u);
}

TEST_F(ObservationTest, ReplacingOneHolderOfASharedObjectKeepsThePathsThroughTheOther) {
  track->selection = a;
  track->channels = {a};
  Observe("Selection.Label");
  Observe("Channels.Label");
  // The object a is still held by the vector. Only the forwarding for "Selection" may be taken off
  // it; dropping everything registered on a would silence "Channels.Label" as well.
  track->selection = b;
  heard.clear();
  a->label = std::string("x");
  EXPECT_EQ(heard, std::vector<std::string>{"Channels.Label"});
  heard.clear();
  b->label = std::string("y");
  EXPECT_EQ(heard, std::vector<std::string>{"Selection.Label"});
  // Now the second holder lets go of a too, while b stays connected through the selection.
  track->channels = {c};
  heard.clear();
  a->label = std::string("z");
  EXPECT_TRUE(heard.empty());
  b->label = std::string("w");
  EXPECT_EQ(heard, std::vector<std::string>{"Selection.Label"});
}

TEST_F(ObservationTest, DeeperPathsThroughASharedObjectEndOnlyForTheReplacedHolder) {
  auto pair = DCreate<Pair>();
  track->selection = a;
  pair->first = track;
  pair->second = track;
  for (const std::string key : {"First.Selection.Label", "Second.Selection.Label"})
    pair->AddObserver(observer, key, [this, key] { heard.push_back(key); });
  // The shared track loses only its first holder, so a label change on a must now arrive once,
  // under the "Second" path.
  pair->first = DCreate<ObservedTrack>();
  heard.clear();
  a->label = std::string("x");
  EXPECT_EQ(heard, std::vector<std::string>{"Second.Selection.Label"});
  // The remaining path still follows a change of the object in the middle.
  track->selection = b;
  heard.clear();
  b->label = std::string("y");
  EXPECT_EQ(heard, std::vector<std::string>{"Second.Selection.Label"});
}

TEST_F(ObservationTest, DestroyedObserverOfAKeyPathIsNeverDelivered) {
  track->channels = {a};
  {
    // The block holds the only owner of this observer, so it is destroyed before the label
    // changes. Neither the track nor the entry forwarding from a may keep it alive.
    auto temporary = DCreate<DObject>();
    Observe("Channels.Label", temporary);
  }
  a->label = std::string("x");
  EXPECT_TRUE(heard.empty());
}

}  // namespace

/*
 * Checks in which order a process-wide registry lets go of the objects it shares, and that it
 * holds only references, not sole ownership. Recorded objects write their names to a common list
 * as they are destroyed, and the tests compare that list with the order of registration. Because
 * registry and list are both static, the fixture empties them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object/DSharable.h"
#include "core/util/DSingletonManager.h"

namespace {

std::vector<std::string>& Destroyed() {
  static std::vector<std::string> names;
  return names;
}

class Recorded : public Zell::DSharable {
 public:
  explicit Recorded(std::string name, bool registerAnother = false)
      : name_(std::move(name)), registerAnother_(registerAnother) {}
  ~Recorded() override {
    Destroyed().push_back(name_);
    // The late object is made without the flag, so it registers nothing further and the chain ends
    // there.
    if (registerAnother_) Zell::DSingletonManager::Register(std::make_shared<Recorded>(name_ + "-late"));
  }

 private:
  std::string name_;
  bool registerAnother_;
};

class DSingletonManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Releasing may destroy leftover objects, which add their names to the list, so the list must
    // be cleared afterwards.
    Zell::DSingletonManager::ReleaseAll();
    Destroyed().clear();
  }
  void TearDown() override { Zell::DSingletonManager::ReleaseAll(); }
};

TEST_F(DSingletonManagerTest, ReleaseAllDestroysInRegistrationOrder) {
  Zell::DSingletonManager::Register(std::make_shared<Recorded>("first"));
  Zell::DSingletonManager::Register(std::make_shared<Recorded>("second"));
  Zell::DSingletonManager::Register(std::make_shared<Recorded>("third"));
  EXPECT_TRUE(Destroyed().empty());
  EXPECT_EQ(Zell::DSingletonManager::Count(), 3u);

  Zell::DSingletonManager::ReleaseAll();
  EXPECT_EQ(Destroyed(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(Zell::DSingletonManager::Count(), 0u);
}

TEST_F(DSingletonManagerTest, ObjectHeldElsewhereSurvivesRelease) {
  auto kept = std::make_shared<Recorded>("kept");
  Zell::DSingletonManager::Register(kept);
  Zell::DSingletonManager::Register(kept);  // twice: two references
  // One reference is kept itself and one comes from each of the two registrations.
  EXPECT_EQ(kept.use_count(), 3);
  Zell::DSingletonManager::ReleaseAll();
  EXPECT_TRUE(Destroyed().empty());
  EXPECT_EQ(kept.use_count(), 1);
}

TEST_F(DSingletonManagerTest, RegistrationDuringReleaseIsReleasedToo) {
  Zell::DSingletonManager::Register(std::make_shared<Recorded>("a", true));
  Zell::DSingletonManager::Register(std::make_shared<Recorded>("b"));
  Zell::DSingletonManager::ReleaseAll();
  // "a" registers "a-late" from its destructor while "b" is still waiting, so the newcomer goes
  // last. The same ReleaseAll call must pick it up, or Count would be 1.
  EXPECT_EQ(Destroyed(), (std::vector<std::string>{"a", "b", "a-late"}));
  EXPECT_EQ(Zell::DSingletonManager::Count(), 0u);
}

}  // namespace

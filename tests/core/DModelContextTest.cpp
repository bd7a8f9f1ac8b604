/*
 * Tests that a new DModelContext is empty and that it releases what it holds in a fixed order.
 * Tracked objects write their names to a shared list as they are destroyed, which makes that order
 * visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "core/util/DModelContext.h"

namespace {

std::vector<std::string> gReleased;

class Tracked : public Zell::DObject {
 public:
  explicit Tracked(std::string name) : name_(std::move(name)) {}
  ~Tracked() override { gReleased.push_back(name_); }

 private:
  std::string name_;
};

TEST(DModelContextTest, StartsEmptyAndIsAnObject) {
  const auto context = Zell::DCreate<Zell::DModelContext>();
  EXPECT_EQ(context->Reference(), nullptr);
  EXPECT_TRUE(context->References().empty());
  EXPECT_TRUE(context->OtherReferences().empty());
  const std::shared_ptr<Zell::DObject> asObject = context;
  EXPECT_EQ(Zell::DCast<Zell::DModelContext>(asObject), context);
  EXPECT_EQ(Zell::DObject::DebugNameOf(context.get()), "DModelContext");
}

TEST(DModelContextTest, ReleasesSecondListThenFirstListThenReference) {
  // The list is global and outlives a test, so entries left from earlier objects must go first.
  gReleased.clear();
  {
    // The context is the sole owner of the tracked objects, so leaving this block destroys them
    // before the check.
    auto context = Zell::DCreate<Zell::DModelContext>();
    context->Reference() = Zell::DCreate<Tracked>("reference");
    context->References().push_back(Zell::DCreate<Tracked>("first list"));
    context->OtherReferences().push_back(Zell::DCreate<Tracked>("second list"));
  }
  EXPECT_EQ(gReleased, (std::vector<std::string>{"second list", "first list", "reference"}));
}

}  // namespace

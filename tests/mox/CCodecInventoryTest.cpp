#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mox/base/RObject.h"
#include "mox/inventory/CCodecInventory.h"

using namespace Quillmarsh::Mox;

namespace {

TEST(CCodecInventoryTest, ConcurrentFirstRequestsCheckOnce) {
  RObject<CCodecInventory> a(new CCodecInventory);
  RObject<CCodecInventory> b(new CCodecInventory);
  Status sa = kErrFailed, sb = kErrFailed;
  std::thread t1([&] { sa = AddTavrelComponentDependancies(a.get()); });
  std::thread t2([&] { sb = AddTavrelComponentDependancies(b.get()); });
  t1.join();
  t2.join();
  EXPECT_EQ(sa, kOK);
  EXPECT_EQ(sb, kOK);
  EXPECT_EQ(AddTavrelComponentDependancies(a.get()), kOK);
  EXPECT_EQ(CCodecInventory::GetCheckCount(), 1);
  EXPECT_TRUE(a->IsChecked());
  EXPECT_EQ(a->GetMissingComponents(), b->GetMissingComponents());
}

TEST(CCodecInventoryTest, TheComponentsWeRelyOnArePresent) {
  RObject<CCodecInventory> inventory(new CCodecInventory);
  ASSERT_EQ(AddTavrelComponentDependancies(inventory.get()), kOK);
  EXPECT_TRUE(inventory->GetMissingComponents().empty())
      << "missing: " << (inventory->GetMissingComponents().empty() ? "" : inventory->GetMissingComponents()[0]);
  EXPECT_FALSE(inventory->IsMissing("decoder:h264"));
  EXPECT_EQ(AddTavrelComponentDependancies(nullptr), kErrInvalidArg);
}

}  // namespace

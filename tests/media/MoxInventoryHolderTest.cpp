#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/util/DSingletonManager.h"
#include "media/asset/MoxInventoryHolder.h"

using namespace Quillmarsh::Mox;

namespace {

// One process-wide holder: every case of it lives in this one test, which ends with the release the
// application makes after its main loop.
TEST(MoxInventoryHolderTest, OneCheckedInventoryForTheProcessUntilTheSingletonsGo) {
  const size_t registered = Zell::DSingletonManager::Count();
  std::shared_ptr<MoxInventoryHolder> fromWorker;
  std::thread worker([&] { fromWorker = MoxInventoryHolder::Instance(); });
  auto fromMain = MoxInventoryHolder::Instance();
  worker.join();
  ASSERT_TRUE(fromMain);
  EXPECT_EQ(fromMain, fromWorker);
  EXPECT_EQ(Zell::DSingletonManager::Count(), registered + 1);

  CCodecInventory* inventory = MoxInventoryHolder::CodecInventory();
  ASSERT_NE(inventory, nullptr);
  EXPECT_EQ(inventory, MoxInventoryHolder::CodecInventory());
  EXPECT_EQ(inventory, fromMain->Inventory());
  EXPECT_TRUE(inventory->IsChecked());
  EXPECT_EQ(CCodecInventory::GetCheckCount(), 1);
  EXPECT_EQ(inventory->GetReferenceCount(), 1);  // the holder's own reference only

  fromMain.reset();
  fromWorker.reset();
  Zell::DSingletonManager::ReleaseAll();
  EXPECT_FALSE(MoxInventoryHolder::Instance());
  EXPECT_EQ(MoxInventoryHolder::CodecInventory(), nullptr);
}

}  // namespace

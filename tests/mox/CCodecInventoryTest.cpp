/*
 * Runs the component check from two threads and from lists with known gaps, and compares statuses,
 * counts and reported names. The inventories are separate objects, yet the check count is read
 * from the class, so the first test can tell one shared check from one check per inventory. The
 * other tests read the result through an inventory or call the lookup directly with a list of
 * their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mox/base/RObject.h"
#include "mox/inventory/CCodecInventory.h"
#include "mox/inventory/ComponentCheck.h"

using namespace Quillmarsh::Mox;

namespace {

TEST(CCodecInventoryTest, ConcurrentFirstRequestsCheckOnce) {
  RObject<CCodecInventory> a(new CCodecInventory);
  RObject<CCodecInventory> b(new CCodecInventory);
  // Both start as failures, so a thread that never stored its status could not pass for a success.
  Status sa = kErrFailed, sb = kErrFailed;
  std::thread t1([&] { sa = AddTavrelComponentDependancies(a.get()); });
  std::thread t2([&] { sb = AddTavrelComponentDependancies(b.get()); });
  t1.join();
  t2.join();
  EXPECT_EQ(sa, kOK);
  EXPECT_EQ(sb, kOK);
  // A repeated request on a checked inventory succeeds too and must leave the count at 1, so three
  // calls on two objects add up to one check.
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

// Every kind of component is looked up by its own registry: a present one passes, an absent one (or a
// kind nobody knows) is reported by kind and name, in list order.
TEST(CCodecInventoryTest, MissingComponentsOfEveryKindAreReported) {
  const std::vector<Av::Component> list = {
      {"demuxer", "mov"},        {"demuxer", "no-such-demuxer"}, {"muxer", "mov"},
      {"muxer", "no-such-muxer"}, {"decoder", "mp3"},            {"decoder", "no-such-codec"},
      {"encoder", "prores_ks"},  {"encoder", "no-such-encoder"}, {"filter", "bwdif"},
      {"filter", "no-such-filter"}, {"parser", "ac3"},           {"parser", "pcm_s16le"},
      {"library", "libass"},     {"library", "libnothing"},      {"plugin", "mov"},
  };
  // "mov" is listed three times, and just the "plugin" entry comes back: a name counts as present
  // within its kind, not across kinds. Eight of the fifteen entries are reported.
  EXPECT_EQ(Av::FindMissingComponents(list),
            (std::vector<std::string>{"demuxer:no-such-demuxer", "muxer:no-such-muxer", "decoder:no-such-codec",
                                      "encoder:no-such-encoder", "filter:no-such-filter", "parser:pcm_s16le",
                                      "library:libnothing", "plugin:mov"}));
}

}  // namespace

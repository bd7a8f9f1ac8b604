/*
 * Checks the walk over a list of format codes: the callback gets the codes in list order and its
 * return value decides whether the walk goes on. A null list, an empty list and an empty callback
 * are accepted quietly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "media/tables/ForEachMoxFormat.h"
#include "mox/base/FourCC.h"
#include "mox/base/RObject.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;

namespace {

// The list comes back held by one reference, which the count of 1 checked after a walk relies on.
RObject<CValueList<unsigned int>> ListOf(std::vector<unsigned int> codes) {
  RObject<CValueList<unsigned int>> list(new CValueList<unsigned int>);
  for (unsigned int code : codes) list->Add(code);
  return list;
}

TEST(ForEachMoxFormatTest, HandsOverEveryCodeInOrderWhileTheCallbackSaysGoOn) {
  auto list = ListOf({FourCC("BGRA"), FourCC("NV12"), FourCC("v210")});
  std::vector<unsigned int> seen;
  ForEachMoxFormat(list.get(), [&](unsigned int code) {
    seen.push_back(code);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<unsigned int>{FourCC("BGRA"), FourCC("NV12"), FourCC("v210")}));
  // The walk's own reference is given back.
  EXPECT_EQ(list->GetReferenceCount(), 1);
}

TEST(ForEachMoxFormatTest, StopsAtTheFirstFalse) {
  auto list = ListOf({FourCC("BGRA"), FourCC("NV12")});
  int calls = 0;
  ForEachMoxFormat(list.get(), [&](unsigned int code) {
    ++calls;
    EXPECT_EQ(code, FourCC("BGRA"));
    // The second code must not arrive: one call in all, with the first code.
    return false;
  });
  EXPECT_EQ(calls, 1);
}

TEST(ForEachMoxFormatTest, NothingToWalkCallsNothingAndLogsNothing) {
  // Created before the walks so that whatever they log is captured.
  tavrel::test::LogCapture log;
  auto empty = ListOf({});
  int calls = 0;
  const auto count = [&](unsigned int) {
    ++calls;
    return true;
  };
  ForEachMoxFormat(empty.get(), count);
  ForEachMoxFormat(nullptr, count);
  auto list = ListOf({FourCC("BGRA")});
  ForEachMoxFormat(list.get(), nullptr);  // an empty callback walks nothing
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace

// The decoder thread counts that the tests comparing decodes run at. What a decode gives must not
// depend on the count, nor on the machine's cores that size the default one: each comparison runs at
// every count, so that a machine with few cores fails where one with many would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "mox/internal/StreamDecoder.h"

namespace MoxTest {

inline constexpr int kDecoderThreadCounts[] = {1, 2, 8, 16};

// Decoders opened while it lives without a count of their own (the readers an asset makes, their
// back-step workers) run on this many threads.
class FixedDecoderThreads {
 public:
  explicit FixedDecoderThreads(int threads) { Quillmarsh::Mox::Av::SetDefaultDecoderThreads(threads); }
  ~FixedDecoderThreads() { Quillmarsh::Mox::Av::SetDefaultDecoderThreads(0); }
  FixedDecoderThreads(const FixedDecoderThreads&) = delete;
  FixedDecoderThreads& operator=(const FixedDecoderThreads&) = delete;
};

inline std::string ThreadsName(int threads) { return std::to_string(threads) + "Threads"; }

// A table of named cases, each at every thread count.
template <class Case, size_t N>
auto AtEveryThreadCount(const Case (&cases)[N]) {
  return ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(kDecoderThreadCounts));
}

// "Case_8Threads".
struct CaseAtThreadsName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<std::tuple<Case, int>>& info) const {
    return std::string(std::get<0>(info.param).name) + "_" + ThreadsName(std::get<1>(info.param));
  }
};

// The base of a table's tests: the case, with the decoders of the test on the row's thread count.
template <class Case>
class AtThreadCount : public ::testing::TestWithParam<std::tuple<Case, int>> {
 protected:
  const Case& Row() const { return std::get<0>(this->GetParam()); }

 private:
  FixedDecoderThreads threads_{std::get<1>(this->GetParam())};
};

}  // namespace MoxTest

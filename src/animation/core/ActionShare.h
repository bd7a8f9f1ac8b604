#pragma once
// The completion group of one transaction: its callback and the number of animations that joined
// the group and have not ended yet. The frame loop runs the callback once the count is back at 0.
// UI thread only.

#include <cstdint>
#include <functional>

namespace DesktopAnimation {

class ActionShare {
 public:
  ActionShare() = default;
  explicit ActionShare(std::function<void()> callback) : callback_(std::move(callback)) {}
  virtual ~ActionShare() = default;

  void Retain() { ++counter_; }
  void Release();

  std::int32_t Counter() const { return counter_; }
  const std::function<void()>& Callback() const { return callback_; }

 private:
  std::function<void()> callback_;
  std::int32_t counter_ = 0;
};

}  // namespace DesktopAnimation

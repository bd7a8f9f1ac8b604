#pragma once
// A transaction for the length of a scope: the constructor begins one and sets what it is given, the
// destructor commits it. Callers outside the animation library set the disable-actions flag, so that
// their changes take effect at once. UI thread only.

#include <memory>

namespace DesktopAnimation {

class TimingFunction;

class SmartTransaction {
 public:
  explicit SmartTransaction(double duration);
  explicit SmartTransaction(std::shared_ptr<TimingFunction> curve);
  explicit SmartTransaction(bool disableActions);
  SmartTransaction(bool disableActions, double duration, std::shared_ptr<TimingFunction> curve);
  ~SmartTransaction();

  SmartTransaction(const SmartTransaction&) = delete;
  SmartTransaction& operator=(const SmartTransaction&) = delete;
};

}  // namespace DesktopAnimation

#pragma once
// A scope in which the frame and visibility changes of views are collected instead of applied, and
// played together, over the group's duration with a circular ease in and out, when the scope ends.
// Groups nest: changes go to the innermost open group and play with its duration. UI thread only;
// open and close groups in strict nesting order.

namespace Zell {

class DAnimationGroup {
 public:
  // Duration in seconds.
  explicit DAnimationGroup(double duration);
  // Plays the group's changes, then closes it.
  virtual ~DAnimationGroup();
  DAnimationGroup(const DAnimationGroup&) = delete;
  DAnimationGroup& operator=(const DAnimationGroup&) = delete;

  double Duration() const { return duration_; }

 private:
  double duration_;
};

}  // namespace Zell

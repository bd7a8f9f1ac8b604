#pragma once
// What the animation tests share: a fixture that leaves the process-wide transaction state as it
// found it, a frame as an animation view runs one, a view's root layer and context, a layer that counts its display
// marks, a property animation that counts its start and end hooks, and stand-in images.

#include <gtest/gtest.h>

#include <memory>

#include "animation/core/AnimationContext.h"
#include "animation/core/PropertyAnimation.h"
#include "animation/core/Transaction.h"
#include "animation/core/TransactionWin.h"
#include "animation/layer/Layer.h"

namespace tavrel::test {

class AnimationFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DesktopAnimation::Transaction::Depth(), 0u); }

  // Commits what a test left open and lets the frame loop drop the animations of destroyed layers.
  void TearDown() override {
    while (DesktopAnimation::Transaction::Depth() > 0) DesktopAnimation::Transaction::Commit();
    DesktopAnimation::TransactionWin::EnterFrame(nullptr, 0.0);
    DesktopAnimation::TransactionWin::ExitFrame(nullptr, 0.0);
  }

  // One frame of a view showing context, without the drawing.
  static void Frame(const std::shared_ptr<DesktopAnimation::AnimationContext>& context, double time) {
    DesktopAnimation::Transaction::Flush();
    DesktopAnimation::TransactionWin::EnterFrame(context, time);
    DesktopAnimation::TransactionWin::ExitFrame(context, time);
  }
};

// A layer that counts how often it is marked for display and can be marked as drawn.
class CountingLayer : public DesktopAnimation::Layer {
 public:
  void SetNeedsDisplay() override {
    ++marks;
    Layer::SetNeedsDisplay();
  }
  void MarkDrawn() {
    needsDisplay = false;
    marks = 0;
  }

  int marks = 0;
};

// The root layer of a view and the view's animation context.
class ViewFixture : public AnimationFixture {
 protected:
  ViewFixture() { root->SetAnimationContext(context); }

  std::shared_ptr<DesktopAnimation::AnimationContext> context = std::make_shared<DesktopAnimation::AnimationContext>();
  std::shared_ptr<CountingLayer> root = std::make_shared<CountingLayer>();
};

// A property animation that counts its DidStart and DidEnd.
class CountingAnimation : public DesktopAnimation::PropertyAnimation {
 public:
  void DidStart() override {
    ++starts;
    PropertyAnimation::DidStart();
  }
  void DidEnd() override {
    ++ends;
    PropertyAnimation::DidEnd();
  }

  int starts = 0;
  int ends = 0;
};

// A distinct image pointer for each call. Layers compare images by identity and never look inside
// them, so the pointer need not point at an image.
inline std::shared_ptr<Zell::DImage> StandInImage() {
  auto owner = std::make_shared<int>(0);
  return std::shared_ptr<Zell::DImage>(owner, reinterpret_cast<Zell::DImage*>(owner.get()));
}

}  // namespace tavrel::test

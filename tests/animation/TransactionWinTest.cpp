/*
 * Drives frames by hand to check which animations a context takes up, when it lets them go and
 * what keeps them alive. EnterFrame starts waiting animations of the context's own layers and
 * moves running ones to the frame's time; ExitFrame drops the finished ones and runs due
 * completions. Times are plain seconds, and an animation without a set duration lasts 0.25.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AnimationFixture.h"
#include "animation/core/SmartTransaction.h"

using namespace DesktopAnimation;

namespace {

// The frame loop: which animations a frame starts and removes, also while layers leave their tree
// or cease to exist.
class TransactionWinTest : public tavrel::test::ViewFixture {};

TEST_F(TransactionWinTest, AFrameStartsOnlyTheAnimationsOfItsOwnContext) {
  auto otherContext = std::make_shared<AnimationContext>();
  auto otherRoot = std::make_shared<Layer>();
  otherRoot->SetAnimationContext(otherContext);
  otherRoot->SetOpacity(0.0f);
  // The frame passes over the other tree's animation but leaves it waiting, so it can still begin
  // at 2.0 in its own context.
  Frame(context, 1.0);
  const auto animation = otherRoot->AnimationForKey(Layer::kOpacity);
  EXPECT_EQ(animation->GetState(), Animation::kIdle);
  EXPECT_TRUE(context->animations.empty());
  Frame(otherContext, 2.0);
  EXPECT_EQ(animation->GetState(), Animation::kActive);
  EXPECT_EQ(animation->BeginTime(), 2.0);
}

TEST_F(TransactionWinTest, AFinishedAnimationLeavesTheContextAtTheEndOfItsFrame) {
  root->SetOpacity(0.0f);
  Frame(context, 1.0);
  ASSERT_EQ(context->animations.size(), 1u);
  // Held here so that the state can still be read after the context has dropped it.
  const auto animation = context->animations.front();
  // 1.0 + 0.25 is exactly the end. The animation counts as finished here but stays in the list
  // until ExitFrame, which also moves it to kStopped.
  TransactionWin::EnterFrame(context, 1.25);
  EXPECT_EQ(animation->GetState(), Animation::kFinished);
  EXPECT_EQ(context->animations.size(), 1u);
  TransactionWin::ExitFrame(context, 1.25);
  EXPECT_TRUE(context->animations.empty());
  EXPECT_EQ(animation->GetState(), Animation::kStopped);
}

// Run under the address sanitizer: the running animation's callback must not reach the holder of
// the destroyed layer, and the waiting one must not wait for ever.
TEST_F(TransactionWinTest, ADestroyedLayersAnimationsTouchNothingAndComplete) {
  auto layer = std::make_shared<Layer>();
  root->AddChild(layer);
  layer->SetOpacity(0.0f);
  Frame(context, 1.0);
  // Weak, so that the test itself does not keep the animation alive.
  const std::weak_ptr<Animation> active = layer->AnimationForKey(Layer::kOpacity);
  ASSERT_TRUE(active.lock()->IsActive());

  int completions = 0;
  Transaction::Begin();
  Transaction::SetCompletion([&completions] { ++completions; });
  layer->SetBounds(Zell::DRect(0, 0, 50, 50));
  // Committed with no frame after it, so this second animation is still idle when the layer goes.
  Transaction::Commit();
  const std::weak_ptr<Animation> pending = layer->AnimationForKey(Layer::kBounds);
  ASSERT_EQ(pending.lock()->GetState(), Animation::kIdle);

  // The parent's reference goes first, then the test's own, which destroys the layer.
  root->RemoveChild(layer);
  layer.reset();
  ASSERT_FALSE(active.expired());   // the view still runs it
  ASSERT_FALSE(pending.expired());  // still waiting for a view

  // The frame drops the waiting animation, and that counts as its end for the completion. The
  // running one began at 1.0 and goes on until 1.25, so only the frame at 1.3 releases it.
  Frame(context, 1.1);
  EXPECT_TRUE(pending.expired());
  EXPECT_EQ(completions, 1);
  ASSERT_FALSE(active.expired());
  EXPECT_TRUE(active.lock()->IsActive());
  Frame(context, 1.3);
  EXPECT_TRUE(active.expired());
  EXPECT_TRUE(context->animations.empty());
}

// A view that goes away while an animation runs releases it; the animation does not keep itself.
TEST_F(TransactionWinTest, ARunningAnimationDiesWithItsViewAndLayer) {
  int completions = 0;
  Transaction::Begin();
  Transaction::SetCompletion([&completions] { ++completions; });
  root->SetOpacity(0.0f);
  Transaction::Commit();
  Frame(context, 1.0);
  const std::weak_ptr<Animation> active = root->AnimationForKey(Layer::kOpacity);
  ASSERT_TRUE(active.lock()->IsActive());
  // The context lists the running animation and the layer answers for it by key, so both have to
  // go before it can expire.
  context.reset();
  root.reset();
  EXPECT_TRUE(active.expired());
  // A null context is accepted; completions that are due still run.
  TransactionWin::ExitFrame(nullptr, 1.1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TransactionWinTest, ADetachedLayersChangeWaitsUntilItIsShownAgain) {
  auto layer = std::make_shared<Layer>();
  layer->SetOpacity(0.0f);
  Frame(context, 1.0);
  Frame(context, 2.0);
  const auto animation = layer->AnimationForKey(Layer::kOpacity);
  EXPECT_EQ(animation->GetState(), Animation::kIdle);
  // The new value is 0, but what is shown stays at the initial 1 until the animation starts.
  EXPECT_EQ(layer->opacity.presentationValue, 1.0f);

  root->AddChild(layer);
  Frame(context, 3.0);
  EXPECT_EQ(animation->GetState(), Animation::kActive);
  // The time spent detached does not count: the animation runs from 3.0 to 3.25.
  EXPECT_EQ(animation->BeginTime(), 3.0);
  Frame(context, 3.25);
  EXPECT_EQ(layer->opacity.presentationValue, 0.0f);
}

TEST_F(TransactionWinTest, ALayerRemovedWhileAnimatingReachesTheEndOnSchedule) {
  auto layer = std::make_shared<Layer>();
  root->AddChild(layer);
  {
    // Places the layer without an animation, so that the move below starts from x = 0.
    SmartTransaction disabled(true);
    layer->SetPosition(Zell::DPoint(0, 0));
  }
  layer->SetPosition(Zell::DPoint(100, 0));
  Frame(context, 1.0);
  Frame(context, 1.1);
  root->RemoveChild(layer);
  // At 1.1 the progress is 0.1 / 0.25 = 0.4. The eased x depends on the curve, so only its growth
  // is checked.
  const double halfWay = layer->position.presentationValue.x;
  EXPECT_GT(halfWay, 0.0);
  Frame(context, 1.2);
  // The context still runs the animation although the layer has left the tree.
  EXPECT_GT(layer->position.presentationValue.x, halfWay);
  Frame(context, 1.25);
  EXPECT_EQ(layer->position.presentationValue, Zell::DPoint(100, 0));
  EXPECT_TRUE(context->animations.empty());
}

}  // namespace

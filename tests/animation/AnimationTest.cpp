#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AnimationFixture.h"
#include "animation/core/ActionShare.h"
#include "animation/core/SmartTransaction.h"
#include "animation/core/TimingFunction.h"

using namespace DesktopAnimation;
using tavrel::test::CountingAnimation;

namespace {

class AnimationTest : public tavrel::test::AnimationFixture {
 protected:
  std::shared_ptr<Layer> layer = std::make_shared<Layer>();
};

TEST_F(AnimationTest, ANewAnimationLastsAQuarterSecondAndTakesAPositiveTransactionDuration) {
  auto plain = std::make_shared<CountingAnimation>();
  EXPECT_EQ(plain->GetState(), Animation::kIdle);
  EXPECT_EQ(plain->Duration(), 0.25);
  {
    SmartTransaction transaction(0.0);
    plain->AttachToLayer(layer);
  }
  EXPECT_EQ(plain->Duration(), 0.25);

  auto longer = std::make_shared<CountingAnimation>();
  {
    SmartTransaction transaction(1.5);
    longer->AttachToLayer(layer);
  }
  EXPECT_EQ(longer->Duration(), 1.5);

  auto negative = std::make_shared<CountingAnimation>();
  {
    SmartTransaction transaction(-2.0);
    negative->AttachToLayer(layer);
  }
  EXPECT_EQ(negative->Duration(), 0.25);
}

TEST_F(AnimationTest, AttachingJoinsTheCurrentTransactionAndTakesItsCurve) {
  const auto curve = TimingFunction::Named("easeIn");
  auto animation = std::make_shared<CountingAnimation>();
  const auto ownCurve = animation->GetTimingFunction();
  ASSERT_TRUE(ownCurve);
  EXPECT_EQ(ownCurve->ControlPoint(1), Zell::DPoint(0.25, 0.1));
  {
    SmartTransaction transaction(curve);
    animation->AttachToLayer(layer);
    ASSERT_EQ(Transaction::Current()->animations().size(), 1u);
    EXPECT_EQ(Transaction::Current()->animations().front(), animation);
  }
  EXPECT_EQ(animation->GetTimingFunction(), curve);
}

TEST_F(AnimationTest, AttachingWithNoTransactionOpenOpensAnImplicitOne) {
  auto animation = std::make_shared<CountingAnimation>();
  animation->AttachToLayer(layer);
  ASSERT_EQ(Transaction::Depth(), 1u);
  EXPECT_TRUE(Transaction::Current()->isImplicit());
}

TEST_F(AnimationTest, AnAnimationNotOwnedBySharedPointerCannotAttach) {
  CountingAnimation onStack;
  EXPECT_THROW(onStack.AttachToLayer(layer), std::bad_weak_ptr);
}

// Begin 10.0, duration 0.25: the states, hooks and callbacks frame by frame, and the completion group
// released once although DidEnd runs twice.
TEST_F(AnimationTest, RunsThroughItsStatesOnceAndLeavesItsGroupOnce) {
  int completions = 0;
  auto animation = std::make_shared<CountingAnimation>();
  std::vector<double> callbackTimes;
  animation->SetFrameCallback([&callbackTimes](double time) { callbackTimes.push_back(time); });
  std::shared_ptr<ActionShare> group;
  Transaction::Begin();
  Transaction::SetCompletion([&completions] { ++completions; });
  animation->AttachToLayer(layer);
  group = Transaction::Current()->completionGroup();
  Transaction::Commit();
  ASSERT_TRUE(group);
  EXPECT_EQ(group->Counter(), 1);

  animation->Start(10.0);
  EXPECT_EQ(animation->GetState(), Animation::kWaiting);
  EXPECT_EQ(animation->BeginTime(), 10.0);

  struct Step {
    double time;
    Animation::State state;
    int starts, ends;
    std::size_t callbacks;
  };
  const Step steps[] = {{9.9, Animation::kWaiting, 0, 0, 0},
                        {10.0, Animation::kActive, 1, 0, 1},
                        {10.1, Animation::kActive, 1, 0, 2},
                        {10.25, Animation::kFinished, 1, 1, 2},
                        {10.3, Animation::kFinished, 1, 1, 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.time);
    animation->Update(step.time);
    EXPECT_EQ(animation->GetState(), step.state);
    EXPECT_EQ(animation->starts, step.starts);
    EXPECT_EQ(animation->ends, step.ends);
    EXPECT_EQ(callbackTimes.size(), step.callbacks);
  }
  EXPECT_EQ(callbackTimes, (std::vector<double>{10.0, 10.1}));
  EXPECT_EQ(group->Counter(), 0);

  animation->Stop();
  EXPECT_EQ(animation->GetState(), Animation::kStopped);
  EXPECT_EQ(animation->ends, 2);
  EXPECT_EQ(group->Counter(), 0);
  animation->Update(10.1);  // a stopped animation stays stopped
  EXPECT_EQ(animation->GetState(), Animation::kStopped);

  TransactionWin::ExitFrame(nullptr, 10.3);
  EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, AnUpdatePastTheEndFinishesWithoutStartingOrCallingBack) {
  auto animation = std::make_shared<CountingAnimation>();
  bool called = false;
  animation->SetFrameCallback([&called](double) { called = true; });
  animation->Start(10.0);
  animation->Update(10.5);
  EXPECT_EQ(animation->GetState(), Animation::kFinished);
  EXPECT_EQ(animation->starts, 0);
  EXPECT_EQ(animation->ends, 1);
  EXPECT_FALSE(called);
}

TEST_F(AnimationTest, IdleAnimationsIgnoreUpdatesAndStopOnce) {
  auto animation = std::make_shared<CountingAnimation>();
  animation->Update(1.0);
  EXPECT_EQ(animation->GetState(), Animation::kIdle);
  animation->Stop();
  EXPECT_EQ(animation->GetState(), Animation::kStopped);
  EXPECT_EQ(animation->ends, 1);
  EXPECT_EQ(animation->starts, 0);
}

TEST_F(AnimationTest, ASecondStartChangesNeitherStateNorBeginTime) {
  auto animation = std::make_shared<CountingAnimation>();
  animation->Start(10.0);
  animation->Start(12.0);
  EXPECT_EQ(animation->BeginTime(), 10.0);
  EXPECT_EQ(animation->GetState(), Animation::kWaiting);
  animation->Update(10.1);
  animation->Start(3.0);
  EXPECT_EQ(animation->GetState(), Animation::kActive);
  EXPECT_EQ(animation->BeginTime(), 10.0);
}

TEST_F(AnimationTest, ProgressIsEasedBetweenBeginAndEndAndExactOutside) {
  auto animation = std::make_shared<CountingAnimation>();
  animation->Start(10.0);
  EXPECT_EQ(animation->ProgressAtTime(9.0), 0.0);
  EXPECT_EQ(animation->ProgressAtTime(10.0), 0.0);
  EXPECT_NEAR(animation->ProgressAtTime(10.125), 0.405423, 5e-7);
  EXPECT_EQ(animation->ProgressAtTime(10.25), 1.0);
  EXPECT_EQ(animation->ProgressAtTime(11.0), 1.0);
  EXPECT_NEAR(animation->Ease(0.5), 0.405423, 5e-7);
}

TEST_F(AnimationTest, ReplacingTakesThePreviousDurationOnlyWhenItHasNone) {
  auto previous = std::make_shared<CountingAnimation>();
  {
    SmartTransaction transaction(2.0);
    previous->AttachToLayer(layer);
  }
  auto replacing = std::make_shared<CountingAnimation>();
  replacing->AttachToLayerReplacing(layer, previous);
  EXPECT_EQ(replacing->Duration(), 2.0);

  auto already = std::make_shared<CountingAnimation>();
  {
    SmartTransaction transaction(0.5);
    already->AttachToLayer(layer);
  }
  already->AttachToLayerReplacing(layer, previous);
  EXPECT_EQ(already->Duration(), 0.5);
}

TEST_F(AnimationTest, WithoutALayerTheStateMachineStillRuns) {
  auto animation = std::make_shared<CountingAnimation>();
  animation->AttachToLayer(layer);
  Transaction::Commit();
  layer.reset();
  EXPECT_TRUE(animation->HasLostLayer());
  EXPECT_FALSE(animation->Context());
  int calls = 0;
  animation->WithLayer([&calls](std::shared_ptr<Layer>) { ++calls; });
  EXPECT_EQ(calls, 0);
  animation->Start(1.0);
  animation->Update(1.1);
  animation->Update(2.0);
  EXPECT_EQ(animation->GetState(), Animation::kFinished);
  EXPECT_EQ(animation->starts, 1);
  EXPECT_EQ(animation->ends, 1);
}

}  // namespace

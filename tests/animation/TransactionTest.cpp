/*
 * Checks how layer changes are gathered into transactions and when their animations and
 * completions take effect. A setter adds its animation to the innermost open transaction, or opens
 * an implicit one that waits to be flushed. Committed animations stay idle until EnterFrame gives
 * them a begin time, and ExitFrame runs the completions that have become due. The open
 * transactions are reached through static calls, so the tests watch Depth to see what is still
 * open.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AnimationFixture.h"
#include "animation/core/SmartTransaction.h"
#include "animation/core/TimingFunction.h"

using namespace DesktopAnimation;

namespace {

class TransactionTest : public tavrel::test::ViewFixture {};

TEST_F(TransactionTest, AChangeWithNoneOpenWaitsInAnImplicitTransactionForTheNextFrame) {
  root->SetOpacity(0.5f);
  ASSERT_EQ(Transaction::Depth(), 1u);
  EXPECT_TRUE(Transaction::Current()->isImplicit());
  root->SetBounds(Zell::DRect(0, 0, 10, 10));  // joins the same one
  EXPECT_EQ(Transaction::Depth(), 1u);
  EXPECT_EQ(Transaction::Current()->animations().size(), 2u);

  Transaction::Flush();
  EXPECT_EQ(Transaction::Depth(), 0u);
  const auto animation = root->AnimationForKey(Layer::kOpacity);
  ASSERT_TRUE(animation);
  // The commit hands the animation to the layer but does not start it, as no frame time is known
  // yet.
  EXPECT_EQ(animation->GetState(), Animation::kIdle);

  TransactionWin::EnterFrame(context, 42.0);
  // The begin time is the time of the frame, not of the setter call; 0.25 is the duration used
  // when none was set.
  EXPECT_EQ(animation->BeginTime(), 42.0);
  EXPECT_EQ(animation->Duration(), 0.25);
  EXPECT_EQ(animation->GetState(), Animation::kActive);
  EXPECT_EQ(context->animations.size(), 2u);
  TransactionWin::ExitFrame(context, 42.0);
}

TEST_F(TransactionTest, DisabledActionsCreateNoAnimationAndCloseWithTheScope) {
  {
    SmartTransaction transaction(true);
    root->SetOpacity(0.5f);
    EXPECT_EQ(Transaction::Depth(), 1u);
    EXPECT_TRUE(Transaction::Current()->animations().empty());
  }
  EXPECT_EQ(Transaction::Depth(), 0u);
  EXPECT_FALSE(root->AnimationForKey(Layer::kOpacity));
  // Without an animation the shown value jumps to the new one at once.
  EXPECT_EQ(root->opacity.presentationValue, 0.5f);
}

TEST_F(TransactionTest, NestedTransactionsInheritNothing) {
  {
    SmartTransaction outer(1.0);
    root->SetOpacity(0.5f);
    {
      SmartTransaction inner(2.0);
      root->SetBorderWidth(3.0f);
    }
    // The inner scope has closed, so the outer duration of 1.0 applies again.
    root->SetCornerRadius(4.0f);
  }
  EXPECT_EQ(root->AnimationForKey(Layer::kOpacity)->Duration(), 1.0);
  EXPECT_EQ(root->AnimationForKey(Layer::kBorderWidth)->Duration(), 2.0);
  EXPECT_EQ(root->AnimationForKey(Layer::kCornerRadius)->Duration(), 1.0);

  {
    SmartTransaction outer(true);
    // With actions disabled this changes the value but leaves the animation from the first block
    // attached, which the last two checks of the test confirm.
    root->SetOpacity(0.25f);
    Transaction::Begin();  // no flags: animates, with the default duration
    root->SetBackgroundColor(Zell::DColor(1, 0, 0, 1));
    Transaction::Commit();
    // Committed at once, independently of the outer transaction still open.
    TransactionWin::EnterFrame(context, 5.0);
    const auto color = root->AnimationForKey(Layer::kBackgroundColor);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->Duration(), 0.25);
    EXPECT_EQ(color->BeginTime(), 5.0);
    TransactionWin::ExitFrame(context, 5.0);
  }
  EXPECT_EQ(root->AnimationForKey(Layer::kOpacity)->Duration(), 1.0);  // still the first one
  EXPECT_EQ(root->opacity.value, 0.25f);
}

TEST_F(TransactionTest, FlushCommitsOnlyAnImplicitInnermostTransaction) {
  root->SetOpacity(0.5f);  // opens the implicit one
  Transaction::Begin();
  // The innermost transaction is an explicit one, so the flush does nothing and the implicit one
  // below it stays open too.
  Transaction::Flush();
  EXPECT_EQ(Transaction::Depth(), 2u);
  Transaction::Commit();
  EXPECT_EQ(Transaction::Depth(), 1u);
  Transaction::Flush();
  EXPECT_EQ(Transaction::Depth(), 0u);
  // With nothing open, both Flush and Commit are harmless no-ops.
  Transaction::Flush();
  Transaction::Commit();
  EXPECT_EQ(Transaction::Depth(), 0u);
}

TEST_F(TransactionTest, GettersAnswerTheCreationValuesWithNoneOpenAndSettersDropTheirValue) {
  // Unlike a layer's setter, these calls do not open an implicit transaction, so there is nothing
  // to store the values in.
  Transaction::SetDuration(3.0);
  Transaction::SetDisableActions(true);
  Transaction::SetTimingFunction(TimingFunction::Named("linear"));
  int calls = 0;
  Transaction::SetCompletion([&calls] { ++calls; });
  EXPECT_EQ(Transaction::Depth(), 0u);
  // This is 0.0 and not the 0.25 that an animation gets when no duration is set.
  EXPECT_EQ(Transaction::Duration(), 0.0);
  EXPECT_FALSE(Transaction::DisableActions());
  EXPECT_FALSE(Transaction::GetTimingFunction());
  EXPECT_FALSE(Transaction::Completion());

  const auto curve = TimingFunction::Named("easeOut");
  {
    SmartTransaction transaction(true, 1.25, curve);
    Transaction::SetCompletion([&calls] { ++calls; });
    EXPECT_EQ(Transaction::Duration(), 1.25);
    EXPECT_TRUE(Transaction::DisableActions());
    EXPECT_EQ(Transaction::GetTimingFunction(), curve);
    const auto completion = Transaction::Completion();
    ASSERT_TRUE(completion);
    // Running the returned callback by hand does not use it up; the commit runs it again.
    completion();
    EXPECT_EQ(calls, 1);
  }
  EXPECT_EQ(calls, 2);  // once by hand, once at the commit; the dropped one never runs
  EXPECT_EQ(Transaction::Duration(), 0.0);
}

TEST_F(TransactionTest, ACompletionWithoutAnimationsRunsAtItsCommit) {
  int calls = 0;
  Transaction::Begin();
  Transaction::SetCompletion([&calls] { ++calls; });
  EXPECT_EQ(calls, 0);
  Transaction::Commit();
  EXPECT_EQ(calls, 1);
  // A later frame must not run the completion a second time.
  Frame(context, 1.0);
  EXPECT_EQ(calls, 1);
}

// The second animation starts later, as its layer joins the view's tree a frame later; the
// completion waits for it.
TEST_F(TransactionTest, ACompletionWithTwoAnimationsRunsInTheExitFrameWhereTheSecondEnds) {
  auto late = std::make_shared<Layer>();
  int calls = 0;
  Transaction::Begin();
  Transaction::SetCompletion([&calls] { ++calls; });
  root->SetOpacity(0.0f);
  // This layer has no parent yet, so its animation stays idle through the frame at 1.0. It begins
  // at 1.1 and ends at 1.35, while the one on root runs from 1.0 to 1.25.
  late->SetOpacity(0.0f);
  Transaction::Commit();
  EXPECT_EQ(calls, 0);

  Frame(context, 1.0);
  root->AddChild(late);
  Frame(context, 1.1);
  Frame(context, 1.25);  // the first ends
  EXPECT_EQ(calls, 0);
  TransactionWin::EnterFrame(context, 1.35);  // the second ends
  // EnterFrame ends the animation, but its completion waits for ExitFrame.
  EXPECT_EQ(calls, 0);
  TransactionWin::ExitFrame(context, 1.35);
  EXPECT_EQ(calls, 1);
  Frame(context, 2.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(TransactionTest, ACommitWithNoneOpenRunsNoCompletions) {
  int calls = 0;
  Transaction::Begin();
  Transaction::SetCompletion([&calls] { ++calls; });
  root->SetOpacity(0.0f);
  Transaction::Commit();
  root->StopAnimation(Layer::kOpacity);  // the group is at 0 now
  // With no transaction open, Commit returns without running completions that are already due; the
  // ExitFrame below picks them up.
  Transaction::Commit();
  EXPECT_EQ(calls, 0);
  TransactionWin::ExitFrame(context, 0.0);
  EXPECT_EQ(calls, 1);
}

}  // namespace

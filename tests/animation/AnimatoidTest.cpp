/*
 * Checks how a layer's value travels from what is on screen to what was set, by calling setters
 * and stepping frames at chosen times. Outside a transaction that disables actions, a setter
 * changes the model value at once, and the frames that follow move presentationValue towards it.
 * An animation counts its time from its first frame, and leaves both the context and the value's
 * holder when it ends. Frame is enough to start a pending change, so the tests seldom flush a
 * transaction themselves. The parameterised part at the end runs one scenario over the layer's
 * setters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "AnimationFixture.h"
#include "animation/core/BasicAnimation.h"
#include "animation/core/SmartTransaction.h"

using namespace DesktopAnimation;
using tavrel::test::CountingLayer;
using tavrel::test::StandInImage;

namespace {

class AnimatoidTest : public tavrel::test::ViewFixture {
 protected:
  // Clears the dirty state, so that IsDirty and marks report what the test itself causes. The
  // layer member is usable here because members are initialised before the constructor body runs.
  AnimatoidTest() { layer->MarkDrawn(); }

  const std::shared_ptr<CountingLayer> layer = root;
};

// Full opacity, the identity transform and no contents are what a new layer already has. Setting
// them again must not open an implicit transaction, which is what the depth of 0 shows.
TEST_F(AnimatoidTest, SettingTheCurrentValueDoesNothing) {
  layer->SetOpacity(1.0f);
  layer->SetAffineTransform(AnimTransform());
  layer->SetContents(nullptr);
  EXPECT_EQ(Transaction::Depth(), 0u);
  EXPECT_FALSE(layer->AnimationForKey(Layer::kOpacity));
  EXPECT_FALSE(layer->IsDirty());
  EXPECT_EQ(layer->marks, 0);
}

TEST_F(AnimatoidTest, WithActionsDisabledBothValuesChangeAtOnceWithOneMark) {
  {
    // The argument's type matters: true disables the actions here, while the double 1.0 in a later
    // test sets a duration. The inner braces end the transaction before the values are checked.
    SmartTransaction transaction(true);
    layer->SetOpacity(0.5f);
  }
  EXPECT_EQ(layer->Opacity(), 0.5f);
  EXPECT_EQ(layer->opacity.presentationValue, 0.5f);
  EXPECT_EQ(layer->marks, 1);
  EXPECT_FALSE(layer->AnimationForKey(Layer::kOpacity));
}

TEST_F(AnimatoidTest, AnImplicitChangeAnimatesFromTheValueShownOnItsFirstActiveFrame) {
  layer->SetOpacity(0.0f);
  // The cast yields null both when no animation is stored under the key and when its value type is
  // not float, so the assertion below covers both.
  const auto animation = std::dynamic_pointer_cast<BasicAnimation<float>>(layer->AnimationForKey(Layer::kOpacity));
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->KeyPath(), "opacity");
  EXPECT_EQ(animation->FromValue(), 1.0f);
  EXPECT_EQ(animation->ToValue(), 0.0f);
  EXPECT_EQ(layer->Opacity(), 0.0f);
  EXPECT_EQ(layer->opacity.presentationValue, 1.0f);
  // Changing the model value alone does not ask for a redraw, since the picture is still the same.
  // The marks come later, from the frames that change presentationValue.
  EXPECT_EQ(layer->marks, 0);

  Frame(context, 10.0);  // progress 0: still the start value
  EXPECT_EQ(layer->opacity.presentationValue, 1.0f);
  // The animation began at 10.0, so this is 0.125 s in. Its progress there is 0.405423, and the
  // value shown is 1 + (0 - 1) * 0.405423 = 0.594577.
  Frame(context, 10.125);
  EXPECT_NEAR(layer->opacity.presentationValue, 1.0 - 0.405423, 1e-6);
  EXPECT_TRUE(layer->IsDirty());
  layer->MarkDrawn();
  // At 0.3 s the animation is over. The value must equal the target exactly, not nearly, because
  // the model value is put back at the end.
  Frame(context, 10.3);
  EXPECT_EQ(layer->opacity.presentationValue, 0.0f);
  EXPECT_TRUE(layer->IsDirty());
  EXPECT_TRUE(context->animations.empty());
  EXPECT_TRUE(layer->opacity.animations.empty());
}

// Set 1.0 while a change to 0.0 runs: the old target shows until the new animation's first frame,
// which starts from the value on screen at the time of the set.
TEST_F(AnimatoidTest, ReplacingARunningAnimationStartsFromTheValueOnScreen) {
  layer->SetOpacity(0.0f);
  Frame(context, 10.0);
  Frame(context, 10.125);
  // About 0.594577, as computed in the test above. It is kept in a variable because the next set
  // changes presentationValue, and the new animation must start from exactly this number.
  const float shown = layer->opacity.presentationValue;
  EXPECT_NEAR(shown, 0.6f, 0.01f);
  const auto first = layer->AnimationForKey(Layer::kOpacity);

  layer->SetOpacity(1.0f);
  EXPECT_EQ(first->GetState(), Animation::kStopped);
  EXPECT_EQ(layer->opacity.presentationValue, 0.0f);
  EXPECT_EQ(layer->Opacity(), 1.0f);
  const auto second = std::dynamic_pointer_cast<BasicAnimation<float>>(layer->AnimationForKey(Layer::kOpacity));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->FromValue(), shown);

  // The second animation has a clock of its own that starts here, not at the set or at the first
  // animation's start. At 10.3 it is 0.1 s in and between the two values, and at 10.45, 0.25 s in,
  // it has ended.
  Frame(context, 10.2);
  EXPECT_EQ(layer->opacity.presentationValue, shown);
  Frame(context, 10.3);
  EXPECT_GT(layer->opacity.presentationValue, shown);
  EXPECT_LT(layer->opacity.presentationValue, 1.0f);
  Frame(context, 10.45);
  EXPECT_EQ(layer->opacity.presentationValue, 1.0f);
  EXPECT_TRUE(context->animations.empty());
}

TEST_F(AnimatoidTest, ATransformInterpolatesElementByElement) {
  const AnimTransform quarterTurn(0, 1, -1, 0, 0, 0);
  // Halfway, each element is the mean of its two ends: m11 goes from 1 to 0 and gives 0.5, m21
  // goes from 0 to -1 and gives -0.5. The result is not a rotation by 45 degrees, as its axes are
  // only about 0.707 long, so a turning layer shrinks midway.
  EXPECT_EQ(Interpolate(AnimTransform(), quarterTurn, 0.5), AnimTransform(0.5f, 0.5f, -0.5f, 0.5f, 0, 0));
  EXPECT_NE(AnimTransform(), quarterTurn);

  layer->SetAffineTransform(quarterTurn);
  Frame(context, 0.0);
  Frame(context, 0.125);
  const AnimTransform shown = layer->affineTransform.presentationValue;
  EXPECT_GT(shown.m12, 0.0f);
  EXPECT_LT(shown.m12, 1.0f);
  // Exact equality holds because both elements start at 0 and are scaled by the same progress
  // towards 1 and -1.
  EXPECT_EQ(shown.m12, -shown.m21);
  EXPECT_EQ(layer->AffineTransform(), quarterTurn);
}

TEST_F(AnimatoidTest, ValuesInterpolateComponentwiseAndTextsAndImagesJump) {
  // The inputs and results here are exact in binary, so plain equality works. In the rectangle
  // below, the x value is 0 + 10 * 0.25 = 2.5 and the width is 100 + 100 * 0.25 = 125.
  EXPECT_EQ(Interpolate(Zell::DColor(0, 0.25, 1, 1), Zell::DColor(1, 0.75, 0, 0), 0.5),
            Zell::DColor(0.5, 0.5, 0.5, 0.5));
  EXPECT_EQ(Interpolate(Zell::DRect(0, 10, 100, 50), Zell::DRect(10, 20, 200, 150), 0.25),
            Zell::DRect(2.5, 12.5, 125, 75));
  EXPECT_EQ(Interpolate(Zell::DPoint(1, 2), Zell::DPoint(3, 6), 0.5), Zell::DPoint(2, 4));
  EXPECT_EQ(Interpolate(Zell::DSize(4, 8), Zell::DSize(0, 0), 0.75), Zell::DSize(1, 2));
  // Text has no value in between, so a progress as small as 0.01 already gives the target. Images
  // follow the same rule below.
  EXPECT_EQ(Interpolate(std::string("from"), std::string("to"), 0.01), "to");
  // The two images must compare unequal, or the check could not tell a jump from staying at the
  // old one.
  const auto before = StandInImage();
  const auto after = StandInImage();
  EXPECT_EQ(Interpolate(before, after, 0.01), after);
  // The float rule: the difference in float, scaled in double.
  EXPECT_EQ(Interpolate(0.1f, 0.7f, 0.5), 0.1f + static_cast<float>(static_cast<double>(0.7f - 0.1f) * 0.5));
}

TEST_F(AnimatoidTest, AContentsAnimationMarksTheLayerEveryFrame) {
  const auto image = StandInImage();
  layer->SetContents(image);
  Frame(context, 1.0);
  EXPECT_FALSE(layer->contents.presentationValue);  // progress 0 shows the old image
  // The image has jumped to its target by the first of these times and stays the same afterwards.
  // The layer must still be marked in each round, which the MarkDrawn before the frame makes
  // visible.
  for (double time : {1.05, 1.1, 1.15, 1.2}) {
    SCOPED_TRACE(time);
    layer->MarkDrawn();
    Frame(context, time);
    EXPECT_EQ(layer->contents.presentationValue, image);
    EXPECT_TRUE(layer->IsDirty());
  }
  layer->MarkDrawn();
  Frame(context, 1.3);  // the expiry changes nothing, and marks again
  EXPECT_TRUE(layer->IsDirty());

  // Other values are not redrawn while nothing changes.
  layer->SetPosition(Zell::DPoint(5, 5));
  // Both frames have the same time, so the position animation is at progress 0 twice. The second
  // frame computes the value already shown and must leave the layer unmarked, though the animation
  // is still running.
  Frame(context, 2.0);
  layer->MarkDrawn();
  Frame(context, 2.0);
  EXPECT_FALSE(layer->IsDirty());
}

TEST_F(AnimatoidTest, TheLastAnimationToExpireReturnsThePresentationValueToTheModel) {
  layer->SetOpacity(0.0f);
  // The order of commits decides the order of updates, and the last update wins on screen. Without
  // this flush the implicit change would still be pending when the extra animation is committed.
  Transaction::Flush();  // committed first, so updated first
  auto extra = BasicAnimation<float>::Create(Layer::kOpacity);
  extra->SetFromValue(0.2f);
  extra->SetToValue(0.4f);
  {
    // Gives the extra animation a duration of 1 s, so that it outlives the implicit one: both
    // start at 1.0, and only the extra one still runs at 1.3.
    SmartTransaction longer(1.0);
    layer->AddAnimation(extra, "fade");
  }
  Frame(context, 1.0);
  Frame(context, 1.1);
  EXPECT_EQ(layer->opacity.animations.size(), 2u);
  // The extra one updates last, so its value is the one shown.
  const float extraValue = layer->opacity.presentationValue;
  EXPECT_GT(extraValue, 0.2f);
  EXPECT_LT(extraValue, 0.4f);
  // While one animation remains, the end of another must not put back the model value 0.0, which
  // would make the layer flicker.
  Frame(context, 1.3);  // the implicit one ends; the extra one's value stays
  EXPECT_EQ(layer->opacity.animations.size(), 1u);
  EXPECT_GT(layer->opacity.presentationValue, extraValue);
  EXPECT_LT(layer->opacity.presentationValue, 0.4f);
  // The extra animation ends at 2.0. The layer then shows the model value 0.0 and not 0.4, the
  // animation's own end value.
  Frame(context, 2.0);
  EXPECT_EQ(layer->opacity.presentationValue, 0.0f);
  EXPECT_TRUE(layer->opacity.animations.empty());

  // Expiring again removes nothing and puts the model value back once more.
  layer->opacity.presentationValue = 0.7f;
  layer->MarkDrawn();
  // The animation is no longer in the list, yet the call still copies the model value over the 0.7
  // written by hand. That change accounts for the single mark.
  layer->opacity.ExpireAnimation(extra);
  EXPECT_EQ(layer->opacity.presentationValue, 0.0f);
  EXPECT_EQ(layer->marks, 1);
  layer->opacity.ExpireAnimation(extra);
  EXPECT_EQ(layer->marks, 1);  // nothing changed and the value does not ask for every frame
}

TEST_F(AnimatoidTest, TransitionAtTimeGivesTheLongestActiveAnimationsValues) {
  // Starting values that no opacity has, so the checks prove that both outputs were written.
  float from = -1.0f;
  float to = -1.0f;
  // With no animation running there is no transition: the progress is 0 and both ends are the
  // current value.
  EXPECT_EQ(layer->opacity.TransitionAtTime(0.0, from, to), 0.0);
  EXPECT_EQ(from, 1.0f);
  EXPECT_EQ(to, 1.0f);

  layer->SetOpacity(0.0f);
  Frame(context, 3.0);
  // No frame was run at 3.125. The progress is worked out for the time passed in, 0.125 s after
  // the start at 3.0, and not taken from the last frame.
  EXPECT_NEAR(layer->opacity.TransitionAtTime(3.125, from, to), 0.405423, 5e-7);
  EXPECT_EQ(from, 1.0f);
  EXPECT_EQ(to, 0.0f);
}

// The opacity holder takes float animations, and no holder exists for "volume". Both animations
// must still run and stop by their own time, without being added to a holder or changing what is
// shown.
TEST_F(AnimatoidTest, AnAnimationOfAnotherTypeOrAnUnknownKeyTouchesNoValue) {
  auto point = BasicAnimation<Zell::DPoint>::Create(Layer::kOpacity);
  point->SetToValue(Zell::DPoint(9, 9));
  layer->AddAnimation(point, "wrong type");
  auto unknown = BasicAnimation<float>::Create("volume");
  unknown->SetToValue(0.5f);
  layer->AddAnimation(unknown, "");
  Frame(context, 1.0);
  Frame(context, 1.1);
  EXPECT_TRUE(point->IsActive());
  EXPECT_TRUE(unknown->IsActive());
  EXPECT_TRUE(layer->opacity.animations.empty());
  EXPECT_EQ(layer->opacity.presentationValue, 1.0f);
  Frame(context, 2.0);
  EXPECT_EQ(point->GetState(), Animation::kStopped);
  EXPECT_EQ(unknown->GetState(), Animation::kStopped);
  EXPECT_EQ(layer->opacity.presentationValue, 1.0f);
}

// Every one of the fifteen setters animates its own holder, under its own key, from the value shown
// to the model value.
struct PropertyCase {
  const char* key;
  std::function<void(Layer&)> set;
  std::function<bool(const Layer&)> shownIsModel;
  // Lets GoogleTest print a failing row by its key; without this operator it would print the bytes
  // of the object.
  friend std::ostream& operator<<(std::ostream& out, const PropertyCase& c) { return out << c.key; }
};

class LayerPropertyTest : public tavrel::test::AnimationFixture, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(LayerPropertyTest, AnimatesItsOwnValueFromTheValueShownToTheValueSet) {
  const PropertyCase& c = GetParam();
  auto context = std::make_shared<AnimationContext>();
  auto layer = std::make_shared<Layer>();
  layer->SetAnimationContext(context);
  // The value set must differ from the layer's default. An equal value would start no animation,
  // and the assertion on the pointer would fail.
  c.set(*layer);
  const auto animation = std::dynamic_pointer_cast<PropertyAnimation>(layer->AnimationForKey(c.key));
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->KeyPath(), c.key);
  EXPECT_FALSE(c.shownIsModel(*layer));
  Frame(context, 1.0);
  Frame(context, 1.125);
  EXPECT_TRUE(animation->IsActive());
  // Stays null if the layer does not call the function for this key, which the assertion after the
  // call catches.
  AnimatoidBase* holder = nullptr;
  layer->ForAnimatoid(c.key, [&holder](AnimatoidBase* found) { holder = found; });
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->key, c.key);
  EXPECT_EQ(holder->owner, layer.get());
  Frame(context, 1.25);
  EXPECT_TRUE(c.shownIsModel(*layer));
}

// Deduces the value type from the member pointer, so a single helper serves holders of different
// types. The pointer is captured by value and stays valid after the helper returns.
template <typename T>
std::function<bool(const Layer&)> ShownIsModel(Animatoid<T> Layer::*member) {
  return [member](const Layer& layer) { return (layer.*member).presentationValue == (layer.*member).value; };
}

// A new setter needs a row here. The key is also the test name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fifteen, LayerPropertyTest,
    ::testing::Values(
        PropertyCase{"opacity", [](Layer& l) { l.SetOpacity(0.5f); }, ShownIsModel(&Layer::opacity)},
        PropertyCase{"hidden", [](Layer& l) { l.SetHidden(true); }, ShownIsModel(&Layer::hidden)},
        PropertyCase{"position", [](Layer& l) { l.SetPosition(Zell::DPoint(10, 20)); }, ShownIsModel(&Layer::position)},
        PropertyCase{"bounds", [](Layer& l) { l.SetBounds(Zell::DRect(0, 0, 30, 40)); }, ShownIsModel(&Layer::bounds)},
        PropertyCase{"anchorPoint", [](Layer& l) { l.SetAnchorPoint(Zell::DPoint(0, 1)); },
                     ShownIsModel(&Layer::anchorPoint)},
        PropertyCase{"backgroundColor", [](Layer& l) { l.SetBackgroundColor(Zell::DColor(1, 0, 0, 1)); },
                     ShownIsModel(&Layer::backgroundColor)},
        PropertyCase{"borderColor", [](Layer& l) { l.SetBorderColor(Zell::DColor(0, 1, 0, 1)); },
                     ShownIsModel(&Layer::borderColor)},
        PropertyCase{"borderWidth", [](Layer& l) { l.SetBorderWidth(2.0f); }, ShownIsModel(&Layer::borderWidth)},
        PropertyCase{"cornerRadius", [](Layer& l) { l.SetCornerRadius(6.0f); }, ShownIsModel(&Layer::cornerRadius)},
        PropertyCase{"contents", [](Layer& l) { l.SetContents(StandInImage()); }, ShownIsModel(&Layer::contents)},
        PropertyCase{"contentsCenter", [](Layer& l) { l.SetContentsCenter(Zell::DRect(0.25, 0.25, 0.5, 0.5)); },
                     ShownIsModel(&Layer::contentsCenter)},
        PropertyCase{"contentsRect", [](Layer& l) { l.SetContentsRect(Zell::DRect(0, 0, 0.5, 1)); },
                     ShownIsModel(&Layer::contentsRect)},
        PropertyCase{"affineTransform", [](Layer& l) { l.SetAffineTransform(AnimTransform(2, 0, 0, 2, 5, 5)); },
                     ShownIsModel(&Layer::affineTransform)},
        PropertyCase{"shadowColor", [](Layer& l) { l.SetShadowColor(Zell::DColor(0, 0, 0, 0.5)); },
                     ShownIsModel(&Layer::shadowColor)},
        PropertyCase{"shadowOffset", [](Layer& l) { l.SetShadowOffset(Zell::DSize(3, 3)); },
                     ShownIsModel(&Layer::shadowOffset)}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.key); });

}  // namespace

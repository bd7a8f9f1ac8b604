/*
 * Checks the layer model without drawing: defaults, frames, animations held by key, display marks,
 * edits of the tree and the lookup of the animation context. A setter stores the model value at
 * once, and unless the transaction disables animation, the presentation value follows through an
 * animation kept under the property's key. Marks and context lookups both travel along the
 * superlayer links, so many tests build a short chain and look at its far end. CountingLayer and
 * CountingAnimation record the calls that the flags and states alone would not show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "AnimationFixture.h"
#include "animation/core/BasicAnimation.h"
#include "animation/core/SmartTransaction.h"

using namespace DesktopAnimation;
using tavrel::test::CountingAnimation;
using tavrel::test::CountingLayer;

namespace {

class LayerTest : public tavrel::test::AnimationFixture {
 protected:
  // A new layer starts out marked for display. Clearing that here lets a later IsDirty check prove
  // that the step under test set the mark.
  static std::shared_ptr<CountingLayer> Drawn() {
    auto layer = std::make_shared<CountingLayer>();
    layer->MarkDrawn();
    return layer;
  }

  // Three generations, drawn.
  struct Chain {
    // The members are initialised before this body runs, so the three layers exist by now.
    // AddChild marks the parent, which is why the marks are cleared once more after linking.
    Chain() {
      grandparent->AddChild(parent);
      parent->AddChild(child);
      MarkDrawn();
    }
    void MarkDrawn() {
      for (const auto& layer : {grandparent, parent, child}) layer->MarkDrawn();
    }

    std::shared_ptr<CountingLayer> grandparent = Drawn();
    std::shared_ptr<CountingLayer> parent = Drawn();
    std::shared_ptr<CountingLayer> child = Drawn();
  };
};

TEST_F(LayerTest, ANewLayerHasTheDefaultsAndIsMarkedForDisplay) {
  const auto layer = std::make_shared<Layer>();
  EXPECT_EQ(layer->Opacity(), 1.0f);
  EXPECT_FALSE(layer->IsHidden());
  EXPECT_EQ(layer->Position(), Zell::DPoint(0, 0));
  EXPECT_EQ(layer->AnchorPoint(), Zell::DPoint(0.5, 0.5));
  EXPECT_EQ(layer->Bounds(), Zell::DRect(0, 0, 0, 0));
  EXPECT_EQ(layer->BackgroundColor(), Zell::DColor(0, 0, 0, 0));
  EXPECT_EQ(layer->BorderColor(), Zell::DColor(0, 0, 0, 0));
  EXPECT_EQ(layer->BorderWidth(), 0.0f);
  EXPECT_EQ(layer->CornerRadius(), 0.0f);
  EXPECT_FALSE(layer->contents.value);
  EXPECT_EQ(layer->ContentsCenter(), Zell::DRect(0, 0, 1, 1));
  EXPECT_EQ(layer->ContentsRect(), Zell::DRect(0, 0, 1, 1));
  EXPECT_EQ(layer->AffineTransform(), AnimTransform(1, 0, 0, 1, 0, 0));
  EXPECT_EQ(layer->ShadowColor(), Zell::DColor(0, 0, 0, 0));
  EXPECT_EQ(layer->ShadowOffset(), Zell::DSize(0, 0));
  EXPECT_EQ(layer->ContentsGravity(), ContentsGravity::Stretch);
  // Pins the number as well as the name, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(layer->ContentsGravity()), 9);
  EXPECT_TRUE(layer->IsDirty());
  EXPECT_FALSE(layer->Superlayer());
  EXPECT_TRUE(layer->Sublayers().empty());
  EXPECT_FALSE(layer->EffectiveAnimationContext());
  EXPECT_TRUE(layer->contents.redrawEveryFrame);
  EXPECT_FALSE(layer->opacity.redrawEveryFrame);
}

// The property is held as a float that runs opposite to its name: 1 is visible and 0 is hidden.
// IsHidden reads the model value and so is true at once in both cases, even while the layer still
// shows.
TEST_F(LayerTest, HidingTakesEffectAtOnceOrFadesOut) {
  const auto layer = std::make_shared<Layer>();
  {
    SmartTransaction disabled(true);
    layer->SetHidden(true);
  }
  EXPECT_TRUE(layer->IsHidden());
  EXPECT_EQ(layer->hidden.presentationValue, 0.0f);
  EXPECT_FALSE(layer->AnimationForKey(Layer::kHidden));

  const auto fading = std::make_shared<Layer>();
  {
    // A double is passed here, not a bool, and animation stays enabled. The fade gets a duration
    // of 0.25 even so.
    SmartTransaction enabled(0.0);
    fading->SetHidden(true);
  }
  EXPECT_TRUE(fading->IsHidden());
  // No frame has run yet, so the presentation value still stands at its start.
  EXPECT_EQ(fading->hidden.presentationValue, 1.0f);
  const auto animation = std::dynamic_pointer_cast<BasicAnimation<float>>(fading->AnimationForKey(Layer::kHidden));
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->FromValue(), 1.0f);
  EXPECT_EQ(animation->ToValue(), 0.0f);
  EXPECT_EQ(animation->Duration(), 0.25);
}

TEST_F(LayerTest, AbsoluteFrameIsInRootCoordinatesAndIgnoresTheBoundsOrigin) {
  const auto root = std::make_shared<Layer>();
  const auto sublayer = std::make_shared<Layer>();
  {
    SmartTransaction disabled(true);
    root->SetBounds(Zell::DRect(0, 0, 200, 100));
    // With the centre anchor the root's origin is (100 - 0.5 * 200, 50 - 0.5 * 100) = (0, 0), so
    // root coordinates and the sublayer's position agree at first.
    root->SetPosition(Zell::DPoint(100, 50));
    sublayer->SetBounds(Zell::DRect(0, 0, 20, 10));
    sublayer->SetPosition(Zell::DPoint(30, 40));
    sublayer->SetAnchorPoint(Zell::DPoint(0, 0));
    root->AddChild(sublayer);
  }
  EXPECT_EQ(root->AbsoluteFrame(), Zell::DRect(0, 0, 200, 100));
  EXPECT_EQ(sublayer->AbsoluteFrame(), Zell::DRect(30, 40, 20, 10));
  {
    SmartTransaction disabled(true);
    // The new bounds origin (5, 5) must not show in the frame. The root's move by 10 does: its
    // origin becomes (10, 10) and the sublayer goes from (30, 40) to (40, 50).
    sublayer->SetBounds(Zell::DRect(5, 5, 20, 10));
    root->SetPosition(Zell::DPoint(110, 60));
  }
  EXPECT_EQ(root->AbsoluteFrame(), Zell::DRect(10, 10, 200, 100));
  EXPECT_EQ(sublayer->AbsoluteFrame(), Zell::DRect(40, 50, 20, 10));
  // Model values: an animation still running does not move the frame.
  root->SetPosition(Zell::DPoint(100, 50));
  EXPECT_EQ(sublayer->AbsoluteFrame(), Zell::DRect(30, 40, 20, 10));
}

TEST_F(LayerTest, EmptyKeysGetGeneratedKeysCountingFromOne) {
  const auto layer = std::make_shared<Layer>();
  std::shared_ptr<Animation> added[3];
  for (auto& animation : added) {
    animation = BasicAnimation<float>::Create(Layer::kOpacity);
    layer->AddAnimation(animation, "");
  }
  EXPECT_EQ(layer->AnimationForKey("__genkey_1"), added[0]);
  EXPECT_EQ(layer->AnimationForKey("__genkey_2"), added[1]);
  EXPECT_EQ(layer->AnimationForKey("__genkey_3"), added[2]);
  // The empty string is replaced by the generated key and is not an entry of its own.
  EXPECT_FALSE(layer->AnimationForKey(""));
  // Adding does not start an animation; it stays idle until a frame is run.
  for (const auto& animation : added) EXPECT_EQ(animation->GetState(), Animation::kIdle);
}

TEST_F(LayerTest, ASecondAnimationUnderAKeyStopsTheFirstBeforeItJoins) {
  const auto layer = std::make_shared<Layer>();
  const auto first = std::make_shared<CountingAnimation>();
  const auto second = std::make_shared<CountingAnimation>();
  layer->AddAnimation(first, Layer::kOpacity);
  EXPECT_EQ(first->GetState(), Animation::kIdle);
  layer->AddAnimation(second, Layer::kOpacity);
  EXPECT_EQ(first->GetState(), Animation::kStopped);
  // The end is reported once, within the second AddAnimation call itself, with no frame needed.
  EXPECT_EQ(first->ends, 1);
  EXPECT_EQ(second->GetState(), Animation::kIdle);
  EXPECT_EQ(layer->AnimationForKey(Layer::kOpacity), second);
  // The newcomer also joins the current transaction, as its last entry.
  EXPECT_EQ(Transaction::Current()->animations().back(), second);

  layer->StopAnimation(Layer::kOpacity);
  EXPECT_EQ(second->GetState(), Animation::kStopped);
  EXPECT_EQ(layer->AnimationForKey(Layer::kOpacity), second);  // the entry stays
  // An unknown key is accepted without effect; a throw would fail the test here.
  layer->StopAnimation("nothing here");
}

TEST_F(LayerTest, MarkingForDisplayStopsAtAMarkedAncestor) {
  Chain chain;
  // std::tie makes a tuple of references, so these names refer to the members of chain and copy no
  // shared pointers. The const reference keeps that temporary tuple alive to the end of the test.
  const auto& [grandparent, parent, child] = std::tie(chain.grandparent, chain.parent, chain.child);

  parent->SetNeedsDisplay();
  // Clears the top alone, giving a marked parent below an unmarked grandparent. That state shows
  // where the climb from the child ends.
  grandparent->MarkDrawn();
  child->SetNeedsDisplay();
  EXPECT_TRUE(child->IsDirty());
  EXPECT_TRUE(parent->IsDirty());
  EXPECT_FALSE(grandparent->IsDirty());
  // One call was made on the parent directly and one came up from the child.
  EXPECT_EQ(parent->marks, 2);  // called, and stopped at once

  chain.MarkDrawn();
  {
    SmartTransaction disabled(true);
    // Disabling animation does not suppress the marking, which now climbs the whole chain because
    // no ancestor is marked.
    child->SetBorderWidth(1.0f);
  }
  EXPECT_TRUE(parent->IsDirty());
  EXPECT_TRUE(grandparent->IsDirty());
}

TEST_F(LayerTest, AddingAndRemovingSublayersKeepsEveryEntryAndMarksTheParent) {
  const auto parent = Drawn();
  const auto child = Drawn();
  parent->AddChild(child);
  // The same sublayer is taken a second time and gets a second entry; there is no check for
  // duplicates.
  parent->AddChild(child);
  EXPECT_EQ(parent->Sublayers().size(), 2u);
  EXPECT_EQ(child->Superlayer(), parent);
  EXPECT_TRUE(parent->IsDirty());

  parent->MarkDrawn();
  // Removing a layer that is not a sublayer changes no entry but still marks the parent.
  parent->RemoveChild(std::make_shared<Layer>());
  EXPECT_TRUE(parent->IsDirty());
  EXPECT_EQ(parent->Sublayers().size(), 2u);

  // A single call takes out both entries of the child and clears its superlayer link.
  parent->RemoveChild(child);
  EXPECT_TRUE(parent->Sublayers().empty());
  EXPECT_FALSE(child->Superlayer());
  // A removed layer's marks no longer reach its former parent.
  parent->MarkDrawn();
  child->MarkDrawn();
  child->SetNeedsDisplay();
  EXPECT_FALSE(parent->IsDirty());
}

TEST_F(LayerTest, ALayerRefusesItselfAndItsAncestorsAsSublayers) {
  Chain chain;
  const auto& [grandparent, parent, child] = std::tie(chain.grandparent, chain.parent, chain.child);

  // The first three calls would each close a loop in the superlayer links. They and the null are
  // refused before anything is stored or marked, so the child stays unmarked.
  child->AddChild(child);
  child->AddChild(parent);
  child->AddChild(grandparent);
  child->AddChild(nullptr);
  EXPECT_TRUE(child->Sublayers().empty());
  EXPECT_FALSE(child->IsDirty());
  EXPECT_FALSE(grandparent->Superlayer());
  EXPECT_EQ(parent->Superlayer(), grandparent);
  // The frame is found by walking up the superlayers, which would not end if a loop had been let
  // in.
  EXPECT_EQ(child->AbsoluteFrame(), Zell::DRect(0, 0, 0, 0));  // the walk up ends

  // A sibling's subtree is no ancestor.
  const auto sibling = Drawn();
  grandparent->AddChild(sibling);
  child->AddChild(sibling);
  EXPECT_EQ(child->Sublayers().size(), 1u);
}

TEST_F(LayerTest, AGravityChangeMarksTheLayerAndTheSameGravityDoesNot) {
  const auto layer = Drawn();
  // Stretch is already the default, and the setter compares before it marks.
  layer->SetContentsGravity(ContentsGravity::Stretch);
  EXPECT_FALSE(layer->IsDirty());
  layer->SetContentsGravity(ContentsGravity::AspectFit);
  EXPECT_TRUE(layer->IsDirty());
  EXPECT_EQ(layer->ContentsGravity(), ContentsGravity::AspectFit);
}

TEST_F(LayerTest, TheAnimationContextIsTheOwnOrTheNearestSuperlayers) {
  const auto root = std::make_shared<Layer>();
  const auto middle = std::make_shared<Layer>();
  const auto leaf = std::make_shared<Layer>();
  const auto viewContext = std::make_shared<AnimationContext>();
  const auto ownContext = std::make_shared<AnimationContext>();
  root->AddChild(middle);
  middle->AddChild(leaf);
  EXPECT_FALSE(leaf->EffectiveAnimationContext());
  // The lookup walks up when asked, so the leaf finds a context set on the root after the tree was
  // built.
  root->SetAnimationContext(viewContext);
  EXPECT_EQ(leaf->EffectiveAnimationContext(), viewContext);
  middle->SetAnimationContext(ownContext);
  EXPECT_EQ(leaf->EffectiveAnimationContext(), ownContext);
  EXPECT_EQ(root->EffectiveAnimationContext(), viewContext);
  // Null removes the own context, and the lookup passes on to the root again. Detaching the middle
  // layer then leaves the leaf with nothing to find.
  middle->SetAnimationContext(nullptr);
  root->RemoveChild(middle);
  EXPECT_FALSE(leaf->EffectiveAnimationContext());
}

// A holder registered under its own key hears of a property animation with that key path when it
// is started, when it becomes active and twice when it ends: on finishing, and when the frame loop
// stops it. Animations of other key paths do not reach it.
TEST_F(LayerTest, AnimationsReachTheHolderOfTheirKeyPath) {
  struct CountingHolder : AnimatoidBase {
    using AnimatoidBase::AnimatoidBase;
    void ScheduleAnimation(std::shared_ptr<Animation>) override { ++scheduled; }
    void ActivateAnimation(std::shared_ptr<Animation>) override { ++activated; }
    void ExpireAnimation(std::shared_ptr<Animation>) override { ++expired; }
    int scheduled = 0, activated = 0, expired = 0;
  };
  struct ProbeLayer : Layer {
    // The member probe is already constructed when this body runs, so it can be registered here.
    ProbeLayer() { RegisterAnimatoid(probe); }
    CountingHolder probe{this, "probe"};
  };
  const auto layer = std::make_shared<ProbeLayer>();
  const auto context = std::make_shared<AnimationContext>();
  layer->SetAnimationContext(context);
  auto animation = std::make_shared<CountingAnimation>();
  animation->SetKeyPath("probe");
  layer->AddAnimation(animation, "");
  auto other = std::make_shared<CountingAnimation>();
  // A second animation on another key path: if it reached the probe, the counts below would be too
  // high.
  other->SetKeyPath(Layer::kOpacity);
  layer->AddAnimation(other, "");

  // This one frame both starts and activates the animation.
  Frame(context, 1.0);
  EXPECT_EQ(layer->probe.scheduled, 1);
  EXPECT_EQ(layer->probe.activated, 1);
  EXPECT_EQ(layer->probe.expired, 0);
  Frame(context, 1.25);
  EXPECT_EQ(layer->probe.expired, 2);
  EXPECT_EQ(animation->ends, 2);
  // The ended animations, the opacity one included, have left the context.
  EXPECT_TRUE(context->animations.empty());
}

// AddChild and AddAnimation need a shared pointer to the layer itself, which a stack object cannot
// give. The throw comes late: the entry is already stored, but the child's superlayer link is not
// yet set.
TEST_F(LayerTest, ALayerNotOwnedBySharedPointerThrowsAfterStoring) {
  Layer onStack;
  const auto child = std::make_shared<Layer>();
  EXPECT_THROW(onStack.AddChild(child), std::bad_weak_ptr);
  EXPECT_EQ(onStack.Sublayers().size(), 1u);
  EXPECT_FALSE(child->Superlayer());

  const auto first = std::make_shared<CountingAnimation>();
  const auto second = std::make_shared<CountingAnimation>();
  EXPECT_THROW(onStack.AddAnimation(first, "k"), std::bad_weak_ptr);
  EXPECT_THROW(onStack.AddAnimation(second, "k"), std::bad_weak_ptr);
  // The replaced animation is stopped before the second call throws.
  EXPECT_EQ(first->GetState(), Animation::kStopped);
  EXPECT_EQ(onStack.AnimationForKey("k"), second);
}

}  // namespace

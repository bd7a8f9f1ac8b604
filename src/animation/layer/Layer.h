#pragma once
// One node of a retained tree of rectangular visual elements. It holds fifteen animatable values
// (opacity, geometry, colours, border, contents image, transform, shadow), each under a fixed key,
// its animations by key and a needs-display flag that reaches up the tree. A setter called inside a
// transaction whose actions are not disabled animates from the value on screen to the new value;
// getters return the value set. Always owned by a std::shared_ptr made with std::make_shared.
// UI thread only.

#include <QImage>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "animation/core/AnimTransform.h"
#include "animation/core/BasicAnimation.h"
#include "animation/core/Transaction.h"
#include "animation/hub/ComPtr.h"
#include "animation/hub/DeviceContext2D.h"
#include "animation/hub/PathGeometry.h"
#include "animation/layer/Animatoid.h"
#include "animation/layer/ContentsCacheEntry.h"
#include "animation/layer/ContentsGravity.h"
#include "animation/layer/LayerXp.h"
#include "core/values/DColor.h"
#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"

namespace DesktopAnimation {

class AnimationContext;

class Layer : public LayerXp<Layer> {
 public:
  // The property keys, which are also the key paths of their animations.
  static constexpr const char* kOpacity = "opacity";
  static constexpr const char* kHidden = "hidden";
  static constexpr const char* kPosition = "position";
  static constexpr const char* kBounds = "bounds";
  static constexpr const char* kAnchorPoint = "anchorPoint";
  static constexpr const char* kBackgroundColor = "backgroundColor";
  static constexpr const char* kBorderColor = "borderColor";
  static constexpr const char* kBorderWidth = "borderWidth";
  static constexpr const char* kCornerRadius = "cornerRadius";
  static constexpr const char* kContents = "contents";
  static constexpr const char* kContentsCenter = "contentsCenter";
  static constexpr const char* kContentsRect = "contentsRect";
  static constexpr const char* kAffineTransform = "affineTransform";
  static constexpr const char* kShadowColor = "shadowColor";
  static constexpr const char* kShadowOffset = "shadowOffset";
  // Keys made up by AddAnimation for an empty key: this prefix and a counter from 1.
  static constexpr const char* kGeneratedKeyPrefix = "__genkey_";

  Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  virtual ~Layer();

  Zell::DRect Bounds() const override { return bounds.value; }
  void SetBounds(const Zell::DRect& value) override;
  Zell::DPoint Position() const override { return position.value; }
  void SetPosition(const Zell::DPoint& value) override;
  void SetContentsCenter(const Zell::DRect& value) override;
  void SetContents(std::shared_ptr<Zell::DImage> image) override;
  // Marks this layer and its ancestors for display, stopping at the first one already marked.
  void SetNeedsDisplay() override;
  // Draws the layer's own content over its background and under its border, at the frame time and
  // with the opacity it is drawn with.
  // Layer draws its contents image, cross-fading while a "contents" animation runs.
  virtual void DrawContent(Quillmarsh::DXTools::DeviceContext2D* context, double time, float opacity);

  // Draws the layer from its presentation values (background, content, border), then each sublayer
  // with its subtree, the first lowest, at the frame time. The caller has begun drawing on the
  // context. Clears the needs-display flag of every layer it reaches; a layer that is invisible
  // (opacity 0, hidden) or empty stops there, sublayers included.
  void Draw(Quillmarsh::DXTools::DeviceContext2D* context, double time);

  // Drawing geometry, from presentation values, recomputed over the superlayers on every call.
  // Opacity times hidden times the superlayer's, in float.
  float EffectiveOpacity() const;
  // "position" plus the origin of the superlayer's presentation frame.
  Zell::DPoint PresentationPosition() const;
  Zell::DRect PresentationFrame() const;
  // The own "affineTransform", then the superlayer's (row vectors: own x parent).
  AnimTransform AbsoluteTransform() const;
  // The part of the presentation frame that "contentsRect" selects; text and shapes draw in it.
  Zell::DRect ContentFrame() const;
  // The presentation frame as a path, rounded by "cornerRadius" when that is above 0. The geometry
  // is emptied first and stays empty when the factory cannot make one.
  void OutlineGeometry(double time, ComPtr<Quillmarsh::DXTools::PathGeometry>& geometry) const;

  // Where an image of size lands in rectangle under gravity; a value outside 0-11 stretches.
  static Zell::DRect PlaceContents(const Zell::DSize& size, const Zell::DRect& rectangle,
                                   ::DesktopAnimation::ContentsGravity gravity);

  void SetOpacity(float value);
  float Opacity() const { return opacity.value; }
  // Hidden is held as a float (0.0 hidden, 1.0 shown) that multiplies the opacity, so it fades.
  void SetHidden(bool hide);
  bool IsHidden() const { return hidden.value == 0.0f; }
  void SetAnchorPoint(const Zell::DPoint& value);
  Zell::DPoint AnchorPoint() const { return anchorPoint.value; }
  void SetBackgroundColor(const Zell::DColor& value);
  Zell::DColor BackgroundColor() const { return backgroundColor.value; }
  void SetBorderColor(const Zell::DColor& value);
  Zell::DColor BorderColor() const { return borderColor.value; }
  void SetBorderWidth(float value);
  float BorderWidth() const { return borderWidth.value; }
  void SetCornerRadius(float value);
  float CornerRadius() const { return cornerRadius.value; }
  Zell::DRect ContentsCenter() const { return contentsCenter.value; }
  void SetContentsRect(const Zell::DRect& value);
  Zell::DRect ContentsRect() const { return contentsRect.value; }
  void SetAffineTransform(const AnimTransform& value);
  AnimTransform AffineTransform() const { return affineTransform.value; }
  void SetShadowColor(const Zell::DColor& value);
  Zell::DColor ShadowColor() const { return shadowColor.value; }
  void SetShadowOffset(const Zell::DSize& value);
  Zell::DSize ShadowOffset() const { return shadowOffset.value; }

  // Not animatable; a change marks the layer for display.
  void SetContentsGravity(::DesktopAnimation::ContentsGravity value);
  ::DesktopAnimation::ContentsGravity ContentsGravity() const { return contentsGravity; }

  // The frame from model values, in the coordinates in which the root's position is given.
  Zell::DRect AbsoluteFrame() const;

  // True when this layer or one below it changed since it was last drawn.
  bool IsDirty() const { return needsDisplay; }

  // Stops the animation stored under key, then stores and attaches animation there; an empty key
  // gets a generated one. Throws std::bad_weak_ptr (after storing it) when this layer is not owned
  // by a std::shared_ptr.
  void AddAnimation(std::shared_ptr<Animation> animation, const std::string& key);
  // Stops the animation stored under key, if any; the entry stays.
  void StopAnimation(const std::string& key);
  // The animation stored under key; empty when there is none.
  std::shared_ptr<Animation> AnimationForKey(const std::string& key) const;
  // Calls action with the value holder of key, if the layer has one.
  void ForAnimatoid(const std::string& key, std::function<void(AnimatoidBase*)> action);
  // Route a property animation to the value holder of its key path; other animations are ignored.
  void DispatchStart(std::shared_ptr<Animation> animation);
  void DispatchActivate(std::shared_ptr<Animation> animation);
  void DispatchExpire(std::shared_ptr<Animation> animation);

  // The animation view gives its context to its root layer, and an empty one when it lets it go.
  void SetAnimationContext(std::shared_ptr<AnimationContext> context);
  // The own context, else the nearest superlayer's; empty when none is set.
  std::shared_ptr<AnimationContext> EffectiveAnimationContext() const;

  // Sets the model value of holder to value. With actions disabled in the current transaction the
  // presentation value follows at once; otherwise an animation from the presentation value to value
  // is added under the holder's key. A value equal to the model value changes nothing.
  template <typename T>
  void SetAnimatableValue(Animatoid<T>& holder, T value) {
    if (value == holder.value) return;
    const std::shared_ptr<Transaction> transaction = Transaction::Current();
    if (transaction->disablesActions()) {
      if (holder.presentationValue != value) {
        holder.presentationValue = value;
        SetNeedsDisplay();
      }
    } else {
      auto animation = BasicAnimation<T>::Create(holder.key);
      animation->SetFromValue(holder.presentationValue);
      animation->SetToValue(value);
      AddAnimation(std::move(animation), holder.key);
    }
    holder.value = std::move(value);
  }

  // The value holders, in declaration order. Drawing reads their presentation values; write them
  // only through SetAnimatableValue.
  Animatoid<float> opacity{this, kOpacity, 1.0f};
  Animatoid<float> hidden{this, kHidden, 1.0f};
  Animatoid<Zell::DPoint> position{this, kPosition, Zell::DPoint(0.0, 0.0)};
  Animatoid<Zell::DRect> bounds{this, kBounds, Zell::DRect(0.0, 0.0, 0.0, 0.0)};
  Animatoid<Zell::DPoint> anchorPoint{this, kAnchorPoint, Zell::DPoint(0.5, 0.5)};
  Animatoid<Zell::DColor> backgroundColor{this, kBackgroundColor, Zell::DColor(0.0, 0.0, 0.0, 0.0)};
  Animatoid<Zell::DColor> borderColor{this, kBorderColor, Zell::DColor(0.0, 0.0, 0.0, 0.0)};
  Animatoid<float> borderWidth{this, kBorderWidth, 0.0f};
  Animatoid<float> cornerRadius{this, kCornerRadius, 0.0f};
  Animatoid<std::shared_ptr<Zell::DImage>> contents{this, kContents, nullptr};
  Animatoid<Zell::DRect> contentsCenter{this, kContentsCenter, Zell::DRect(0.0, 0.0, 1.0, 1.0)};
  Animatoid<Zell::DRect> contentsRect{this, kContentsRect, Zell::DRect(0.0, 0.0, 1.0, 1.0)};
  Animatoid<AnimTransform> affineTransform{this, kAffineTransform, AnimTransform()};
  Animatoid<Zell::DColor> shadowColor{this, kShadowColor, Zell::DColor(0.0, 0.0, 0.0, 0.0)};
  Animatoid<Zell::DSize> shadowOffset{this, kShadowOffset, Zell::DSize(0.0, 0.0)};

 protected:
  // Subclasses with holders of their own register them here under their keys.
  void RegisterAnimatoid(AnimatoidBase& holder) { properties[holder.key] = &holder; }

  bool needsDisplay = true;  // cleared by drawing

  // The contents image: loads the entry's file (once) and makes its bitmap on the context.
  bool PrepareContentsBitmap(ContentsCacheEntry& entry, Quillmarsh::DXTools::DeviceContext2D* context);
  // Decodes the file at the UTF-8 path through the hub's image loader; out is untouched on failure.
  static bool LoadContentsSource(const std::string& path, QImage& out);
  // Draw one bitmap in the local frame with the alpha: placed by gravity and "contentsRect", with
  // the shadow; or in nine parts by "contentsCenter". The time is not used.
  void DrawContentsImage(Quillmarsh::DXTools::DeviceContext2D* context, Quillmarsh::DXTools::Bitmap2D* bitmap,
                         double time, const Zell::DRect& frame, float alpha);
  void DrawContentsNinePart(Quillmarsh::DXTools::DeviceContext2D* context, Quillmarsh::DXTools::Bitmap2D* bitmap,
                            double time, const Zell::DRect& frame, float alpha);
  // Drops every cache entry but those of contentsImage and the two images.
  void PruneContentsCache(std::shared_ptr<Zell::DImage> keep1, std::shared_ptr<Zell::DImage> keep2);

  // Bitmaps of the contents images, by image identity; an entry holds both source and bitmap.
  std::list<ContentsCacheEntry> contentsCache;

 private:
  std::shared_ptr<AnimationContext> animationContext;
  std::uint32_t generatedKeyCounter = 0;
  std::unordered_map<std::string, std::shared_ptr<Animation>> animations;
  std::unordered_map<std::string, AnimatoidBase*> properties;
  ::DesktopAnimation::ContentsGravity contentsGravity = ::DesktopAnimation::ContentsGravity::Stretch;
};

}  // namespace DesktopAnimation

#pragma once
// The tree half of a layer: its superlayer (weak), its sublayers in drawing order (strong, the first
// lies lowest) and its contents image. LayerT is the layer class deriving from it. UI thread only.

#include <list>
#include <memory>

#include "core/values/DRect.h"

namespace Zell {
class DImage;
}

namespace DesktopAnimation {

template <typename LayerT>
class LayerXp : public std::enable_shared_from_this<LayerT> {
 public:
  virtual Zell::DRect Bounds() const = 0;
  virtual void SetBounds(const Zell::DRect& bounds) = 0;
  virtual Zell::DPoint Position() const = 0;
  virtual void SetPosition(const Zell::DPoint& position) = 0;
  virtual void SetContentsCenter(const Zell::DRect& center) = 0;
  virtual void SetContents(std::shared_ptr<Zell::DImage> image) { contentsImage = std::move(image); }

  // Appends sublayer as the topmost and marks this layer for display. A layer already listed is
  // listed again, and a layer is not taken out of a previous superlayer: callers remove it first.
  // This layer itself, one of its ancestors and an empty pointer are refused, as a cycle would make
  // every walk of the tree endless. Throws std::bad_weak_ptr (with sublayer already appended) when
  // this layer is not owned by a std::shared_ptr.
  virtual void AddChild(std::shared_ptr<LayerT> sublayer) {
    if (!sublayer || IsSelfOrAncestor(*sublayer)) return;
    sublayers.push_back(sublayer);
    sublayer->superlayer = this->shared_from_this();
    SetNeedsDisplay();
  }

  // Takes out every entry of sublayer and marks this layer for display, also when none was found.
  virtual void RemoveChild(std::shared_ptr<LayerT> sublayer) {
    for (auto it = sublayers.begin(); it != sublayers.end();) {
      if (*it == sublayer) {
        (*it)->superlayer.reset();
        it = sublayers.erase(it);
      } else {
        ++it;
      }
    }
    SetNeedsDisplay();
  }

  virtual void SetNeedsDisplay() {}

  std::shared_ptr<LayerT> Superlayer() const { return superlayer.lock(); }
  const std::list<std::shared_ptr<LayerT>>& Sublayers() const { return sublayers; }

 protected:
  LayerXp() = default;
  ~LayerXp() = default;  // destroyed through LayerT, whose destructor is virtual

  std::weak_ptr<LayerT> superlayer;  // empty for a root or a detached layer
  std::list<std::shared_ptr<LayerT>> sublayers;
  std::shared_ptr<Zell::DImage> contentsImage;  // the image last given to SetContents

 private:
  bool IsSelfOrAncestor(const LayerT& candidate) const {
    if (&candidate == this) return true;
    for (auto above = superlayer.lock(); above; above = above->superlayer.lock()) {
      if (above.get() == &candidate) return true;
    }
    return false;
  }
};

}  // namespace DesktopAnimation

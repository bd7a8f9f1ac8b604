#pragma once
// A filled outline of straight-line figures on a path geometry of the hub's 2D factory, built once:
// after Close the path keeps its figures and further building does nothing. Points are in
// device-independent pixels from the top-left corner of the drawing layer's content frame. Figures
// fill by the odd-even rule. Held in std::shared_ptr (AnimPath::Create). UI thread only.

#include <memory>

#include "animation/hub/ComPtr.h"
#include "animation/hub/PathGeometry.h"
#include "animation/layer/AnimPathXp.h"

namespace DesktopAnimation {

class AnimPath : public AnimPathXp {
 public:
  static std::shared_ptr<AnimPath> Create() { return std::make_shared<AnimPath>(); }

  AnimPath();
  virtual ~AnimPath();

  // Each does nothing without a geometry; all but Open also nothing outside Open ... Close.
  void Open() override;
  // Ends a figure still open (unclosed) and begins a new one at the point.
  void MoveTo(const Zell::DPoint& point) override;
  void LineTo(const Zell::DPoint& point) override;
  void ClosePath() override;
  // Ends a figure still open first, then finishes the path.
  void Close() override;

  // Not a new reference; null when the geometry could not be made.
  Quillmarsh::DXTools::PathGeometry* Geometry() const { return geometry.Get(); }
  // True once Close finished the path: only a finished path is drawn.
  bool IsClosed() const { return closed; }

 private:
  ComPtr<Quillmarsh::DXTools::PathGeometry> geometry;
  bool building = false;  // between Open and Close
  bool figureOpen = false;
  bool closed = false;
};

}  // namespace DesktopAnimation

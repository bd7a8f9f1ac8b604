#include "animation/layer/AnimPath.h"

#include "animation/hub/DXCentral.h"

namespace DesktopAnimation {

AnimPath::AnimPath() {
  ComPtr<Quillmarsh::DXTools::GeometryFactory> factory;
  if (!Quillmarsh::DXTools::DXCentral::GetD2DFactory(factory)) return;
  if (FAILED(factory->CreatePathGeometry(geometry))) geometry.Unset();
  if (geometry) geometry->Path().setFillRule(Qt::OddEvenFill);
}

AnimPath::~AnimPath() = default;

void AnimPath::Open() {
  // A finished geometry cannot be opened again.
  if (!geometry || closed) return;
  building = true;
}

void AnimPath::MoveTo(const Zell::DPoint& point) {
  if (!building) return;
  // Starting a subpath leaves the one before it open, which still fills as a closed one.
  geometry->Path().moveTo(point.x, point.y);
  figureOpen = true;
}

void AnimPath::LineTo(const Zell::DPoint& point) {
  if (!building) return;
  geometry->Path().lineTo(point.x, point.y);
}

void AnimPath::ClosePath() {
  if (!building) return;
  geometry->Path().closeSubpath();
  figureOpen = false;
}

void AnimPath::Close() {
  if (!building) return;
  figureOpen = false;
  building = false;
  closed = true;
}

}  // namespace DesktopAnimation

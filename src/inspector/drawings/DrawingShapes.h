#pragma once
// The shapes of the inspector's drawings: outlines through points of the unit square, stretched
// with the square over the whole view, stroked one pixel wide with non-zero filling. UI thread only.

#include <QPointF>

#include <initializer_list>

#include "core/values/DColor.h"
#include "views/drawings/DDrawingLayer.h"

namespace Tavrel {

// An outline through the points (closed when it ends where it began), stroked in the colour with
// mitred corners, unfilled.
Zell::DDrawingShape UnitPolyline(std::initializer_list<QPointF> points, const Zell::DColor& stroke);
// A line along the bottom edge, from corner to corner.
Zell::DDrawingShape BottomLine(const Zell::DColor& stroke);

}  // namespace Tavrel

#pragma once
// Small rules the controls share: the write of a clicked value that must reach every bound object,
// and the measuring of a titled Qt control. UI thread only.

#include "core/properties/DPropertyT.h"

class QWidget;

namespace Zell {

class DBaseViewXp;

// Sets the value also when the property holds it already but stands for several bound objects
// that disagree: the write must reach all of them.
template <typename T>
void SetOverMultipleValues(DPropertyT<T>& property, T value) {
  if (property.MultipleValues() && property.Populated() && property() == value) property.Clear();
  property = value;
}

// The min/max step of a titled control: the widget's size hint, 14 wider when it has a title;
// only as high as that. True when the calculated sizes changed.
bool StoreTitledWidgetSizes(DBaseViewXp& view, QWidget* widget, bool titled);

}  // namespace Zell

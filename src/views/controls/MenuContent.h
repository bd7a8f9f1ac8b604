#pragma once
// The items of a control read from its template: the entries of the "Menu" child element, read as a
// menu item reads them. UI thread only.

#include <memory>

#include "core/values/ValueTypes.h"

namespace Zell {

class DXml;

// True when the element has a "Menu" child; the items are then its entries, in order (none for an
// empty menu).
bool ReadMenuContent(const std::shared_ptr<DXml>& element, DObjectVector& items);

}  // namespace Zell

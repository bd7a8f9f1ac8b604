#pragma once
// The product's value formatters by name, in the order the application registers them at launch:
// the label formatters and the numeric field formats through which window templates show and check
// media properties. Each creator makes a new formatter, initialized before a view gets it.

#include <string>
#include <utility>
#include <vector>

#include "core/util/DFormatter.h"

namespace Tavrel {

using NamedFormatters = std::vector<std::pair<std::string, Zell::DFormatterFactory::Creator>>;

const NamedFormatters& ProductFormatters();

}  // namespace Tavrel

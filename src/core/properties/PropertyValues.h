#pragma once
// The value types and conversions that every property template reads and writes through.

#include "core/values/Convert.h"
#include "core/values/ValueTypes.h"

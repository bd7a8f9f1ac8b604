#pragma once
// Identifiers, the system version and the cores. Stateless; any thread.

#include <string>

namespace Zell {

// A new random version-4 UUID: 36 lowercase characters, groups 8-4-4-4-12 joined by "-", no braces.
std::string CreateUUID();

// The kernel release as four decimal numbers joined by ".", missing ones as 0 ("6.1.0.0").
std::string OperatingSystemVersion();
// The four-number form of a kernel release text: "6.1.0-18-amd64" gives "6.1.0.0"; "" gives "0.0.0.0".
std::string OperatingSystemVersionFromRelease(const std::string& release);

// The cores the calling thread may run on (the affinity that taskset or a container's CPU set gives the
// process), at least 1. std::thread::hardware_concurrency counts every core of the machine instead, so
// that threads sized by it outnumber the cores a pinned process has.
unsigned UsableCores();

}  // namespace Zell

/*
 * Takes a clock reading on construction and turns the difference into one log line, written at the
 * latest on destruction.
 */
#include "core/util/DStopwatch.h"

#include <cmath>
#include <utility>

#include "core/util/DTime.h"
#include "core/util/Log.h"

namespace Zell {

DStopwatch::DStopwatch(std::string name, double* accumulator)
    : name_(std::move(name)), start_(DCurrentSeconds()), accumulator_(accumulator) {}

// Does nothing after an explicit Stop; otherwise the accumulator is written here, so it must
// outlive the stopwatch.
DStopwatch::~DStopwatch() { Stop(false); }

double DStopwatch::Elapsed() const { return DCurrentSeconds() - start_; }

double DStopwatch::Stop(bool quiet) {
  if (stopped_) return 0.0;
  double elapsed = Elapsed();
  // From here on the total stands in for the single interval: 2.0 already accumulated and 0.5
  // elapsed logs and returns 2.5.
  if (accumulator_ != nullptr) {
    *accumulator_ += elapsed;
    elapsed = *accumulator_;
  }
  if (!quiet) {
    const char* name = name_.c_str();
    // Thresholds are strict: exactly one second prints as 1000ms, one millisecond as 1000us.
    if (elapsed > 1.0)
      Log("%s : %.2fs", name, elapsed);
    else if (elapsed > 0.001)
      Log("%s : %dms", name, static_cast<int>(std::lround(elapsed * 1000.0)));
    else if (elapsed == 0.0)
      Log("%s : 0", name);
    else if (elapsed < 0.0 || std::isnan(elapsed))
      Log("%s : < 0?", name);
    else
      Log("%s : %dus", name, static_cast<int>(std::lround(elapsed * 1000.0 * 1000.0)));
  }
  stopped_ = true;
  return elapsed;
}

}  // namespace Zell

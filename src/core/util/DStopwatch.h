#pragma once
// A named timer over DCurrentSeconds that logs the elapsed time when stopped or destroyed, and can
// add it to a running total the caller owns. Belongs to the thread that made it.

#include <string>

namespace Zell {

class DStopwatch {
 public:
  // accumulator may be null; when given, Stop adds to it and reports the total.
  explicit DStopwatch(std::string name, double* accumulator = nullptr);
  ~DStopwatch();
  DStopwatch(const DStopwatch&) = delete;
  DStopwatch& operator=(const DStopwatch&) = delete;

  double Elapsed() const;  // seconds since the start
  // Logs (unless quiet) and returns the elapsed seconds, or the new total with an accumulator.
  // A stopwatch stops once: later calls log nothing and return 0.
  double Stop(bool quiet = false);

 private:
  std::string name_;
  double start_;  // seconds of DCurrentSeconds
  double* accumulator_;
  bool stopped_ = false;
};

}  // namespace Zell

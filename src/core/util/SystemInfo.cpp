/*
 * Answers three independent questions about identity, kernel and processor, each from a fresh
 * library or system call. A failed call still gives a usable result: zeros for the version, one or
 * more for the cores.
 */
#include "core/util/SystemInfo.h"

#include <sched.h>
#include <sys/utsname.h>

#include <algorithm>
#include <thread>

#include <QString>
#include <QUuid>

namespace Zell {

std::string CreateUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString(); }

std::string OperatingSystemVersionFromRelease(const std::string& release) {
  std::string numbers[4] = {"0", "0", "0", "0"};
  size_t position = 0;
  for (int index = 0; index < 4 && position < release.size(); ++index) {
    size_t end = position;
    while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
    if (end == position) break;
    // Leading zeros dropped and overlong runs cut, so each part stays a plain number.
    std::string digits = release.substr(position, end - position);
    // For "000" the search finds nothing, so the minimum picks size - 1 and one "0" stays; "007"
    // becomes "7".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    numbers[index] = digits.substr(0, 9);
    // In "6.1.0-18-amd64" the "-" ends parsing here, so 18 never becomes the fourth number.
    if (end >= release.size() || release[end] != '.') break;
    position = end + 1;
  }
  return numbers[0] + "." + numbers[1] + "." + numbers[2] + "." + numbers[3];
}

std::string OperatingSystemVersion() {
  utsname name{};
  if (uname(&name) != 0) return OperatingSystemVersionFromRelease("");
  return OperatingSystemVersionFromRelease(name.release);
}

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return unsigned(count);
  }
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace Zell

/*
 * Splits the system time into local hour, minute and second; a failed conversion yields 00:00:00.
 */
#include "platform/clock/WallClock.h"

#include <ctime>

namespace vornik {

TimeOfDay SystemWallClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace vornik

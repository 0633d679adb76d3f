/*
 * Reads the system clock and time zone through the C library, and derives the manual clock's time
 * of day by arithmetic from the instant and a fixed offset.
 */
#include "platform/clock/WallClock.h"

#include <chrono>
#include <ctime>

namespace vornik {

TimeOfDay SystemWallClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::int64_t SystemWallClock::UnixMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemWallClock::UtcOffsetSeconds(std::int64_t unixMs) const {
  const std::time_t at = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  if (localtime_r(&at, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

// Uses the offset held at the time of the call, so SetUtcOffset has to come first.
void ManualWallClock::SetUnixMs(std::int64_t unixMs) {
  unixMs_ = unixMs;
  constexpr std::int64_t dayMs = 86'400'000;
  std::int64_t inDay = (unixMs + static_cast<std::int64_t>(offset_) * 1000) % dayMs;
  // The remainder takes the dividend's sign: instant 0 with offset -3600 gives -3600000, which
  // becomes 82800000, that is 23:00:00.
  if (inDay < 0) inDay += dayMs;
  const int seconds = static_cast<int>(inDay / 1000);
  time_ = {seconds / 3600, seconds / 60 % 60, seconds % 60};
}

}  // namespace vornik

/*
 * Serves one unchanging position: the constructor stores the coordinates, and Start stamps them
 * with the current system-clock time in seconds.
 */
#include "platform/location/FixedLocationService.h"

#include <chrono>

namespace vornik::location {

FixedLocationService::FixedLocationService(float latitude, float longitude) {
  fix_.latitude = latitude;
  fix_.longitude = longitude;
}

void FixedLocationService::Start() {
  fix_.timestamp = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  status_ = LocationServiceStatus::Running;
}

}  // namespace vornik::location

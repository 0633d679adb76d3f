/*
 * Keeps the state of one location session at a time. Start hands out a number, and the outcomes
 * reported through Located and Failed must bring it back; Live drops those that no longer apply.
 */
#include "platform/location/GeoClueSession.h"

#include <cfloat>

namespace vornik::location {

std::uint64_t GeoClueSession::Start() {
  if (status_ == LocationServiceStatus::Stopped || status_ == LocationServiceStatus::Failed) {
    ++session_;
    status_ = LocationServiceStatus::Initializing;
  }
  return session_;
}

bool GeoClueSession::Live(std::uint64_t session) const {
  // Stop leaves the number as it is, so comparing numbers alone would let a late answer revive a
  // stopped session.
  return session == session_ &&
         (status_ == LocationServiceStatus::Initializing || status_ == LocationServiceStatus::Running);
}

void GeoClueSession::Located(std::uint64_t session, const LocationFix& fix) {
  if (!Live(session)) return;
  fix_ = fix;
  status_ = LocationServiceStatus::Running;
}

void GeoClueSession::Failed(std::uint64_t session) {
  if (Live(session)) status_ = LocationServiceStatus::Failed;
}

void GeoClueSession::Stop() { status_ = LocationServiceStatus::Stopped; }

LocationFix FixFromGeoClue(double latitude, double longitude, double altitude, double accuracy, std::uint64_t seconds,
                           std::uint64_t microseconds) {
  LocationFix fix;
  fix.latitude = static_cast<float>(latitude);
  fix.longitude = static_cast<float>(longitude);
  // Tested before the cast, because -DBL_MAX does not fit into a float.
  fix.altitude = altitude <= -DBL_MAX ? 0.0f : static_cast<float>(altitude);
  fix.horizontalAccuracy = static_cast<float>(accuracy);
  fix.timestamp = static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6;
  return fix;
}

}  // namespace vornik::location

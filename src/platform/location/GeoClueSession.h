#pragma once

#include <cstdint>

#include "platform/location/LocationService.h"

namespace vornik::location {

// What GeoClue reports about one location session, mapped onto the four statuses of the
// location service. Pure: the GeoClue service feeds it the outcomes of its D-Bus calls.
//
//   | event                         | in status               | status after | fix      |
//   |-------------------------------|-------------------------|--------------|----------|
//   | Start                         | Stopped, Failed         | Initializing | kept     |
//   | Start                         | Initializing, Running   | unchanged    | kept     |
//   | Located (the session's own)   | Initializing, Running   | Running      | replaced |
//   | Failed  (the session's own)   | Initializing, Running   | Failed       | kept     |
//   | Located / Failed of an older  | any                     | unchanged    | kept     |
//   | session, or while Stopped     |                         |              |          |
//   | Stop                          | any                     | Stopped      | kept     |
// Each Start from Stopped or Failed begins a new session; answers that arrive late for a
// stopped one carry its old number and change nothing.
class GeoClueSession {
 public:
  // Returns the number of the session now running.
  std::uint64_t Start();
  void Located(std::uint64_t session, const LocationFix& fix);
  void Failed(std::uint64_t session);
  void Stop();

  LocationServiceStatus Status() const { return status_; }
  const LocationFix& LastFix() const { return fix_; }
  std::uint64_t Current() const { return session_; }

 private:
  bool Live(std::uint64_t session) const;

  LocationServiceStatus status_ = LocationServiceStatus::Stopped;
  LocationFix fix_;
  std::uint64_t session_ = 0;
};

// GeoClue's location properties as a fix: an unknown altitude (GeoClue sends -DBL_MAX)
// becomes 0, the timestamp (seconds and microseconds) one number of seconds.
LocationFix FixFromGeoClue(double latitude, double longitude, double altitude, double accuracy, std::uint64_t seconds,
                           std::uint64_t microseconds);

}  // namespace vornik::location

#pragma once

#include "platform/location/LocationService.h"

namespace vornik::location {

// A fixed position (`--location LAT,LON`): running with that fix as soon as it starts.
class FixedLocationService final : public LocationService {
 public:
  FixedLocationService(float latitude, float longitude);

  bool IsEnabledByUser() const override { return true; }
  void Start() override;
  LocationServiceStatus Status() const override { return status_; }
  LocationFix LastFix() const override { return fix_; }
  void Stop() override { status_ = LocationServiceStatus::Stopped; }

 private:
  LocationServiceStatus status_ = LocationServiceStatus::Stopped;
  LocationFix fix_;
};

}  // namespace vornik::location

#pragma once

#include <cstddef>
#include <vector>

#include "platform/location/LocationService.h"

namespace vornik::location {

// A location service whose answers a script sets: whether it is enabled, the statuses it
// reports after Start (one per read of Status, the last one staying), and its fix. Before
// Start and after Stop it reports Stopped. The headless driver uses it for scripts.
class ScriptedLocationService final : public LocationService {
 public:
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void SetStatusSequence(std::vector<LocationServiceStatus> statuses) { statuses_ = std::move(statuses); }
  void SetFix(const LocationFix& fix) { fix_ = fix; }

  bool IsEnabledByUser() const override { return enabled_; }
  void Start() override;
  LocationServiceStatus Status() const override;
  LocationFix LastFix() const override { return fix_; }
  void Stop() override { started_ = false; }

  bool Started() const { return started_; }
  int StartCount() const { return startCount_; }

 private:
  bool enabled_ = true;
  bool started_ = false;
  int startCount_ = 0;
  std::vector<LocationServiceStatus> statuses_{LocationServiceStatus::Running};
  mutable std::size_t next_ = 0;
  LocationFix fix_;
};

}  // namespace vornik::location

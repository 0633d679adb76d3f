#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Routine.h"

namespace vornik::vehicle {

// The location component: once, when it starts, it asks for the fine-location permission,
// waits for the platform's location service and keeps the fix in the process-wide
// position, which the fuel-price request reads. Without a usable fix the default
// position stands.
class GPSManager : public ui::Component {
 public:
  static constexpr float DefaultLongitude = 11.453735f;
  static constexpr float DefaultLatitude = 48.814293f;
  // The phone's position in degrees, shared by every instance.
  inline static float longitude = DefaultLongitude;
  inline static float latidude = DefaultLatitude;

  static constexpr float PermissionWaitSeconds = 5;
  static constexpr int MaxWaits = 20;

  void Start() override;

  // Requests the fine-location permission unless it is granted already (the answer is
  // not waited for).
  void CheckPermission();
  // The start-up routine (see GPSManager.cpp for its steps).
  ui::Routine StartLocation();

  // One-second waits still allowed while the service is initialising.
  int maxWait() const { return wait_.maxWait; }

 private:
  // The start-up routine's countdown.
  struct WaitState {
    int maxWait = 0;
  };
  WaitState wait_;
};

}  // namespace vornik::vehicle

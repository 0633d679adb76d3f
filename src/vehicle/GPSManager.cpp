#include "vehicle/GPSManager.h"

#include "platform/location/LocationService.h"
#include "platform/log/Log.h"
#include "platform/Services.h"
#include "platform/ui/Runtime.h"
#include "vehicle/NumberFormat.h"

namespace vornik::vehicle {

using location::LocationServiceStatus;

void GPSManager::Start() { StartRoutine(StartLocation()); }

void GPSManager::CheckPermission() {
  location::PermissionService* permission = GetRuntime().GetServices().permission;
  if (permission == nullptr) return;
  if (!permission->HasUserAuthorizedPermission(location::FineLocationPermission)) {
    permission->RequestUserPermission(location::FineLocationPermission);
  }
}

// Start-up, with its waits in frame time:
//
//   | step | what                                                                        |
//   |------|-----------------------------------------------------------------------------|
//   | 1, 2 | CheckPermission, then wait 5 s                                             |
//   | 3    | service not enabled: "Location service is not enabled!", end               |
//   | 4, 5 | start it; while it is initialising and maxWait >= 1: wait 1 s, maxWait - 1  |
//   | 6    | maxWait < 1: "Timed out", end (the service is not stopped)                 |
//   | 7    | failed: "Unable to determine device location", end (not stopped)           |
//   | 8    | any other status: "Location: lat lon altitude accuracy timestamp"          |
//   | 9    | longitude, then latidude from the fix                                      |
//   | 10   | either exactly 0: both back to the defaults                                |
//   | 11   | stop the service                                                           |
ui::Routine GPSManager::StartLocation() {
  CheckPermission();
  co_await ui::WaitSeconds{PermissionWaitSeconds};
  location::LocationService* service = GetRuntime().GetServices().location;
  if (service == nullptr || !service->IsEnabledByUser()) {
    Log::Write("Location service is not enabled!");
    co_return;
  }
  service->Start();
  wait_.maxWait = MaxWaits;
  while (service->Status() == LocationServiceStatus::Initializing && wait_.maxWait >= 1) {
    co_await ui::WaitSeconds{1};
    --wait_.maxWait;
  }
  if (wait_.maxWait < 1) {
    Log::Write("Timed out");
    co_return;
  }
  if (service->Status() == LocationServiceStatus::Failed) {
    Log::Write("Unable to determine device location");
    co_return;
  }
  const location::LocationFix fix = service->LastFix();
  Log::Write("Location: " + GeneralFloat(fix.latitude) + " " + GeneralFloat(fix.longitude) + " " +
             GeneralFloat(fix.altitude) + " " + GeneralFloat(fix.horizontalAccuracy) + " " +
             GeneralDouble(fix.timestamp));
  longitude = fix.longitude;
  latidude = fix.latitude;
  if (longitude == 0 || latidude == 0) {
    longitude = DefaultLongitude;
    latidude = DefaultLatitude;
  }
  service->Stop();
}

}  // namespace vornik::vehicle

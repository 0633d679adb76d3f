/*
 * Checks the location services that need no GeoClue, each through the same calls: Start(), Stop(),
 * Status() and, where there is a position, LastFix(). The fixed service runs at once, the one that
 * is not enabled stays Stopped even after Start(), and the scripted one plays back a list of
 * statuses. The desktop permission service is asked only for fine location.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/location/FixedLocationService.h"
#include "platform/location/LocationService.h"
#include "platform/location/ScriptedLocationService.h"

namespace vornik::location {
namespace {

using Status = LocationServiceStatus;

TEST(FixedLocationService, RunsWithItsPositionOnceStarted) {
  FixedLocationService service(48.1f, 11.6f);
  EXPECT_TRUE(service.IsEnabledByUser());
  EXPECT_EQ(service.Status(), Status::Stopped);
  service.Start();
  EXPECT_EQ(service.Status(), Status::Running);
  EXPECT_FLOAT_EQ(service.LastFix().latitude, 48.1f);
  EXPECT_FLOAT_EQ(service.LastFix().longitude, 11.6f);
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The fix carries the system clock's time in seconds since the epoch; 60 s leaves room for a
  // slow machine.
  EXPECT_NEAR(service.LastFix().timestamp, now, 60);
  service.Stop();
  EXPECT_EQ(service.Status(), Status::Stopped);
}

TEST(NotEnabledLocationService, NeverStarts) {
  NotEnabledLocationService service;
  EXPECT_FALSE(service.IsEnabledByUser());
  service.Start();
  EXPECT_EQ(service.Status(), Status::Stopped);
}

TEST(DesktopPermissionService, GrantsFineLocation) {
  DesktopPermissionService permissions;
  EXPECT_TRUE(permissions.HasUserAuthorizedPermission(FineLocationPermission));
}

TEST(ScriptedLocationService, ReportsItsSequenceOneReadAtATimeAndKeepsTheLast) {
  ScriptedLocationService service;
  // Three entries against four reads: the first two give Initializing, the third Running, and the
  // fourth gets the last entry again. Reading moves the sequence on, so an extra Status() call in
  // between would shift the expectations after it.
  service.SetStatusSequence({Status::Initializing, Status::Initializing, Status::Running});
  EXPECT_EQ(service.Status(), Status::Stopped);  // not started yet
  service.Start();
  EXPECT_EQ(service.Status(), Status::Initializing);
  EXPECT_EQ(service.Status(), Status::Initializing);
  EXPECT_EQ(service.Status(), Status::Running);
  EXPECT_EQ(service.Status(), Status::Running);
  service.Stop();
  EXPECT_EQ(service.Status(), Status::Stopped);
  service.Start();  // a new start reads the sequence from its beginning
  EXPECT_EQ(service.Status(), Status::Initializing);
  EXPECT_EQ(service.StartCount(), 2);
}

}  // namespace
}  // namespace vornik::location

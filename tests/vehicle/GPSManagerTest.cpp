#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/location/LocationService.h"
#include "platform/location/ScriptedLocationService.h"
#include "platform/log/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "support/CaseName.h"
#include "vehicle/GPSManager.h"

namespace vornik::vehicle {
namespace {

using location::LocationFix;
using Status = location::LocationServiceStatus;

constexpr float Frame = 1.0f / 60;

// A request is only recorded and never changes the answer, so the not-granted case shows what
// GPSManager does when no answer comes. asked is mutable because the query it records is const.
class Permissions final : public location::PermissionService {
 public:
  explicit Permissions(bool granted) : granted_(granted) {}
  bool HasUserAuthorizedPermission(std::string_view name) const override {
    asked.push_back(std::string(name));
    return granted_;
  }
  void RequestUserPermission(std::string_view name) override { requested.push_back(std::string(name)); }

  mutable std::vector<std::string> asked;
  std::vector<std::string> requested;

 private:
  bool granted_;
};

// Takes latitude first, whereas RoutineCase lists the expected longitude first.
LocationFix Fix(float lat, float lon, float altitude = 0, float accuracy = 0, double timestamp = 0) {
  return {lat, lon, altitude, accuracy, timestamp};
}

struct RoutineCase {
  std::string name;
  bool enabled;
  std::vector<Status> statuses;
  LocationFix fix;
  std::string line;  // the line the routine ends with
  float seconds;     // frame time by which it has been written, counted from the start
  float longitude, latidude;
  bool stopped;  // whether the service was stopped at the end
};

void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

class GPSManagerRoutineTest : public ::testing::TestWithParam<RoutineCase> {
 protected:
  void SetUp() override {
    GPSManager::longitude = GPSManager::DefaultLongitude;
    GPSManager::latidude = GPSManager::DefaultLatitude;
  }
  void TearDown() override { SetUp(); }
};

const std::vector<std::string> EndLines = {"Location service is not enabled!", "Timed out",
                                           "Unable to determine device location"};

TEST_P(GPSManagerRoutineTest, EndsWithTheLineAndPositionOfItsPath) {
  const RoutineCase& c = GetParam();
  LogCapture log;
  ui::Runtime runtime;
  location::ScriptedLocationService service;
  service.SetEnabled(c.enabled);
  service.SetStatusSequence(c.statuses);
  service.SetFix(c.fix);
  Permissions permissions(true);
  runtime.GetServices().location = &service;
  runtime.GetServices().permission = &permissions;
  runtime.Root().CreateChild("gps").AddComponent<GPSManager>();

  auto written = [&] {
    for (const std::string& line : log.Lines()) {
      if (line == c.line || line.starts_with("Location: ") || std::count(EndLines.begin(), EndLines.end(), line)) {
        return true;
      }
    }
    return false;
  };
  // Nothing before its time, then exactly the expected line.
  const int before = static_cast<int>((c.seconds - 0.1f) / Frame);
  for (int i = 0; i < before; ++i) runtime.Step(Frame);
  EXPECT_FALSE(written()) << "too early";
  for (int i = 0; i < 12; ++i) runtime.Step(Frame);
  EXPECT_TRUE(log.Contains(c.line)) << (log.Lines().empty() ? "" : log.Lines().back());
  for (int i = 0; i < 600; ++i) runtime.Step(Frame);
  EXPECT_FLOAT_EQ(GPSManager::longitude, c.longitude);
  EXPECT_FLOAT_EQ(GPSManager::latidude, c.latidude);
  EXPECT_EQ(service.StartCount(), c.enabled ? 1 : 0);
  EXPECT_EQ(service.Started(), c.enabled && !c.stopped);
  EXPECT_TRUE(permissions.requested.empty());
  EXPECT_EQ(runtime.RoutineCount(), 0u);
}

constexpr float LonDefault = GPSManager::DefaultLongitude, LatDefault = GPSManager::DefaultLatitude;

INSTANTIATE_TEST_SUITE_P(Paths, GPSManagerRoutineTest,
                         ::testing::Values(RoutineCase{"running_fix",
                                                       true,
                                                       {Status::Running},
                                                       Fix(48.13719f, 11.57561f, 519, 12, 1700000000.5),
                                                       "Location: 48.13719 11.57561 519 12 1700000000.5",
                                                       5,
                                                       11.57561f,
                                                       48.13719f,
                                                       true},
                                           RoutineCase{"fix_after_two_waits",
                                                       true,
                                                       {Status::Initializing, Status::Initializing, Status::Running},
                                                       Fix(52.52f, 13.405f),
                                                       "Location: 52.52 13.405 0 0 0",
                                                       7,
                                                       13.405f,
                                                       52.52f,
                                                       true},
                                           RoutineCase{"disabled",
                                                       false,
                                                       {Status::Running},
                                                       Fix(52.52f, 13.405f),
                                                       "Location service is not enabled!",
                                                       5,
                                                       LonDefault,
                                                       LatDefault,
                                                       false},
                                           RoutineCase{"timed_out_after_twenty_waits",
                                                       true,
                                                       {Status::Initializing},
                                                       Fix(52.52f, 13.405f),
                                                       "Timed out",
                                                       25,
                                                       LonDefault,
                                                       LatDefault,
                                                       false},
                                           RoutineCase{"running_on_the_last_wait_is_still_too_late", true,
                                                       std::vector<Status>(20, Status::Initializing),
                                                       Fix(52.52f, 13.405f), "Timed out", 25, LonDefault, LatDefault,
                                                       false},
                                           RoutineCase{"failed",
                                                       true,
                                                       {Status::Initializing, Status::Failed},
                                                       Fix(52.52f, 13.405f),
                                                       "Unable to determine device location",
                                                       6,
                                                       LonDefault,
                                                       LatDefault,
                                                       false},
                                           RoutineCase{"fix_with_zero_longitude",
                                                       true,
                                                       {Status::Running},
                                                       Fix(52.52f, 0),
                                                       "Location: 52.52 0 0 0 0",
                                                       5,
                                                       LonDefault,
                                                       LatDefault,
                                                       true},
                                           RoutineCase{"fix_with_zero_latitude",
                                                       true,
                                                       {Status::Running},
                                                       Fix(0, 13.405f),
                                                       "Location: 0 13.405 0 0 0",
                                                       5,
                                                       LonDefault,
                                                       LatDefault,
                                                       true},
                                           RoutineCase{"stopped_taken_as_success",
                                                       true,
                                                       {Status::Stopped},
                                                       Fix(0, 0),
                                                       "Location: 0 0 0 0 0",
                                                       5,
                                                       LonDefault,
                                                       LatDefault,
                                                       true}),
                         vornik::testing::ByName{});

TEST(GPSManager, DefaultsAreTheFallbackPosition) {
  EXPECT_FLOAT_EQ(GPSManager::DefaultLongitude, 11.453735f);
  EXPECT_FLOAT_EQ(GPSManager::DefaultLatitude, 48.814293f);
}

TEST(GPSManager, AsksForThePermissionOnlyWhenItIsNotGrantedAndGoesOnWithoutTheAnswer) {
  for (bool granted : {true, false}) {
    SCOPED_TRACE(granted ? "granted" : "not granted");
    LogCapture log;
    ui::Runtime runtime;
    Permissions permissions(granted);
    location::NotEnabledLocationService service;
    runtime.GetServices().location = &service;
    runtime.GetServices().permission = &permissions;
    runtime.Root().CreateChild("gps").AddComponent<GPSManager>();
    runtime.Step(Frame);
    EXPECT_EQ(permissions.asked, std::vector<std::string>{"android.permission.ACCESS_FINE_LOCATION"});
    EXPECT_EQ(permissions.requested, granted ? std::vector<std::string>{}
                                             : std::vector<std::string>{"android.permission.ACCESS_FINE_LOCATION"});
    for (int i = 0; i < 301; ++i) runtime.Step(Frame);
    EXPECT_TRUE(log.Contains("Location service is not enabled!"));
  }
}

// The runtime is given neither a location nor a permission service here, and the routine still has
// to write its line, exactly once.
TEST(GPSManager, NoLocationServiceCountsAsNotEnabled) {
  LogCapture log;
  ui::Runtime runtime;
  runtime.Root().CreateChild("gps").AddComponent<GPSManager>();
  for (int i = 0; i < 302; ++i) runtime.Step(Frame);
  EXPECT_EQ(log.Count("Location service is not enabled!"), 1u);
}

}  // namespace
}  // namespace vornik::vehicle

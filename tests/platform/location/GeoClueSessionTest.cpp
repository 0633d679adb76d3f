/*
 * Replays scripted steps against a GeoClueSession and compares the status and last fix it ends
 * with. A table row gives the steps and the expected outcome, and one parameterised test feeds the
 * steps in order, giving a fix or failure the session number it belongs to. Two plain tests check
 * the session numbers themselves and the conversion of raw GeoClue values into a LocationFix.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "platform/location/GeoClueSession.h"
#include "support/CaseName.h"

namespace vornik::location {
namespace {

using Status = LocationServiceStatus;

const char* Name(Status s) {
  switch (s) {
    case Status::Stopped:
      return "Stopped";
    case Status::Initializing:
      return "Initializing";
    case Status::Running:
      return "Running";
    case Status::Failed:
      return "Failed";
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can warn
  // when a new status is not handled above.
  return "?";
}

// The longitude is fixed because the session cases compare only the latitude.
LocationFix At(float lat) {
  LocationFix fix;
  fix.latitude = lat;
  fix.longitude = 11;
  return fix;
}

// A step of a GeoClue session: what happened, with the session number it concerns
// (0: the current one, -1: the one before it).
struct Step {
  enum Kind { Start, Located, Failed, Stop } kind;
  int age = 0;
  float latitude = 0;
};

struct SessionCase {
  std::string name;
  std::vector<Step> steps;
  Status status;
  float latitude;  // of the last fix
};

class GeoClueSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(GeoClueSessionTest, MapsGeoClueOutcomesOntoTheFourStatuses) {
  const SessionCase& c = GetParam();
  GeoClueSession session;
  for (const Step& step : c.steps) {
    // Worked out before the step acts, from the number current at that moment. Age 0 subtracts 0;
    // age -1 subtracts 1, so with a current number of 5 the step reports for 4. Negating first
    // keeps the cast to unsigned from wrapping.
    const std::uint64_t id = session.Current() - static_cast<std::uint64_t>(-step.age);
    switch (step.kind) {
      case Step::Start:
        session.Start();
        break;
      case Step::Located:
        session.Located(id, At(step.latitude));
        break;
      case Step::Failed:
        session.Failed(id);
        break;
      case Step::Stop:
        session.Stop();
        break;
    }
  }
  // Comparing names makes a failure print words, and the std::string makes it compare characters
  // instead of pointers.
  EXPECT_EQ(Name(session.Status()), std::string(Name(c.status)));
  EXPECT_EQ(session.LastFix().latitude, c.latitude);
}

// {Step::Failed} leaves age and latitude at 0 and so concerns the current number. The late answer
// carries 47 while the row expects 0, so a fix wrongly taken from the older session would show.
INSTANTIATE_TEST_SUITE_P(
    Sessions, GeoClueSessionTest,
    ::testing::Values(
        SessionCase{"not_started", {}, Status::Stopped, 0},
        SessionCase{"started", {{Step::Start}}, Status::Initializing, 0},
        SessionCase{"located", {{Step::Start}, {Step::Located, 0, 48}}, Status::Running, 48},
        SessionCase{"moved", {{Step::Start}, {Step::Located, 0, 48}, {Step::Located, 0, 49}}, Status::Running, 49},
        SessionCase{"refused", {{Step::Start}, {Step::Failed}}, Status::Failed, 0},
        SessionCase{"failure_after_a_fix_keeps_it",
                    {{Step::Start}, {Step::Located, 0, 48}, {Step::Failed}},
                    Status::Failed,
                    48},
        SessionCase{
            "stopped_keeps_the_fix", {{Step::Start}, {Step::Located, 0, 48}, {Step::Stop}}, Status::Stopped, 48},
        SessionCase{
            "answer_after_stop_is_dropped", {{Step::Start}, {Step::Stop}, {Step::Located, 0, 48}}, Status::Stopped, 0},
        SessionCase{"failure_after_stop_is_dropped", {{Step::Start}, {Step::Stop}, {Step::Failed}}, Status::Stopped, 0},
        SessionCase{"restart_after_failure", {{Step::Start}, {Step::Failed}, {Step::Start}}, Status::Initializing, 0},
        SessionCase{"late_answer_of_an_older_session",
                    {{Step::Start}, {Step::Stop}, {Step::Start}, {Step::Located, -1, 47}},
                    Status::Initializing,
                    0},
        SessionCase{"late_failure_of_an_older_session",
                    {{Step::Start}, {Step::Stop}, {Step::Start}, {Step::Located, 0, 48}, {Step::Failed, -1}},
                    Status::Running,
                    48},
        SessionCase{"start_while_running_changes_nothing",
                    {{Step::Start}, {Step::Located, 0, 48}, {Step::Start}},
                    Status::Running,
                    48}),
    vornik::testing::ByName{});

TEST(GeoClueSession, StartWhileRunningKeepsTheSessionNumber) {
  GeoClueSession session;
  const auto first = session.Start();
  // No fix has come in yet, so this covers a second start during Initializing; the table covers
  // one during Running.
  EXPECT_EQ(session.Start(), first);
  session.Stop();
  EXPECT_GT(session.Start(), first);
}

TEST(FixFromGeoClue, UnknownAltitudeIsZeroAndTheTimestampOneNumber) {
  // -DBL_MAX is the altitude that means unknown. The last two arguments are seconds and
  // microseconds: 250000 / 1000000 adds 0.25, which a float could not hold beside 1700000000.
  const LocationFix unknown = FixFromGeoClue(48.5, 11.25, -DBL_MAX, 20, 1700000000, 250000);
  EXPECT_FLOAT_EQ(unknown.latitude, 48.5f);
  EXPECT_FLOAT_EQ(unknown.longitude, 11.25f);
  EXPECT_EQ(unknown.altitude, 0.0f);
  EXPECT_FLOAT_EQ(unknown.horizontalAccuracy, 20.0f);
  EXPECT_DOUBLE_EQ(unknown.timestamp, 1700000000.25);
  EXPECT_FLOAT_EQ(FixFromGeoClue(0, 0, 412.5, 5, 0, 0).altitude, 412.5f);
}

}  // namespace
}  // namespace vornik::location

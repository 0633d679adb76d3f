/*
 * Checks the simulated car from two sides: the text document it gives out and the readings behind
 * it. Fixed readings are compared with literal documents, and they, like samples from long drives,
 * are also parsed back with the vehicle parser and matched field by field. The remaining tests
 * step simulations made from fixed seeds, so a failure can be repeated, and look at ranges, at the
 * change from one step to the next, and at how distance, fuel and seed relate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "sim/CarSimulation.h"
#include "vehicle/CarDataParser.h"

namespace vornik::sim {
namespace {

// -100 lies outside the ranges checked below, whose lowest value is -9, so a field that comes back
// as -100 cannot match a reading.
constexpr vehicle::CarValues Unset{-100, -100, -100, -100, -100, -100, -100};

// Parses the document and checks it against the reading it was made from.
void ExpectDocumentOf(const CarReading& r, const std::string& document) {
  const vehicle::CarDataParse parse = vehicle::ParseCarData(document, Unset);
  // A failed ASSERT leaves this helper but not the test that called it; a caller that must stop
  // has to wrap the call, as the long drive does.
  ASSERT_TRUE(parse.complete) << parse.error << " in " << document;
  EXPECT_EQ(parse.values.FuelAmount_01, r.fuel);
  EXPECT_EQ(parse.values.CurrentSpeed_02, r.speed);
  EXPECT_EQ(parse.values.GPSLocation_03_1, r.latitude);
  EXPECT_EQ(parse.values.GPSLocation_03_2, r.longitude);
  EXPECT_EQ(parse.values.Temperature_04, r.temperature);
  EXPECT_EQ(parse.values.KMOverall_05, r.kmOverall);
  EXPECT_EQ(parse.values.AverageSpeed_06, r.averageSpeed);
}

TEST(CarSimulation, StartDocumentIsTheExampleText) {
  // The comparison is exact, so the spelling "AverageSpeeed" and the two spaces after 48:11 are
  // part of the expected text.
  EXPECT_EQ(CarSimulation(1).Document(),
            "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033"
            "AverageSpeeed#06:64");
}

TEST(CarSimulation, DocumentPadsEveryValueToItsSlice) {
  struct Case {
    CarReading reading;
    std::string document;
  };
  // Lowest values, highest values and short ones. Numbers are padded on the left, fuel to 3
  // characters, speeds and temperature to 2, the odometer to 5; the location is padded on the
  // right to 7, so 47:6 gets three spaces.
  const Case cases[] = {
      {{0, 0, 47, 6, -9, 0, 0},
       "FuelAmount#01:  0CurrentSpeed#02: 0GPSLocation#03:47:6   Temperature#04:-9KMOverall#05:    0"
       "AverageSpeeed#06: 0"},
      {{750, 99, 55, 15, 99, 99999, 99},
       "FuelAmount#01:750CurrentSpeed#02:99GPSLocation#03:55:15  Temperature#04:99KMOverall#05:99999"
       "AverageSpeeed#06:99"},
      {{7, 5, 50, 9, 3, 12, 8},
       "FuelAmount#01:  7CurrentSpeed#02: 5GPSLocation#03:50:9   Temperature#04: 3KMOverall#05:   12"
       "AverageSpeeed#06: 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(CarSimulation::Document(c.reading), c.document);
    ExpectDocumentOf(c.reading, c.document);
  }
}

TEST(CarSimulation, LongDriveAlwaysGivesCompleteDocumentsWithinRange) {
  for (const std::uint64_t seed : {1u, 2u, 77u}) {
    SCOPED_TRACE(seed);
    CarSimulation car(seed);
    std::set<int> speeds, fuels, latitudes, longitudes;
    // Read before the first step, so that step's distance is checked as well.
    int previousKm = car.Reading().kmOverall;
    bool refilled = false, stopped = false;
    // 400 hours of driving in 10 s steps, with a few odd step sizes in between.
    for (int i = 0; i < 144000; ++i) {
      const CarReading before = car.Reading();
      // Every thousandth step, the first included, lasts 13 ms, so a tiny step is mixed in with
      // the long ones.
      car.Step(i % 1000 == 0 ? 0.013 : 10.0);
      const CarReading r = car.Reading();
      ASSERT_GE(r.fuel, 0);
      ASSERT_LE(r.fuel, 750);
      ASSERT_GE(r.speed, 0);
      ASSERT_LE(r.speed, 99);
      ASSERT_GE(r.latitude, 47);
      ASSERT_LE(r.latitude, 55);
      ASSERT_GE(r.longitude, 6);
      ASSERT_LE(r.longitude, 15);
      ASSERT_GE(r.temperature, -9);
      ASSERT_LE(r.temperature, 99);
      ASSERT_GE(r.kmOverall, 0);
      ASSERT_LE(r.kmOverall, 99999);
      ASSERT_GE(r.averageSpeed, 0);
      ASSERT_LE(r.averageSpeed, 99);
      // The odometer only grows (or wraps), by what 10 s at most 99 km/h allow.
      const int km = r.kmOverall >= previousKm ? r.kmOverall - previousKm : r.kmOverall + 100000 - previousKm;
      // 10 s at 99 km/h is 0.275 km, so the whole-kilometre count can move by one at most. A wrap
      // from 99999 to 0 gives 0 + 100000 - 99999 = 1, while a count running backwards by one would
      // give 99999 and fail.
      ASSERT_LE(km, 1);
      previousKm = r.kmOverall;
      ASSERT_LE(std::abs(r.temperature - before.temperature), 1);
      // A rise of a single unit is not taken for a refill.
      refilled = refilled || r.fuel > before.fuel + 1;
      stopped = stopped || r.speed == 0;
      speeds.insert(r.speed);
      fuels.insert(r.fuel);
      latitudes.insert(r.latitude);
      longitudes.insert(r.longitude);
      // Parsing is sampled: 1485 of the 144000 documents of each seed are read back.
      if (i % 97 == 0) {
        ASSERT_NO_FATAL_FAILURE(ExpectDocumentOf(r, car.Document()));
      }
    }
    // The drive is alive: speed and fuel vary, the tank gets refilled, the car moves.
    EXPECT_GT(speeds.size(), 50u);
    EXPECT_GT(fuels.size(), 300u);
    EXPECT_TRUE(refilled);
    EXPECT_TRUE(stopped);
    // A car that never left its first whole degrees would give 1 + 1 = 2, so at least two further
    // values must turn up.
    EXPECT_GT(latitudes.size() + longitudes.size(), 3u);
  }
}

TEST(CarSimulation, SameSeedSameDriveOtherSeedOtherDrive) {
  CarSimulation a(5), b(5), c(6);
  for (int i = 0; i < 600; ++i) {
    a.Step(1);
    b.Step(1);
    c.Step(1);
  }
  EXPECT_EQ(a.Document(), b.Document());
  EXPECT_NE(a.Document(), c.Document());
}

TEST(CarSimulation, DistanceFollowsSpeedAndFuelFollowsDistance) {
  CarSimulation car(3);
  const CarReading start = car.Reading();
  car.Step(3600);  // one hour
  const CarReading r = car.Reading();
  // A plain difference, unlike the one in the long drive: it holds as long as the odometer does
  // not wrap within this hour.
  const int km = r.kmOverall - start.kmOverall;
  EXPECT_GT(km, 5);
  EXPECT_LT(km, 100);
  // 1 per km, unless the tank was refilled on the way
  if (r.fuel <= start.fuel) {
    // Both sides are differences of whole-number readings, so they may disagree slightly: after 40
    // km a fuel drop of 38 to 42 passes.
    EXPECT_NEAR(start.fuel - r.fuel, km, 2);
  }
}

TEST(CarSimulation, NonPositiveStepsChangeNothing) {
  CarSimulation car(9);
  const std::string before = car.Document();
  car.Step(0);
  car.Step(-5);
  // NaN compares false with everything, so a guard written as "seconds <= 0" would let it through.
  // The document is compared once, after all three calls.
  car.Step(std::nan(""));
  EXPECT_EQ(car.Document(), before);
}

}  // namespace
}  // namespace vornik::sim

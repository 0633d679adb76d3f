#pragma once

#include <cstdint>
#include <string>

#include "platform/random/Random.h"

namespace vornik::sim {

// What the demo car reports, each value already in the range its slice of the car-data
// document can hold.
struct CarReading {
  int fuel = 0;          // 0..750, 3 characters
  int speed = 0;         // km/h 0..99, 2 characters
  int latitude = 0;      // 47..55 } together with ":" in 7 characters
  int longitude = 0;     // 6..15  }
  int temperature = 0;   // deg C -9..99, 2 characters
  int kmOverall = 0;     // 0..99999, 5 characters
  int averageSpeed = 0;  // km/h 0..99, 2 characters
};

// A demo car driving around southern Germany. Pure and repeatable: the same seed and
// the same sequence of Step calls give the same documents.
//
//   | value         | how it changes                                                  |
//   |---------------|-----------------------------------------------------------------|
//   | speed         | eases towards a target speed that is redrawn every 20-90 s      |
//   | kmOverall     | grows with speed x time; wraps at 100000 like an odometer       |
//   | fuel          | falls by 1 per km driven; refilled to 750 below 40              |
//   | averageSpeed  | follows speed with a time constant of 5 minutes                 |
//   | temperature   | slow random walk, pulled back towards 18 deg C                  |
//   | position      | moves along a wandering heading by the distance driven; turns   |
//   |               | back at the edge of lat 47..55 / long 6..15                     |
class CarSimulation {
 public:
  explicit CarSimulation(std::uint64_t seed);

  // Advances the car by `seconds` of driving (negative or NaN counts as 0); long spans
  // are simulated in steps of at most one second.
  void Step(double seconds);

  CarReading Reading() const;
  // The car-data document for the current reading.
  std::string Document() const;

  // The document of a car standing at the reading the simulation starts from.
  static CarReading StartReading();
  static std::string Document(const CarReading& reading);

 private:
  void StepOnce(double seconds);
  void StepSpeed(double seconds);
  void StepPosition(double km);

  Random random_;
  double speed_;
  double targetSpeed_;
  double secondsToNewTarget_ = 0;
  double kmOverall_;
  double fuel_;
  double averageSpeed_;
  double temperature_;
  double latitude_;
  double longitude_;
  double headingRadians_;
};

}  // namespace vornik::sim

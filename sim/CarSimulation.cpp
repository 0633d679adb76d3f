/*
 * Moves a simulated car through time and renders its state as a fixed-width text document. Step
 * cuts a time span into slices; each slice settles the speed first, then derives the distance from
 * which odometer, fuel and position follow. The state is kept as fractions and becomes whole
 * numbers only in Reading, so small changes add up between documents. Every random draw comes from
 * one generator, so adding or reordering draws changes all later values for a seed.
 */
#include "sim/CarSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "vehicle/CarDataParser.h"

namespace vornik::sim {
namespace {

constexpr double MaxFuel = 750, RefillBelow = 40, FuelPerKm = 1;
constexpr double MaxSpeed = 99, AccelerationKmhPerSecond = 3;
constexpr double AverageTimeConstant = 300;
constexpr double HomeTemperature = 18, MinTemperature = -9, MaxTemperature = 45;
// The upper bounds stay just below 56 and 16, so rounding down shows at most 55 and 15.
constexpr double MinLatitude = 47, MaxLatitude = 55.99, MinLongitude = 6, MaxLongitude = 15.99;
constexpr double KmPerDegreeLatitude = 111.2;
constexpr double OdometerWrap = 100000;

// Rounds down before the cast, which alone would cut towards zero: -0.5 becomes -1, not 0.
int Clamp(double value, int low, int high) { return std::clamp(static_cast<int>(std::floor(value)), low, high); }

// Right-aligned in `width` characters; the value is kept within what the width holds.
std::string Padded(int value, int width) {
  char buffer[16];
  // The width is only a minimum: 87 in three characters gets one leading space, but 1000 would
  // take four, so callers clamp first.
  std::snprintf(buffer, sizeof buffer, "%*d", width, value);
  return buffer;
}

}  // namespace

CarSimulation::CarSimulation(std::uint64_t seed) : random_(seed) {
  const CarReading start = StartReading();
  speed_ = start.speed;
  targetSpeed_ = start.speed;
  kmOverall_ = start.kmOverall;
  fuel_ = start.fuel;
  averageSpeed_ = start.averageSpeed;
  temperature_ = start.temperature;
  // Starts mid-degree, so the first documents still show 48 and 11 whichever way the car heads.
  latitude_ = start.latitude + 0.5;
  longitude_ = start.longitude + 0.5;
  headingRadians_ = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
}

CarReading CarSimulation::StartReading() { return CarReading{450, 87, 48, 11, 21, 86033, 64}; }

void CarSimulation::Step(double seconds) {
  // Written as a negation so that NaN, for which every comparison is false, returns here too.
  if (!(seconds > 0)) return;
  while (seconds > 0) {
    // 2.5 seconds run as slices of 1, 1 and 0.5.
    const double slice = std::min(seconds, 1.0);
    StepOnce(slice);
    seconds -= slice;
  }
}

void CarSimulation::StepOnce(double seconds) {
  StepSpeed(seconds);
  const double km = speed_ * seconds / 3600.0;
  kmOverall_ = std::fmod(kmOverall_ + km, OdometerWrap);
  fuel_ -= km * FuelPerKm;
  if (fuel_ < RefillBelow) fuel_ = MaxFuel;
  // The exponential makes the smoothing fit the slice length: over one second the average closes
  // about 0.33% of its gap to the speed.
  averageSpeed_ += (speed_ - averageSpeed_) * (1 - std::exp(-seconds / AverageTimeConstant));
  const double pull = (HomeTemperature - temperature_) * 0.0005 * seconds;
  temperature_ =
      std::clamp(temperature_ + pull + random_.Range(-0.02f, 0.02f) * seconds, MinTemperature, MaxTemperature);
  StepPosition(km);
}

void CarSimulation::StepSpeed(double seconds) {
  // The countdown starts at 0, so the very first slice draws a target.
  secondsToNewTarget_ -= seconds;
  if (secondsToNewTarget_ <= 0) {
    // Now and then the car stops (traffic light, parking), otherwise a new cruise speed.
    targetSpeed_ = random_.Range(0, 9) == 0 ? 0 : random_.Range(20, 99);
    secondsToNewTarget_ = random_.Range(20, 90);
  }
  const double maxChange = AccelerationKmhPerSecond * seconds;
  const double jitter = random_.Range(-0.5f, 0.5f) * seconds;
  // Jitter comes after the limit, so a one-second slice can change the speed by up to 3.5 km/h;
  // the clamp below stops it from going negative.
  speed_ += std::clamp(targetSpeed_ - speed_, -maxChange, maxChange) + jitter;
  speed_ = std::clamp(speed_, 0.0, MaxSpeed);
}

void CarSimulation::StepPosition(double km) {
  headingRadians_ += random_.Range(-0.05f, 0.05f);
  double latitude = latitude_ + km * std::cos(headingRadians_) / KmPerDegreeLatitude;
  // Degrees of longitude narrow away from the equator: at latitude 48.5 one is about 73.7 km,
  // against 111.2 for latitude.
  const double kmPerDegreeLongitude = KmPerDegreeLatitude * std::cos(latitude_ * std::numbers::pi / 180);
  double longitude = longitude_ + km * std::sin(headingRadians_) / kmPerDegreeLongitude;
  if (latitude < MinLatitude || latitude > MaxLatitude || longitude < MinLongitude || longitude > MaxLongitude) {
    headingRadians_ += std::numbers::pi;  // turn back at the edge of the map
    latitude = std::clamp(latitude, MinLatitude, MaxLatitude);
    longitude = std::clamp(longitude, MinLongitude, MaxLongitude);
  }
  latitude_ = latitude;
  longitude_ = longitude;
}

CarReading CarSimulation::Reading() const {
  CarReading reading;
  reading.fuel = Clamp(std::ceil(fuel_), 0, 750);  // a unit shows until it is used up
  reading.speed = Clamp(speed_, 0, 99);
  reading.latitude = Clamp(latitude_, 47, 55);
  reading.longitude = Clamp(longitude_, 6, 15);
  reading.temperature = Clamp(std::round(temperature_), -9, 99);
  reading.kmOverall = Clamp(kmOverall_, 0, 99999);
  reading.averageSpeed = Clamp(std::round(averageSpeed_), 0, 99);
  return reading;
}

std::string CarSimulation::Document() const { return Document(Reading()); }

std::string CarSimulation::Document(const CarReading& r) {
  using namespace vehicle;
  std::string position =
      std::to_string(std::clamp(r.latitude, 0, 99)) + ":" + std::to_string(std::clamp(r.longitude, 0, 99));
  // "48:11" gets two trailing spaces to fill its seven characters.
  position.resize(GpsWidth, ' ');
  std::string out;
  out.reserve(128);
  // Clamped again because callers may pass any reading, and one overlong number would shift all
  // the fields after it.
  out.append(fuelStr).append(Padded(std::clamp(r.fuel, 0, 999), FuelWidth));
  out.append(curSpStr).append(Padded(std::clamp(r.speed, 0, 99), CurSpWidth));
  out.append(gpsStr).append(position);
  out.append(tempStr).append(Padded(std::clamp(r.temperature, -9, 99), TempWidth));
  out.append(kmOvStr).append(Padded(std::clamp(r.kmOverall, 0, 99999), KmOvWidth));
  out.append(avSpStr).append(Padded(std::clamp(r.averageSpeed, 0, 99), AvSpWidth));
  return out;
}

}  // namespace vornik::sim

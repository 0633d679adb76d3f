#pragma once

#include <string>

#include "platform/clock/WallClock.h"

namespace vornik::dashboard {

// How old the car values on a dashboard are, as the line above its first tile says.
//
//   event                                        | state after   | line
//   ---------------------------------------------|---------------|-----------------------------
//   the dashboard is made                        | no data       | "Noch keine Daten vom Auto"
//   a reply read, at least one value taken       | received at t | "Stand: HH:MM:SS" (t, local)
//   a reply read, no value taken (unreadable)    | unchanged     | unchanged
//   HTTP error status or failed transfer         | unreachable   | "Auto nicht erreichbar"
//
// The values themselves are kept through a failure; only the line says the car is gone.
//
// Whether the tiles mark their car values as old (CarValuesStale), with the car-data
// interval I in seconds and the frame time since the newest reply that gave values:
//
//   situation                                    | marked
//   ---------------------------------------------|---------------------------------------
//   I = 0 (the interval is off)                  | never
//   no values yet                                | no: there is nothing to date
//   values, newest reply ≤ 2 × I ago             | no
//   values, newest reply > 2 × I ago             | yes, "veraltet, Stand HH:MM" (its time)
//   values, then "Auto nicht erreichbar"         | yes, from the failure on
//   the next reply that gives values             | no (the clock starts again)
struct CarDataAge {
  enum class State { NoData, Received, Unreachable };
  State state = State::NoData;
  TimeOfDay receivedAt;
  bool hasValues = false;         // whether a reply ever gave values
  double secondsSinceValues = 0;  // frame time since the newest reply that gave values

  // The state after a reply of which `valuesRead` values were taken, read at `now`.
  CarDataAge AfterReply(int valuesRead, TimeOfDay now) const;
  // The state after a request that failed (HTTP error status or transport failure).
  CarDataAge AfterFailure() const;
  // The state `deltaTime` seconds of frame time later.
  CarDataAge After(float deltaTime) const;

  friend bool operator==(const CarDataAge&, const CarDataAge&) = default;
};

// The line for a state: "Stand: 14:05:12" with two digits each.
std::string CarDataAgeText(const CarDataAge& age);

// Whether values of this age are marked as old, for a car-data interval in seconds.
bool CarValuesStale(const CarDataAge& age, float interval);
// What a reader hears after a marked tile's name: "veraltet, Stand 14:05".
std::string StaleValuesText(const CarDataAge& age);

}  // namespace vornik::dashboard

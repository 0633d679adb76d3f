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
struct CarDataAge {
  enum class State { NoData, Received, Unreachable };
  State state = State::NoData;
  TimeOfDay receivedAt;

  // The state after a reply of which `valuesRead` values were taken, read at `now`.
  CarDataAge AfterReply(int valuesRead, TimeOfDay now) const;
  // The state after a request that failed (HTTP error status or transport failure).
  CarDataAge AfterFailure() const;

  friend bool operator==(const CarDataAge&, const CarDataAge&) = default;
};

// The line for a state: "Stand: 14:05:12" with two digits each.
std::string CarDataAgeText(const CarDataAge& age);

}  // namespace vornik::dashboard

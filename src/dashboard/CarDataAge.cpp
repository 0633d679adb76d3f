/*
 * Turns the outcome of each car data request into a new state value, without changing the old one,
 * and formats that state as a German line.
 */
#include "dashboard/CarDataAge.h"

#include <cstdio>

namespace vornik::dashboard {

CarDataAge CarDataAge::AfterReply(int valuesRead, TimeOfDay now) const {
  if (valuesRead <= 0) return *this;
  return {State::Received, now};
}

// Carries the last receive time along, although the text for this state does not show it.
CarDataAge CarDataAge::AfterFailure() const { return {State::Unreachable, receivedAt}; }

std::string CarDataAgeText(const CarDataAge& age) {
  switch (age.state) {
    case CarDataAge::State::NoData:
      return "Noch keine Daten vom Auto";
    case CarDataAge::State::Unreachable:
      return "Auto nicht erreichbar";
    case CarDataAge::State::Received:
      break;
  }
  char line[32];
  std::snprintf(line, sizeof line, "Stand: %02d:%02d:%02d", age.receivedAt.hour, age.receivedAt.minute,
                age.receivedAt.second);
  return line;
}

}  // namespace vornik::dashboard

/*
 * Carries the age of the car values from one event to the next and words it in German. Each step
 * works on a copy and returns it, so a caller that drops the result loses the event.
 */
#include "dashboard/CarDataAge.h"

#include <cstdio>

namespace vornik::dashboard {

CarDataAge CarDataAge::AfterReply(int valuesRead, TimeOfDay now) const {
  // Unreachable stays as well: a reply that gave no values does not clear an earlier failure.
  if (valuesRead <= 0) return *this;
  return {State::Received, now, true, 0};
}

CarDataAge CarDataAge::AfterFailure() const {
  // The copy keeps receivedAt, which StaleValuesText still needs after a failure.
  CarDataAge next = *this;
  next.state = State::Unreachable;
  return next;
}

CarDataAge CarDataAge::After(float deltaTime) const {
  CarDataAge next = *this;
  next.secondsSinceValues += deltaTime;
  return next;
}

bool CarValuesStale(const CarDataAge& age, float interval) {
  if (interval <= 0 || !age.hasValues) return false;
  // At interval 30, 60 s is still fresh and 60.5 s is stale.
  return age.state == CarDataAge::State::Unreachable || age.secondsSinceValues > 2.0 * interval;
}

std::string StaleValuesText(const CarDataAge& age) {
  char text[40];
  std::snprintf(text, sizeof text, "veraltet, Stand %02d:%02d", age.receivedAt.hour, age.receivedAt.minute);
  return text;
}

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

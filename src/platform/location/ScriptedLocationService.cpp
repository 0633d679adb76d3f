/*
 * Plays back a scripted list of statuses: Start rewinds it, and reading Status itself moves it on,
 * so one extra read shifts the later answers.
 */
#include "platform/location/ScriptedLocationService.h"

namespace vornik::location {

void ScriptedLocationService::Start() {
  started_ = true;
  ++startCount_;
  next_ = 0;
}

LocationServiceStatus ScriptedLocationService::Status() const {
  if (!started_ || statuses_.empty()) return LocationServiceStatus::Stopped;
  const LocationServiceStatus status = statuses_[next_ < statuses_.size() ? next_ : statuses_.size() - 1];
  if (next_ < statuses_.size()) ++next_;
  return status;
}

}  // namespace vornik::location

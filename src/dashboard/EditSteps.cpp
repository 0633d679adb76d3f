/*
 * A bounded undo stack on a deque: new entries join at the back, and a full stack first drops its
 * front.
 */
#include "dashboard/EditSteps.h"

#include <utility>

namespace vornik::dashboard {

void EditSteps::Record(Tiles before) {
  if (steps_.size() == MaxSteps) steps_.pop_front();
  steps_.push_back(std::move(before));
}

std::optional<EditSteps::Tiles> EditSteps::TakeLast() {
  if (steps_.empty()) return std::nullopt;
  Tiles last = std::move(steps_.back());
  steps_.pop_back();
  return last;
}

}  // namespace vornik::dashboard

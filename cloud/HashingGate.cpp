/*
 * Counts running and waiting callers under one mutex; a turn taken in Enter is handed back by the
 * slot's destructor, so the gate must outlive its slots.
 */
#include "cloud/HashingGate.h"

#include <algorithm>

namespace vornik::cloud {

HashingGate::HashingGate(std::size_t maxRunning, std::size_t maxWaiting)
    : maxRunning_(std::max<std::size_t>(1, maxRunning)), maxWaiting_(maxWaiting) {}

HashingGate::Slot::~Slot() {
  if (gate_ != nullptr) {
    gate_->Leave();
  }
}

std::optional<HashingGate::Slot> HashingGate::Enter() {
  std::unique_lock lock(mutex_);
  if (running_ >= maxRunning_) {
    if (waiting_ >= maxWaiting_) {
      return std::nullopt;
    }
    ++waiting_;
    // The condition is checked again after each wake-up, since a newcomer may have taken the freed
    // turn first.
    turnFree_.wait(lock, [this] { return running_ < maxRunning_; });
    --waiting_;
  }
  ++running_;
  return std::optional<Slot>(std::in_place, this);
}

std::size_t HashingGate::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void HashingGate::Leave() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  turnFree_.notify_one();
}

}  // namespace vornik::cloud

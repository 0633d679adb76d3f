#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cloud/Store.h"

namespace vornik::cloud {

// One counter of failed sign-ins as a store keeps it.
struct FailureCounter {
  std::int64_t windowStartMs = 0;
  int count = 0;
  std::int64_t nextAllowedMs = 0;  // slow-down counters: no attempt before this
};

// The decision of Store::ReserveAttempt over the counters as they stand (`current[i]`
// belongs to `limits[i]`, nothing for a counter never hit). Pure; the stores run it inside
// the transaction that reads and writes the counters.
//
//   | counter    | failures in the open window | now            | verdict                          |
//   |------------|-----------------------------|----------------|----------------------------------|
//   | any        | below the limit             | any            | granted                          |
//   | lock-out   | at or past the limit        | any            | refused until the window closes  |
//   | slow-down  | at or past the limit        | < nextAllowed  | refused until nextAllowed        |
//   | slow-down  | at or past the limit        | >= nextAllowed | granted                          |
//   | any        | its window has closed       | any            | granted (counts from 0)          |
//
// A refusal answers the longest wait among the counters that refuse.
AttemptVerdict DecideAttempt(const std::vector<AttemptLimit>& limits,
                             const std::vector<std::optional<FailureCounter>>& current, std::int64_t nowMs,
                             std::int64_t windowMs);

// A counter after one more failure: a new window when the old one has closed; for a
// slow-down counter at or past its limit, the next wait (base, doubled per failure past
// the limit, capped).
FailureCounter WithFailure(const AttemptLimit& limit, const std::optional<FailureCounter>& current,
                           std::int64_t nowMs, std::int64_t windowMs);

// A counter after one reserved failure is given back (never below 0).
FailureCounter WithoutFailure(const FailureCounter& current, std::int64_t nowMs, std::int64_t windowMs);

}  // namespace vornik::cloud

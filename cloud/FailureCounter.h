#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/Store.h"

namespace vornik::cloud {

// One counter of failed sign-ins as a store keeps it.
struct FailureCounter {
  std::int64_t windowStartMs = 0;
  int count = 0;
  std::int64_t nextAllowedMs = 0;  // slow-down counters: no attempt before this
};

// The keys of the counters that sign-ins are held to: an address (in its normal form)
// from one client, an address from everyone, a device mark's hash, a client. The ones
// that count for an account are its address's (from anyone) and its marks'.
std::string AddressCounterKey(const std::string& normalEmail);
std::string AddressFromClientCounterKey(const std::string& normalEmail, const std::string& clientId);
std::string MarkCounterKey(const std::string& markHash);
std::string ClientCounterKey(const std::string& clientId);
// What a store's query for an account's counters binds, in this order: its address's key,
// the start of the keys of its address from one client, the start of a mark's key, and
// the entity id whose marks count.
std::vector<std::string> AccountCounterParams(const std::string& normalEmail, const std::string& entityId);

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
FailureCounter WithFailure(const AttemptLimit& limit, const std::optional<FailureCounter>& current, std::int64_t nowMs,
                           std::int64_t windowMs);

// A counter after one reserved failure is given back (never below 0).
FailureCounter WithoutFailure(const FailureCounter& current, std::int64_t nowMs, std::int64_t windowMs);

}  // namespace vornik::cloud

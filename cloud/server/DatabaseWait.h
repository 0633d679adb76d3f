#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cloud/ServiceLog.h"
#include "cloud/Store.h"
#include "cloud/StoreFactory.h"

namespace vornik::cloud {

// A server started by an init system or a container scheduler beside its database may
// come up first, so at start it waits for PostgreSQL: it tries to open the store, and
// after each failure pauses 0.5 s, 1 s, 2 s, ... at most 10 s, logging one line with the
// reason, until the wait limit (--db-wait-seconds) has passed. SQLite is a local file and
// is tried once.

using WaitDuration = std::chrono::milliseconds;

// The pause after `failedTries` failed tries (1, 2, ...) when `elapsed` of `limit` have
// passed: 0.5 s doubling, at most 10 s, and no longer than what is left, so that the
// last try falls on the limit. Nothing once the limit is reached: give up.
std::optional<WaitDuration> NextPause(int failedTries, WaitDuration elapsed, WaitDuration limit);

struct OpenedStore {
  std::unique_ptr<Store> store;  // nothing when giving up or stopped
  bool stopped = false;          // a stop signal came during a pause
  std::string failure;           // why it gave up, for the last line
};

struct StoreOpening {
  std::function<StoreResult<std::unique_ptr<Store>>()> open;  // fails while unreachable
  WaitDuration limit{0};
  std::function<WaitDuration()> elapsed;    // since the first try
  std::function<bool(WaitDuration)> pause;  // false: a stop was asked for
  ServiceLog log;                           // one line per failed try that another follows
};

// Tries `opening.open` until it succeeds, the limit has passed or a pause is stopped.
// A database of a newer schema is not waited for: that failure is the answer.
OpenedStore OpenWhenReachable(const StoreOpening& opening);

// The server's start: the store at `location`, waiting up to `waitSeconds` for
// PostgreSQL (a SQLite file is opened once; its failure is the failure); a pause ends
// early when one of `stopSignals` (blocked in the caller) arrives.
OpenedStore OpenStoreAtStart(const StoreLocation& location, const StoreTuning& tuning, int waitSeconds,
                             const sigset_t& stopSignals, const ServiceLog& log);

}  // namespace vornik::cloud

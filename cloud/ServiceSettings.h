#pragma once

#include <cstddef>
#include <cstdint>

#include "cloud/PasswordHasher.h"

namespace vornik::cloud {

// The service's policies; the defaults are the ones a deployment runs with.
struct ServiceSettings {
  PasswordHashLimits hashLimits = PasswordHashLimits::Interactive();
  // Argon2id hashes that may run at once and callers that may wait for a turn; past
  // that, sign-in and register answer 503 with Retry-After.
  std::size_t hashRunning = 2;
  std::size_t hashWaiting = 16;
  int busyRetryAfterSeconds = 1;

  std::int64_t sessionLifetimeMs = 24LL * 60 * 60 * 1000;

  // Failed sign-ins allowed per address and per client within one window.
  int maxFailuresPerAddress = 5;
  int maxFailuresPerClient = 20;
  std::int64_t failureWindowMs = 15LL * 60 * 1000;

  std::size_t maxObjectsPerEntity = 100;
  int leaderboardMaxCount = 100;
  int leaderboardMaxStart = 1'000'000;
};

}  // namespace vornik::cloud

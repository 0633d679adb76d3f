#pragma once

#include <cstddef>
#include <cstdint>

#include "cloud/PasswordHasher.h"
#include "common/AccountLimits.h"

namespace vornik::cloud {

// The service's policies; the defaults are the ones a deployment runs with.
struct ServiceSettings {
  PasswordHashLimits hashLimits = PasswordHashLimits::Interactive();
  // Argon2id hashes that may run at once and callers that may wait for a turn; past
  // that, sign-in and register answer 503 with Retry-After.
  std::size_t hashRunning = 2;
  std::size_t hashWaiting = 16;
  // Register hashes on a gate of its own, so that registrations cannot take the hashing
  // that sign-ins need; and registrations are counted per minute, from one client and
  // from all, past which register answers 429 until the minute ends.
  std::size_t registerHashRunning = 1;
  std::size_t registerHashWaiting = 4;
  int registerPerMinute = 60;
  int registerPerClientPerMinute = 5;
  std::int64_t registerWindowMs = 60LL * 1000;
  int busyRetryAfterSeconds = 1;

  std::int64_t sessionLifetimeMs = 24LL * 60 * 60 * 1000;
  // A remembered session (a sign-in that asks to stay signed in) lives this long from its
  // last use. Its end is moved on by a resume, and by any other use once it is more than
  // sessionTouchMs behind, so that a session in daily use costs no write per request.
  std::int64_t rememberedSessionLifetimeMs = 30LL * 24 * 60 * 60 * 1000;
  std::int64_t sessionTouchMs = 60LL * 60 * 1000;

  // Failed sign-ins within one window: for one address from one client, and from one
  // client over all addresses, past which that client is refused until the window ends;
  // for one address from all clients together, past which every further attempt waits
  // (1 s after the failure that reached it, doubling with each failure, at most
  // slowDownMaxMs), so that guesses from elsewhere slow the address down but cannot lock
  // its owner out.
  int maxFailuresPerAddress = 5;
  int maxFailuresPerClient = 20;
  int slowDownAfterFailures = 10;
  std::int64_t slowDownBaseMs = 1000;
  std::int64_t slowDownMaxMs = 60LL * 1000;
  std::int64_t failureWindowMs = 15LL * 60 * 1000;

  std::size_t maxObjectsPerEntity = account_limits::MaxObjectsPerAccount;
  // How long a deleted object's tombstone refuses stores based on a version before it.
  std::int64_t tombstoneLifetimeMs = 30LL * 24 * 60 * 60 * 1000;
  std::size_t maxCharactersPerAccount = 16;
  std::size_t maxStatisticNamesPerAccount = 32;
  // A new session past this many revokes the account's oldest.
  std::size_t maxSessionsPerAccount = 32;
  // Devices an account remembers by their marks; a new one past this revokes the oldest.
  std::size_t maxDeviceMarksPerAccount = 32;
  int leaderboardMaxCount = 100;
  int leaderboardMaxStart = 1'000'000;
};

}  // namespace vornik::cloud

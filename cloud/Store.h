#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cloud/CloudTypes.h"

namespace vornik::cloud {

// The database could not do what was asked (locked, read-only, disk full, server down).
// The service answers 503; nothing of the failed operation was applied.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection to the database broke while a transaction was being committed: the
// change may or may not have been applied, and nobody can tell from here. The service
// answers 503 `outcome_unknown`; every write it makes is safe to repeat.
class StoreOutcomeUnknown : public StoreUnavailable {
 public:
  using StoreUnavailable::StoreUnavailable;
};

// The database's disk is full (or the database is at its page cap): nothing was written,
// and only room made on that disk helps. The service answers 503 `unavailable` as for any
// store failure, marked `storageFull` for the program that hosts it.
class StoreFull : public StoreUnavailable {
 public:
  using StoreUnavailable::StoreUnavailable;
};

// The database was written by a newer version of this program (a schema this build
// does not know). Nothing can be done with it, and waiting does not help.
class StoreIncompatible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AccountRecord {
  std::string entityId;
  std::string entityType;
  std::string passwordHash;
};

struct NewAccount {
  std::string normalisedEmail;
  std::string passwordHash;
  std::string entityId;
  std::string entityType;
  std::int64_t createdAtMs = 0;
};

enum class CreateAccountOutcome { Created, Duplicate };

struct StoreObjectsOutcome {
  bool overLimit = false;  // the entity would hold more objects than allowed; nothing applied
  std::vector<ObjectEntryResult> results;
};

// NotOwner: another entity owns the character, or one whose id differs only in letter
// case. CharacterLimit, StatisticLimit: the entity would own more characters, or its
// characters more statistic names, than allowed. Nothing is applied unless Updated.
enum class UpdateStatisticsOutcome { Updated, NotOwner, CharacterLimit, StatisticLimit };

// A session looked up together with the objects of the entity the caller names.
struct SessionObjects {
  std::optional<std::string> sessionEntity;  // nothing: no unexpired session has the token
  std::vector<StoredObject> objects;         // only when the session's entity is the one named
};

// A write made for the holder of a session, whose unexpired session is looked up in the
// same step as the write; `nowMs` is also the write's time.
struct SessionCheck {
  std::string tokenHash;
  std::int64_t nowMs = 0;
};

struct SessionStoreOutcome {
  std::optional<std::string> sessionEntity;  // nothing: no unexpired session has the token
  StoreObjectsOutcome stored;                // applied only when the session is the entity's
};

struct SessionStatisticsOutcome {
  std::optional<std::string> sessionEntity;  // nothing: no unexpired session has the token
  UpdateStatisticsOutcome updated = UpdateStatisticsOutcome::Updated;  // only with a session
};

// Takes the outcome of a write handed on: no failure and the outcome, or the failure the
// blocking form would have thrown (StoreUnavailable and its kinds) and an empty outcome.
template <class T>
using StoreCompletion = std::function<void(std::exception_ptr failure, T outcome)>;

struct PerAccountLimits {
  std::size_t characters = 16;      // character ids an entity owns, its own id included
  std::size_t statisticNames = 32;  // distinct statistic names over all its characters
};

// One counter of failed sign-ins that an attempt is held to. Past `maxFailures` in one
// window, a lock-out counter (slowDownBaseMs 0) refuses every attempt until the window
// closes; a slow-down counter lets one attempt through after each wait, the wait being
// slowDownBaseMs after the failure that reached the limit and doubling with each further
// failure, up to slowDownMaxMs.
struct AttemptLimit {
  std::string key;
  int maxFailures = 0;
  std::int64_t slowDownBaseMs = 0;
  std::int64_t slowDownMaxMs = 0;
};

struct AttemptVerdict {
  bool granted = false;
  std::int64_t retryAfterMs = 0;  // when refused: until the counter that refused lets an attempt through
  bool slowedDown = false;        // when refused: a slow-down counter is among those that refuse
};

// Everything the service keeps, sessions and rate-limit counters included, so that the
// server holds no state of its own. Every operation is atomic; a failure throws
// StoreUnavailable and changes nothing, except StoreOutcomeUnknown, after which the
// operation may have been applied as a whole. Implementations are safe to use from many threads.
class Store {
 public:
  virtual ~Store() = default;

  // Creates the account and the entity's default character (its own id).
  virtual CreateAccountOutcome CreateAccount(const NewAccount& account) = 0;
  virtual std::optional<AccountRecord> FindAccount(const std::string& normalisedEmail) = 0;
  // Sets the account's password hash to `newHash` if it is still `oldHash`.
  virtual void ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                   const std::string& newHash) = 0;

  // Also revokes the entity's oldest sessions past `maxSessions`, in the same step.
  virtual void CreateSession(const std::string& tokenHash, const std::string& entityId, std::int64_t expiresAtMs,
                             std::size_t maxSessions) = 0;
  // The entity of an unexpired session.
  virtual std::optional<std::string> FindSession(const std::string& tokenHash, std::int64_t nowMs) = 0;
  virtual void DeleteExpiredSessions(std::int64_t nowMs) = 0;

  // Device marks: issued to a device at a successful sign-in, they tell a later sign-in
  // from that device for the same account apart from a stranger's. Also revokes the
  // entity's oldest marks past `maxMarks`, in the same step.
  virtual void CreateDeviceMark(const std::string& markHash, const std::string& entityId, std::size_t maxMarks) = 0;
  // The entity a mark was issued for.
  virtual std::optional<std::string> FindDeviceMark(const std::string& markHash) = 0;

  // Fixed-window counters of failed sign-ins (a window opens with its first failure and
  // lasts `windowMs`). ReserveAttempt is the check and the count in one atomic step: it
  // refuses when any counter does (see AttemptLimit) and otherwise counts one failure on
  // every counter at once, so that concurrent attempts can never get more password
  // checks than the limits allow. An attempt that turns out not to be a failure gives its
  // reservation back with ReleaseAttempt, or clears a counter with ClearFailures.
  virtual AttemptVerdict ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                        std::int64_t windowMs) = 0;
  virtual void ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs, std::int64_t windowMs) = 0;
  virtual void ClearFailures(const std::string& key) = 0;

  // Applies all entries in one transaction, in order. Storing keeps an object's place in
  // the creation order; deleting and storing again gives it a new place.
  virtual StoreObjectsOutcome StoreObjects(const std::string& entityId, const std::vector<ObjectEntry>& entries,
                                           std::size_t maxObjects, std::int64_t nowMs) = 0;
  // All objects of the entity in the order they were first created.
  virtual std::vector<StoredObject> ReadObjects(const std::string& entityId) = 0;
  // FindSession and, when the session is `entityId`'s, ReadObjects, from one snapshot of
  // the database (a read of one's own objects takes one round trip, not two).
  virtual SessionObjects ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                            const std::string& entityId) {
    SessionObjects read{FindSession(tokenHash, nowMs), {}};
    if (read.sessionEntity == entityId) {
      read.objects = ReadObjects(entityId);
    }
    return read;
  }

  // Claims the character for the entity when nobody owns it (nor one whose id differs
  // only in letter case, see FoldCharacterId) and the limits allow, then sets the values.
  virtual UpdateStatisticsOutcome UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                   const StatisticValues& values, std::int64_t nowMs,
                                                   const PerAccountLimits& limits) = 0;
  // The writes of a session's holder, handed on: FindSession and, when the session is the
  // caller's (StoreObjects: `entityId`'s), the write, with `done` called once when its
  // outcome is durable. A store with a writer thread of its own checks the session in the
  // write's transaction and calls `done` from that thread after the commit, so that no
  // thread waits for it; these defaults run both steps on the caller's thread, one after
  // the other, and call `done` before they return.
  virtual void StoreSessionObjects(const SessionCheck& session, const std::string& entityId,
                                   std::vector<ObjectEntry> entries, std::size_t maxObjects,
                                   StoreCompletion<SessionStoreOutcome> done) {
    SessionStoreOutcome outcome;
    try {
      outcome.sessionEntity = FindSession(session.tokenHash, session.nowMs);
      if (outcome.sessionEntity == entityId) {
        outcome.stored = StoreObjects(entityId, entries, maxObjects, session.nowMs);
      }
    } catch (...) {
      return done(std::current_exception(), {});
    }
    done(nullptr, std::move(outcome));
  }
  virtual void UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId,
                                       StatisticValues values, const PerAccountLimits& limits,
                                       StoreCompletion<SessionStatisticsOutcome> done) {
    SessionStatisticsOutcome outcome;
    try {
      outcome.sessionEntity = FindSession(session.tokenHash, session.nowMs);
      if (outcome.sessionEntity) {
        outcome.updated = UpdateStatistics(*outcome.sessionEntity, characterId, values, session.nowMs, limits);
      }
    } catch (...) {
      return done(std::current_exception(), {});
    }
    done(nullptr, std::move(outcome));
  }

  // Value descending, ties by the earlier update; positions count from 0.
  virtual std::vector<LeaderboardRow> ReadLeaderboard(const std::string& statistic, int startPosition,
                                                      int maxCount) = 0;

  // Cheap round trip to the database, for health checks.
  virtual void Ping() = 0;
  // The database's own consistency check; an empty text when it passes.
  virtual std::string CheckIntegrity() = 0;
};

}  // namespace vornik::cloud

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudTypes.h"
#include "common/Expected.h"

namespace vornik::cloud {

// Why a store operation failed. Unavailable: the database could not do what was asked
// (locked, read-only, server down); the service answers 503 and nothing of the failed
// operation was applied. Full: the same for want of room on the database's disk (or the
// database is at its page cap); only room made on that disk helps, and the service marks
// its answer `storageFull` for the program that hosts it. OutcomeUnknown: the connection
// broke while a transaction was being committed, so the change may or may not have been
// applied and nobody can tell from here; the service answers 503 `outcome_unknown`, and
// every write it makes is safe to repeat. Incompatible: the database was written by a
// newer version of this program (a schema this build does not know); nothing can be done
// with it, and waiting does not help.
struct StoreError {
  enum class Kind { Unavailable, Full, OutcomeUnknown, Incompatible };
  Kind kind = Kind::Unavailable;
  std::string message;
};

template <class T>
using StoreResult = Expected<T, StoreError>;

struct AccountRecord {
  std::string entityId;
  std::string entityType;
  std::string passwordHash;
  std::string normalisedEmail;
};

// A session as made at a sign-in. A remembered one lives from its last use on (see
// CloudService::Resume), an ordinary one from the sign-in; only the token's hash is kept.
struct NewSession {
  std::string tokenHash;
  std::string entityId;
  std::int64_t createdAtMs = 0;
  std::int64_t expiresAtMs = 0;
  bool remembered = false;
};

// An unexpired session as a lookup finds it.
struct SessionRecord {
  std::string entityId;
  std::int64_t expiresAtMs = 0;
  bool remembered = false;
  bool operator==(const SessionRecord&) const = default;
};

// Everything the service holds for one account, for the account's owner to take away.
// Secrets (the password's hash, session and mark hashes) stay out of it.
struct AccountExport {
  struct Tombstone {
    std::string name;
    std::int64_t version = 0;
    std::int64_t deletedAtMs = 0;
  };
  struct Statistic {
    std::string characterId;
    std::string name;
    int value = 0;
    std::int64_t updatedAtMs = 0;
  };
  struct Session {
    std::int64_t createdAtMs = 0;
    std::int64_t lastUsedAtMs = 0;
    std::int64_t expiresAtMs = 0;
    bool remembered = false;
  };
  // A kept version of an object (see Store::ReadHistory). A deletion's has no data, nor
  // has a live object's current version, whose data is the object's (so the export holds
  // each text once).
  struct Version {
    std::string name;
    std::int64_t version = 0;
    std::int64_t changedAtMs = 0;
    bool deleted = false;
    bool current = false;
    std::optional<std::string> data;
  };
  struct FailureWindow {
    std::int64_t windowStartMs = 0;
    int count = 0;
  };
  std::string normalisedEmail;
  std::string entityId;
  std::string entityType;
  std::int64_t createdAtMs = 0;
  std::vector<StoredObject> objects;          // in creation order
  std::vector<Tombstone> tombstones;          // deletions not yet purged, by name
  std::vector<Version> history;               // the kept versions, by name, oldest first
  std::vector<std::string> characters;        // the character ids it owns, its own first
  std::vector<Statistic> statistics;          // its characters' leaderboard entries
  std::vector<Session> sessions;              // oldest first
  std::size_t deviceMarks = 0;                // devices it knows by their marks
  std::vector<FailureWindow> signInFailures;  // failed sign-ins counted for its address and marks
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
  // Entries whose base version is stale (see ObjectEntry); any of them: nothing applied.
  std::vector<ObjectConflict> conflicts = {};
};

// NotOwner: another entity owns the character, or one whose id differs only in letter
// case. CharacterLimit, StatisticLimit: the entity would own more characters, or its
// characters more statistic names, than allowed. Nothing is applied unless Updated.
enum class UpdateStatisticsOutcome { Updated, NotOwner, CharacterLimit, StatisticLimit };

// A session looked up together with the objects of the entity the caller names.
struct SessionObjects {
  std::optional<SessionRecord> session;  // nothing: no unexpired session has the token
  std::vector<StoredObject> objects;     // only when the session's entity is the one named
};

// A session looked up together with what moved among the objects of the entity the
// caller names since a change mark (see ReadSessionChanges).
struct SessionChanges {
  std::optional<SessionRecord> session;  // nothing: no unexpired session has the token
  ObjectChanges changes;                 // only when the session's entity is the one named
};

// A write made for the holder of a session, whose unexpired session is looked up in the
// same step as the write; `nowMs` is also the write's time. A remembered session that
// ends before `touchBelowMs` is touched on the way (TouchSession, to
// `rememberedExpiresAtMs`), whether or not the write is applied, so that a session in
// use lives on.
struct SessionCheck {
  std::string tokenHash;
  std::int64_t nowMs = 0;
  std::int64_t rememberedExpiresAtMs = 0;
  std::int64_t touchBelowMs = 0;

  bool Touches(const SessionRecord& session) const { return session.remembered && session.expiresAtMs < touchBelowMs; }
};

struct SessionStoreOutcome {
  std::optional<std::string> sessionEntity;  // nothing: no unexpired session has the token
  StoreObjectsOutcome stored;                // applied only when the session is the entity's
};

struct SessionStatisticsOutcome {
  std::optional<std::string> sessionEntity;                            // nothing: no unexpired session has the token
  UpdateStatisticsOutcome updated = UpdateStatisticsOutcome::Updated;  // only with a session
};

// Takes the outcome of a write handed on (Store::StoreSessionObjects).
template <class T>
using StoreCompletion = std::function<void(StoreResult<T>)>;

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
// server holds no state of its own. Every operation is atomic; a failure (a StoreError)
// changes nothing, except OutcomeUnknown, after which the operation may have been
// applied as a whole. Implementations are safe to use from many threads.
class Store {
 public:
  virtual ~Store() = default;

  // Creates the account and the entity's default character (its own id).
  virtual StoreResult<CreateAccountOutcome> CreateAccount(const NewAccount& account) = 0;
  virtual StoreResult<std::optional<AccountRecord>> FindAccount(const std::string& normalisedEmail) = 0;
  // Sets the account's password hash to `newHash` if it is still `oldHash`.
  virtual StoreResult<void> ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                                const std::string& newHash) = 0;

  // Also revokes the entity's oldest sessions past `maxSessions`, of either kind, in the
  // same step.
  virtual StoreResult<void> CreateSession(const NewSession& session, std::size_t maxSessions) = 0;
  // An unexpired session.
  virtual StoreResult<std::optional<SessionRecord>> FindSession(const std::string& tokenHash, std::int64_t nowMs) = 0;
  // Marks an unexpired session used at `nowMs` and, when it is remembered, moves its end
  // to `rememberedExpiresAtMs`; answers it as it is afterwards.
  virtual StoreResult<std::optional<SessionRecord>> TouchSession(const std::string& tokenHash, std::int64_t nowMs,
                                                                 std::int64_t rememberedExpiresAtMs) = 0;
  // Revokes the session; one that does not exist is already revoked.
  virtual StoreResult<void> DeleteSession(const std::string& tokenHash) = 0;
  virtual StoreResult<void> DeleteExpiredSessions(std::int64_t nowMs) = 0;

  // The account of an entity id.
  virtual StoreResult<std::optional<AccountRecord>> FindAccountOfEntity(const std::string& entityId) = 0;
  // Everything kept for the account, read from one snapshot; nothing when it is gone.
  virtual StoreResult<std::optional<AccountExport>> ExportAccount(const std::string& entityId) = 0;
  // Deletes the account and every row that is its (objects, tombstones, characters with
  // their statistics, sessions, device marks, the failure counters of its address and
  // marks) in one transaction, if its password hash is still `passwordHash`; answers
  // whether it did.
  virtual StoreResult<bool> DeleteAccount(const std::string& entityId, const std::string& passwordHash) = 0;

  // Device marks: issued to a device at a successful sign-in, they tell a later sign-in
  // from that device for the same account apart from a stranger's. Also revokes the
  // entity's oldest marks past `maxMarks`, in the same step.
  virtual StoreResult<void> CreateDeviceMark(const std::string& markHash, const std::string& entityId,
                                             std::size_t maxMarks) = 0;
  // The entity a mark was issued for.
  virtual StoreResult<std::optional<std::string>> FindDeviceMark(const std::string& markHash) = 0;

  // Fixed-window counters of failed sign-ins (a window opens with its first failure and
  // lasts `windowMs`). ReserveAttempt is the check and the count in one atomic step: it
  // refuses when any counter does (see AttemptLimit) and otherwise counts one failure on
  // every counter at once, so that concurrent attempts can never get more password
  // checks than the limits allow. An attempt that turns out not to be a failure gives its
  // reservation back with ReleaseAttempt, or clears a counter with ClearFailures.
  virtual StoreResult<AttemptVerdict> ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                                     std::int64_t windowMs) = 0;
  virtual StoreResult<void> ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs,
                                           std::int64_t windowMs) = 0;
  virtual StoreResult<void> ClearFailures(const std::string& key) = 0;

  // Applies all entries in one transaction, in order, or none of them. Storing keeps an
  // object's place in the creation order; deleting and storing again gives it a new
  // place. Every change moves the object to its next version; a deletion leaves a
  // tombstone of its version and time, which counts against no cap. A store that changes
  // anything moves the entity's change mark on by one, and the history keeps each new
  // version (limits::HistoryVersionsMax per object; HistoryRowsPerAccount versions and
  // HistoryBytesPerAccount bytes per entity, the oldest dropped first; a tombstone's
  // versions go with it). Tombstones older
  // than `tombstonesSinceMs` count as gone (and the entity's are purged in the same step).
  //
  //   entry              | object at v        | tombstone at t           | neither
  //   -------------------|--------------------|--------------------------|------------------
  //   store, no base     | replaced, v+1      | created, t+1             | created, 1
  //   store, base v      | replaced, v+1      | -                        | -
  //   store, base b != v | same data: ok at v | base t: created, t+1     | deleted (version 0)
  //                      | else conflict      | else deleted             |
  //   delete, no base    | deleted, v+1       | not found, t             | not found, 0
  //   delete, base v     | deleted, v+1       | not found, t             | not found, 0
  //   delete, base != v  | conflict           |                          |
  virtual StoreResult<StoreObjectsOutcome> StoreObjects(const std::string& entityId,
                                                        const std::vector<ObjectEntry>& entries, std::size_t maxObjects,
                                                        std::int64_t nowMs, std::int64_t tombstonesSinceMs) = 0;
  // Removes the tombstones of every entity made before `beforeMs`.
  virtual StoreResult<void> PurgeTombstones(std::int64_t beforeMs) = 0;
  // All objects of the entity in the order they were first created.
  virtual StoreResult<std::vector<StoredObject>> ReadObjects(const std::string& entityId) = 0;
  // FindSession and, when the session is `entityId`'s, ReadObjects, from one snapshot of
  // the database (a read of one's own objects takes one round trip, not two).
  virtual StoreResult<SessionObjects> ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                                         const std::string& entityId) {
    SessionObjects read{TRY(FindSession(tokenHash, nowMs)), {}};
    if (read.session && read.session->entityId == entityId) {
      read.objects = TRY(ReadObjects(entityId));
    }
    return read;
  }

  // FindSession and, when the session is `entityId`'s, the entity's change mark and what
  // moved after `sinceMark`: the live objects and the tombstones whose last change came
  // later. When `sinceMark` is the mark, nothing more is read. From 0, from a mark the
  // entity never had, or from one older than a tombstone purged since, every live object
  // and tombstone is listed (`complete`). The mark is read first, so that what is listed
  // is never older than it.
  virtual StoreResult<SessionChanges> ReadSessionChanges(const std::string& tokenHash, std::int64_t nowMs,
                                                         const std::string& entityId, std::int64_t sinceMark) = 0;
  // The kept versions of one object, newest first (a deletion's among them while its
  // tombstone is kept); empty for a name with none.
  virtual StoreResult<std::vector<ObjectVersionInfo>> ReadHistory(const std::string& entityId,
                                                                  const std::string& name) = 0;
  // The data of one kept version; nothing when it is not kept or is a deletion.
  virtual StoreResult<std::optional<std::string>> ReadVersionData(const std::string& entityId, const std::string& name,
                                                                  std::int64_t version) = 0;

  // Claims the character for the entity when nobody owns it (nor one whose id differs
  // only in letter case, see FoldCharacterId) and the limits allow, then sets the values.
  virtual StoreResult<UpdateStatisticsOutcome> UpdateStatistics(const std::string& entityId,
                                                                const std::string& characterId,
                                                                const StatisticValues& values, std::int64_t nowMs,
                                                                const PerAccountLimits& limits) = 0;
  // The writes of a session's holder, handed on: FindSession and, when the session is the
  // caller's (StoreObjects: `entityId`'s), the write, with `done` called once when the
  // outcome is durable. A store with a writer thread of its own checks the session in the
  // write's transaction and calls `done` from that thread after the commit, so that no
  // thread waits for it; these defaults run both steps on the caller's thread, one after
  // the other, and call `done` before they return.
  virtual void StoreSessionObjects(const SessionCheck& session, const std::string& entityId,
                                   std::vector<ObjectEntry> entries, std::size_t maxObjects,
                                   std::int64_t tombstonesSinceMs, StoreCompletion<SessionStoreOutcome> done) {
    done([&]() -> StoreResult<SessionStoreOutcome> {
      const auto found = TRY(FindCheckedSession(session));
      SessionStoreOutcome outcome{found ? std::optional(found->entityId) : std::nullopt, {}};
      if (outcome.sessionEntity == entityId) {
        outcome.stored = TRY(StoreObjects(entityId, entries, maxObjects, session.nowMs, tombstonesSinceMs));
      }
      return outcome;
    }());
  }
  virtual void UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId,
                                       StatisticValues values, const PerAccountLimits& limits,
                                       StoreCompletion<SessionStatisticsOutcome> done) {
    done([&]() -> StoreResult<SessionStatisticsOutcome> {
      const auto found = TRY(FindCheckedSession(session));
      SessionStatisticsOutcome outcome{found ? std::optional(found->entityId) : std::nullopt, {}};
      if (outcome.sessionEntity) {
        outcome.updated = TRY(UpdateStatistics(*outcome.sessionEntity, characterId, values, session.nowMs, limits));
      }
      return outcome;
    }());
  }

  // FindSession, and TouchSession when the check says so (the defaults' first step).
  StoreResult<std::optional<SessionRecord>> FindCheckedSession(const SessionCheck& session) {
    auto found = TRY(FindSession(session.tokenHash, session.nowMs));
    if (found && session.Touches(*found)) {
      return TouchSession(session.tokenHash, session.nowMs, session.rememberedExpiresAtMs);
    }
    return found;
  }

  // Value descending, ties by the earlier update; positions count from 0.
  virtual StoreResult<std::vector<LeaderboardRow>> ReadLeaderboard(const std::string& statistic, int startPosition,
                                                                   int maxCount) = 0;

  // Cheap round trip to the database, for health checks.
  virtual StoreResult<void> Ping() = 0;
  // The database's own consistency check; an empty text when it passes.
  virtual StoreResult<std::string> CheckIntegrity() = 0;
};

}  // namespace vornik::cloud

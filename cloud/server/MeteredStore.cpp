/*
 * Wraps another store and reports to the metrics registry how long each operation took and which
 * kind of error it ended with, handing arguments and results through unchanged. Blocking
 * operations run as a lambda inside Timed, which measures the call on the caller's own thread. The
 * two operations that take a completion pass it through Counted instead, since their outcome is
 * known only when the inner store calls it. Both paths send failures to CountError, so an error
 * kind is counted alike whichever way it arrives.
 */
#include "cloud/server/MeteredStore.h"

#include <chrono>

namespace vornik::cloud {

using Work = MetricsRegistry::DatabaseWork;

// Ownership of the inner store passes to this object, while the registry stays the caller's and
// has to outlive it. `inner` must not be null: the methods below call through it without a check.
MeteredStore::MeteredStore(std::unique_ptr<Store> inner, MetricsRegistry& metrics)
    : inner_(std::move(inner)), metrics_(metrics) {}

// Runs `operation` at once on the calling thread and returns its result as it came. The caller
// picks the label, Read or Write; nothing here derives it. Lambdas that capture by reference are
// fine, because the operation has finished before Timed returns.
template <class Operation>
auto MeteredStore::Timed(Work work, Operation&& operation) -> decltype(operation()) {
  const auto start = std::chrono::steady_clock::now();
  // The duration is counted in a destructor, so it is recorded on the way out of Timed even when
  // the operation throws; in that case no error is counted, as there is no result to look at.
  // Durations are in seconds: a lookup that takes 3 ms is counted as about 0.003.
  struct Count {
    MetricsRegistry& metrics;
    Work work;
    std::chrono::steady_clock::time_point start;
    ~Count() {
      metrics.CountDatabase(work, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  } count{metrics_, work, start};
  auto result = operation();
  // Only a failed result is an error. One that is Ok but holds an empty optional or `false` adds
  // its duration and nothing else.
  if (!result.Ok()) {
    CountError(result.Error());
  }
  return result;
}

// Folds the store's error kinds into the registry's fewer ones. It only counts; the error itself
// still reaches the caller in the result.
void MeteredStore::CountError(const StoreError& error) {
  switch (error.kind) {
    case StoreError::Kind::OutcomeUnknown:
      metrics_.CountDatabaseError(MetricsRegistry::DatabaseError::OutcomeUnknown);
      break;
    case StoreError::Kind::Unavailable:
    // A full store is counted together with one that cannot be reached, so the metric alone does
    // not tell the two apart.
    case StoreError::Kind::Full:
      metrics_.CountDatabaseError(MetricsRegistry::DatabaseError::Unavailable);
      break;
    // Deliberately adds to no error counter; the operation's duration is still counted by Timed or
    // Counted.
    case StoreError::Kind::Incompatible:
      break;
  }
}

// A write handed on is timed from here to its completion, which may come on another
// thread.
template <class T>
StoreCompletion<T> MeteredStore::Counted(StoreCompletion<T> done) {
  // The clock is read when the wrapper is made, before the inner store is called, so any time the
  // write spends waiting there is included. The lambda keeps `this`, so this object must live
  // until the completion has run; a completion that is never called leaves no trace in the
  // metrics.
  return [this, start = std::chrono::steady_clock::now(), done = std::move(done)](StoreResult<T> result) {
    metrics_.CountDatabase(Work::Write,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The error has to be read before the result is moved into `done` below. Counting first also
    // means the metrics already include this write when the caller's completion runs.
    if (!result.Ok()) {
      CountError(result.Error());
    }
    done(std::move(result));
  };
}

// Returns without an outcome; success or failure reaches the caller only through `done`, after it
// has been counted.
void MeteredStore::StoreSessionObjects(const SessionCheck& session, const std::string& entityId,
                                       std::vector<ObjectEntry> entries, std::size_t maxObjects,
                                       std::int64_t tombstonesSinceMs, StoreCompletion<SessionStoreOutcome> done) {
  inner_->StoreSessionObjects(session, entityId, std::move(entries), maxObjects, tombstonesSinceMs,
                              Counted(std::move(done)));
}

void MeteredStore::UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId,
                                           StatisticValues values, const PerAccountLimits& limits,
                                           StoreCompletion<SessionStatisticsOutcome> done) {
  inner_->UpdateSessionStatistics(session, characterId, std::move(values), limits, Counted(std::move(done)));
}

StoreResult<CreateAccountOutcome> MeteredStore::CreateAccount(const NewAccount& account) {
  return Timed(Work::Write, [&] { return inner_->CreateAccount(account); });
}

StoreResult<std::optional<AccountRecord>> MeteredStore::FindAccount(const std::string& normalisedEmail) {
  return Timed(Work::Read, [&] { return inner_->FindAccount(normalisedEmail); });
}

StoreResult<void> MeteredStore::ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                                    const std::string& newHash) {
  return Timed(Work::Write, [&] { return inner_->ReplacePasswordHash(entityId, oldHash, newHash); });
}

StoreResult<void> MeteredStore::CreateSession(const NewSession& session, std::size_t maxSessions) {
  return Timed(Work::Write, [&] { return inner_->CreateSession(session, maxSessions); });
}

StoreResult<std::optional<SessionRecord>> MeteredStore::FindSession(const std::string& tokenHash, std::int64_t nowMs) {
  return Timed(Work::Read, [&] { return inner_->FindSession(tokenHash, nowMs); });
}

// Counted as a write, unlike FindSession, although both answer with a session record.
StoreResult<std::optional<SessionRecord>> MeteredStore::TouchSession(const std::string& tokenHash, std::int64_t nowMs,
                                                                     std::int64_t rememberedExpiresAtMs) {
  return Timed(Work::Write, [&] { return inner_->TouchSession(tokenHash, nowMs, rememberedExpiresAtMs); });
}

StoreResult<void> MeteredStore::DeleteSession(const std::string& tokenHash) {
  return Timed(Work::Write, [&] { return inner_->DeleteSession(tokenHash); });
}

StoreResult<std::optional<AccountRecord>> MeteredStore::FindAccountOfEntity(const std::string& entityId) {
  return Timed(Work::Read, [&] { return inner_->FindAccountOfEntity(entityId); });
}

StoreResult<std::optional<AccountExport>> MeteredStore::ExportAccount(const std::string& entityId) {
  return Timed(Work::Read, [&] { return inner_->ExportAccount(entityId); });
}

StoreResult<bool> MeteredStore::DeleteAccount(const std::string& entityId, const std::string& passwordHash) {
  return Timed(Work::Write, [&] { return inner_->DeleteAccount(entityId, passwordHash); });
}

StoreResult<void> MeteredStore::DeleteExpiredSessions(std::int64_t nowMs) {
  return Timed(Work::Write, [&] { return inner_->DeleteExpiredSessions(nowMs); });
}

StoreResult<void> MeteredStore::CreateDeviceMark(const std::string& markHash, const std::string& entityId,
                                                 std::size_t maxMarks) {
  return Timed(Work::Write, [&] { return inner_->CreateDeviceMark(markHash, entityId, maxMarks); });
}

StoreResult<std::optional<std::string>> MeteredStore::FindDeviceMark(const std::string& markHash) {
  return Timed(Work::Read, [&] { return inner_->FindDeviceMark(markHash); });
}

// A verdict that turns the attempt down is still an Ok result, so it counts as a write and not as
// a database error.
StoreResult<AttemptVerdict> MeteredStore::ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                                         std::int64_t windowMs) {
  return Timed(Work::Write, [&] { return inner_->ReserveAttempt(limits, nowMs, windowMs); });
}

StoreResult<void> MeteredStore::ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs,
                                               std::int64_t windowMs) {
  return Timed(Work::Write, [&] { return inner_->ReleaseAttempt(keys, nowMs, windowMs); });
}

StoreResult<void> MeteredStore::ClearFailures(const std::string& key) {
  return Timed(Work::Write, [&] { return inner_->ClearFailures(key); });
}

// The blocking counterpart of StoreSessionObjects: here the measured time is that of the call
// itself, there it runs until the completion.
StoreResult<StoreObjectsOutcome> MeteredStore::StoreObjects(const std::string& entityId,
                                                            const std::vector<ObjectEntry>& entries,
                                                            std::size_t maxObjects, std::int64_t nowMs,
                                                            std::int64_t tombstonesSinceMs) {
  return Timed(Work::Write,
               [&] { return inner_->StoreObjects(entityId, entries, maxObjects, nowMs, tombstonesSinceMs); });
}

StoreResult<void> MeteredStore::PurgeTombstones(std::int64_t beforeMs) {
  return Timed(Work::Write, [&] { return inner_->PurgeTombstones(beforeMs); });
}

StoreResult<std::vector<StoredObject>> MeteredStore::ReadObjects(const std::string& entityId) {
  return Timed(Work::Read, [&] { return inner_->ReadObjects(entityId); });
}

StoreResult<SessionObjects> MeteredStore::ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                                             const std::string& entityId) {
  return Timed(Work::Read, [&] { return inner_->ReadSessionObjects(tokenHash, nowMs, entityId); });
}

StoreResult<SessionChanges> MeteredStore::ReadSessionChanges(const std::string& tokenHash, std::int64_t nowMs,
                                                             const std::string& entityId, std::int64_t sinceMark) {
  return Timed(Work::Read, [&] { return inner_->ReadSessionChanges(tokenHash, nowMs, entityId, sinceMark); });
}

StoreResult<std::vector<ObjectVersionInfo>> MeteredStore::ReadHistory(const std::string& entityId,
                                                                      const std::string& name) {
  return Timed(Work::Read, [&] { return inner_->ReadHistory(entityId, name); });
}

StoreResult<std::optional<std::string>> MeteredStore::ReadVersionData(const std::string& entityId,
                                                                      const std::string& name, std::int64_t version) {
  return Timed(Work::Read, [&] { return inner_->ReadVersionData(entityId, name, version); });
}

StoreResult<UpdateStatisticsOutcome> MeteredStore::UpdateStatistics(const std::string& entityId,
                                                                    const std::string& characterId,
                                                                    const StatisticValues& values, std::int64_t nowMs,
                                                                    const PerAccountLimits& limits) {
  return Timed(Work::Write, [&] { return inner_->UpdateStatistics(entityId, characterId, values, nowMs, limits); });
}

StoreResult<std::vector<LeaderboardRow>> MeteredStore::ReadLeaderboard(const std::string& statistic, int startPosition,
                                                                       int maxCount) {
  return Timed(Work::Read, [&] { return inner_->ReadLeaderboard(statistic, startPosition, maxCount); });
}

// Pings share the Read label with real lookups, so frequent ones raise the read count and pull its
// durations towards their own.
StoreResult<void> MeteredStore::Ping() {
  return Timed(Work::Read, [&] { return inner_->Ping(); });
}

// The text inside an Ok result is not looked at: whatever the check reports, only a failed call
// counts as a database error. Its whole running time goes in as one read.
StoreResult<std::string> MeteredStore::CheckIntegrity() {
  return Timed(Work::Read, [&] { return inner_->CheckIntegrity(); });
}

}  // namespace vornik::cloud

#include "cloud/server/MeteredStore.h"

#include <chrono>

namespace vornik::cloud {

using Work = MetricsRegistry::DatabaseWork;

MeteredStore::MeteredStore(std::unique_ptr<Store> inner, MetricsRegistry& metrics)
    : inner_(std::move(inner)), metrics_(metrics) {}

template <class Operation>
auto MeteredStore::Timed(Work work, Operation&& operation) -> decltype(operation()) {
  const auto start = std::chrono::steady_clock::now();
  struct Count {
    MetricsRegistry& metrics;
    Work work;
    std::chrono::steady_clock::time_point start;
    ~Count() {
      metrics.CountDatabase(work, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  } count{metrics_, work, start};
  try {
    return operation();
  } catch (const StoreOutcomeUnknown&) {
    metrics_.CountDatabaseError(MetricsRegistry::DatabaseError::OutcomeUnknown);
    throw;
  } catch (const StoreUnavailable&) {
    metrics_.CountDatabaseError(MetricsRegistry::DatabaseError::Unavailable);
    throw;
  }
}

CreateAccountOutcome MeteredStore::CreateAccount(const NewAccount& account) {
  return Timed(Work::Write, [&] { return inner_->CreateAccount(account); });
}

std::optional<AccountRecord> MeteredStore::FindAccount(const std::string& normalisedEmail) {
  return Timed(Work::Read, [&] { return inner_->FindAccount(normalisedEmail); });
}

void MeteredStore::ReplacePasswordHash(const std::string& entityId, const std::string& oldHash,
                                       const std::string& newHash) {
  Timed(Work::Write, [&] { inner_->ReplacePasswordHash(entityId, oldHash, newHash); });
}

void MeteredStore::CreateSession(const std::string& tokenHash, const std::string& entityId, std::int64_t expiresAtMs,
                                 std::size_t maxSessions) {
  Timed(Work::Write, [&] { inner_->CreateSession(tokenHash, entityId, expiresAtMs, maxSessions); });
}

std::optional<std::string> MeteredStore::FindSession(const std::string& tokenHash, std::int64_t nowMs) {
  return Timed(Work::Read, [&] { return inner_->FindSession(tokenHash, nowMs); });
}

void MeteredStore::DeleteExpiredSessions(std::int64_t nowMs) {
  Timed(Work::Write, [&] { inner_->DeleteExpiredSessions(nowMs); });
}

void MeteredStore::CreateDeviceMark(const std::string& markHash, const std::string& entityId, std::size_t maxMarks) {
  Timed(Work::Write, [&] { inner_->CreateDeviceMark(markHash, entityId, maxMarks); });
}

std::optional<std::string> MeteredStore::FindDeviceMark(const std::string& markHash) {
  return Timed(Work::Read, [&] { return inner_->FindDeviceMark(markHash); });
}

AttemptVerdict MeteredStore::ReserveAttempt(const std::vector<AttemptLimit>& limits, std::int64_t nowMs,
                                            std::int64_t windowMs) {
  return Timed(Work::Write, [&] { return inner_->ReserveAttempt(limits, nowMs, windowMs); });
}

void MeteredStore::ReleaseAttempt(const std::vector<std::string>& keys, std::int64_t nowMs, std::int64_t windowMs) {
  Timed(Work::Write, [&] { inner_->ReleaseAttempt(keys, nowMs, windowMs); });
}

void MeteredStore::ClearFailures(const std::string& key) {
  Timed(Work::Write, [&] { inner_->ClearFailures(key); });
}

StoreObjectsOutcome MeteredStore::StoreObjects(const std::string& entityId, const std::vector<ObjectEntry>& entries,
                                               std::size_t maxObjects, std::int64_t nowMs) {
  return Timed(Work::Write, [&] { return inner_->StoreObjects(entityId, entries, maxObjects, nowMs); });
}

namespace {

// Counts a failure handed to a completion as Timed counts a thrown one.
void CountFailure(MetricsRegistry& metrics, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const StoreOutcomeUnknown&) {
    metrics.CountDatabaseError(MetricsRegistry::DatabaseError::OutcomeUnknown);
  } catch (const StoreUnavailable&) {
    metrics.CountDatabaseError(MetricsRegistry::DatabaseError::Unavailable);
  } catch (...) {
  }
}

}  // namespace

// A write handed on is timed from here to its completion, which may come on another
// thread.
template <class T>
StoreCompletion<T> MeteredStore::Counted(StoreCompletion<T> done) {
  return [&metrics = metrics_, start = std::chrono::steady_clock::now(), done = std::move(done)](
             std::exception_ptr failure, T outcome) {
    metrics.CountDatabase(Work::Write,
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (failure) {
      CountFailure(metrics, failure);
    }
    done(std::move(failure), std::move(outcome));
  };
}

void MeteredStore::StoreSessionObjects(const SessionCheck& session, const std::string& entityId,
                                       std::vector<ObjectEntry> entries, std::size_t maxObjects,
                                       StoreCompletion<SessionStoreOutcome> done) {
  inner_->StoreSessionObjects(session, entityId, std::move(entries), maxObjects, Counted(std::move(done)));
}

void MeteredStore::UpdateSessionStatistics(const SessionCheck& session, const std::string& characterId,
                                           StatisticValues values, const PerAccountLimits& limits,
                                           StoreCompletion<SessionStatisticsOutcome> done) {
  inner_->UpdateSessionStatistics(session, characterId, std::move(values), limits, Counted(std::move(done)));
}

std::vector<StoredObject> MeteredStore::ReadObjects(const std::string& entityId) {
  return Timed(Work::Read, [&] { return inner_->ReadObjects(entityId); });
}

SessionObjects MeteredStore::ReadSessionObjects(const std::string& tokenHash, std::int64_t nowMs,
                                                const std::string& entityId) {
  return Timed(Work::Read, [&] { return inner_->ReadSessionObjects(tokenHash, nowMs, entityId); });
}

UpdateStatisticsOutcome MeteredStore::UpdateStatistics(const std::string& entityId, const std::string& characterId,
                                                       const StatisticValues& values, std::int64_t nowMs,
                                                       const PerAccountLimits& limits) {
  return Timed(Work::Write, [&] { return inner_->UpdateStatistics(entityId, characterId, values, nowMs, limits); });
}

std::vector<LeaderboardRow> MeteredStore::ReadLeaderboard(const std::string& statistic, int startPosition,
                                                          int maxCount) {
  return Timed(Work::Read, [&] { return inner_->ReadLeaderboard(statistic, startPosition, maxCount); });
}

void MeteredStore::Ping() {
  Timed(Work::Read, [&] { inner_->Ping(); });
}

std::string MeteredStore::CheckIntegrity() {
  return Timed(Work::Read, [&] { return inner_->CheckIntegrity(); });
}

}  // namespace vornik::cloud

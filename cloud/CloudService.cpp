#include "cloud/CloudService.h"

#include <algorithm>
#include <set>

#include <sodium.h>

#include "cloud/Limits.h"
#include "cloud/SessionToken.h"
#include "cloud/Validation.h"

namespace vornik::cloud {

ServiceError BadRequest(const std::string& message) { return {400, "invalid_request", message, 0}; }

ServiceError Unauthenticated(const std::string& message) { return {401, "unauthenticated", message, 0}; }

ServiceError Forbidden(const std::string& message) { return {403, "forbidden", message, 0}; }

ServiceError Unavailable(const std::string& message, int retryAfterSeconds) {
  return {503, "unavailable", message, retryAfterSeconds};
}

ServiceError InternalError() { return {500, "internal", "internal error", 0}; }

ServiceError OutcomeUnknown(int retryAfterSeconds) {
  return {503, "outcome_unknown",
          "the connection to the database broke while the change was being committed, so it may or may not have "
          "been applied; repeating the request is safe",
          retryAfterSeconds};
}

std::optional<ServiceError> CheckTokenShape(const std::string& token) {
  if (token.empty()) {
    return Unauthenticated("a session token is required; sign in first");
  }
  if (!LooksLikeSessionToken(token)) {
    return Unauthenticated("the session token is not valid");
  }
  return std::nullopt;
}

namespace {

ServiceError WrongCredentials() { return {401, "wrong_credentials", "wrong e-mail address or password", 0}; }

ServiceError SessionNotFound() { return Unauthenticated("the session token is not valid or has expired"); }

ServiceError NotTheAccount() { return Forbidden("the entity is not the signed-in account"); }

ServiceError HashingBusy(int retryAfterSeconds) {
  return {503, "busy", "too many sign-ins at once; try again shortly", retryAfterSeconds};
}

std::optional<ServiceError> CheckEntries(const std::vector<ObjectEntry>& entries) {
  if (entries.empty()) {
    return BadRequest("entries is empty");
  }
  if (entries.size() > limits::kEntriesPerStoreMax) {
    return BadRequest("more than " + std::to_string(limits::kEntriesPerStoreMax) + " entries in one request");
  }
  std::set<std::string> names;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const std::string where = "entry " + std::to_string(i) + ": ";
    if (auto refusal = CheckObjectName(entry.name)) {
      return BadRequest(where + *refusal);
    }
    if (!names.insert(entry.name).second) {
      return BadRequest(where + "object name appears twice in one request");
    }
    if (entry.deleteFlag && entry.data) {
      return BadRequest(where + "a delete entry carries no data");
    }
    if (!entry.deleteFlag && !entry.data) {
      return BadRequest(where + "data is missing");
    }
    if (entry.data) {
      if (auto refusal = CheckObjectData(*entry.data)) {
        return BadRequest(where + *refusal);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

CloudService::CloudService(Store& store, const Clock& clock, ServiceSettings settings, ServiceLog log)
    : store_(store),
      clock_(clock),
      settings_(settings),
      log_(std::move(log)),
      gate_(settings.hashRunning, settings.hashWaiting),
      hasher_(settings.hashLimits, gate_),
      registerGate_(settings.registerHashRunning, settings.registerHashWaiting),
      registerHasher_(settings.hashLimits, registerGate_) {}

void CloudService::WriteLog(std::string_view line) const {
  if (log_) {
    log_(line);
  }
}

template <class T, class Work>
Result<T> CloudService::Guarded(Work&& work) {
  try {
    return work();
  } catch (const StoreOutcomeUnknown& failure) {
    WriteLog(std::string("store outcome unknown: ") + failure.what());
    return Result<T>::Fail(OutcomeUnknown(settings_.busyRetryAfterSeconds));
  } catch (const StoreFull& failure) {
    WriteLog(std::string("store unavailable: ") + failure.what());
    ServiceError error = Unavailable("the database is not available; try again later", settings_.busyRetryAfterSeconds);
    error.storageFull = true;
    return Result<T>::Fail(error);
  } catch (const StoreUnavailable& failure) {
    WriteLog(std::string("store unavailable: ") + failure.what());
    return Result<T>::Fail(Unavailable("the database is not available; try again later", settings_.busyRetryAfterSeconds));
  }
}

template <class T, class Answer>
Result<T> CloudService::Completed(const std::exception_ptr& failure, Answer&& answer) {
  try {
    return Guarded<T>([&]() -> Result<T> {
      if (failure) {
        std::rethrow_exception(failure);
      }
      return answer();
    });
  } catch (const std::exception& unexpected) {
    // On the writer's thread nobody above would catch it: it is answered as a fault here.
    WriteLog(std::string("internal error: ") + unexpected.what());
  } catch (...) {
    WriteLog("internal error");
  }
  return Result<T>::Fail(InternalError());
}

std::vector<AttemptLimit> CloudService::RegisterLimits(const std::string& clientId) const {
  std::vector<AttemptLimit> limits{{"register", settings_.registerPerMinute, 0, 0}};
  if (!clientId.empty()) {
    limits.push_back({"register\nclient:" + clientId, settings_.registerPerClientPerMinute, 0, 0});
  }
  return limits;
}

Result<Nothing> CloudService::Register(const std::string& email, const std::string& password,
                                       bool requireBothUserNameAndEmail, const std::string& clientId) {
  if (requireBothUserNameAndEmail) {
    return Result<Nothing>::Fail(BadRequest("accounts have no user name; requireBothUserNameAndEmail must be false"));
  }
  if (auto refusal = CheckEmail(email)) {
    return Result<Nothing>::Fail(BadRequest(*refusal));
  }
  if (auto refusal = CheckPassword(password)) {
    return Result<Nothing>::Fail(BadRequest(*refusal));
  }
  return Guarded<Nothing>([&]() -> Result<Nothing> {
    const std::string normal = NormaliseEmail(email);
    const ServiceError exists{409, "account_exists", "an account with this e-mail address exists", 0};
    // Every registration counts, made or not, so that nobody learns more addresses or
    // makes more accounts per minute than the limits allow.
    const auto limits = RegisterLimits(clientId);
    const std::int64_t now = clock_.NowMs();
    const AttemptVerdict reserved = store_.ReserveAttempt(limits, now, settings_.registerWindowMs);
    if (!reserved.granted) {
      return Result<Nothing>::Fail({429, "too_many_attempts", "too many registrations; try again later",
                                    static_cast<int>(std::max<std::int64_t>(1, (reserved.retryAfterMs + 999) / 1000))});
    }
    if (store_.FindAccount(normal)) {
      return Result<Nothing>::Fail(exists);
    }
    auto hash = registerHasher_.Hash(password);
    if (!hash) {
      std::vector<std::string> keys;
      for (const auto& limit : limits) {
        keys.push_back(limit.key);
      }
      store_.ReleaseAttempt(keys, now, settings_.registerWindowMs);
      return Result<Nothing>::Fail(HashingBusy(settings_.busyRetryAfterSeconds));
    }
    const NewAccount account{normal, *hash, NewEntityId(), kAccountEntityType, clock_.NowMs()};
    if (store_.CreateAccount(account) == CreateAccountOutcome::Duplicate) {
      return Result<Nothing>::Fail(exists);
    }
    return Result<Nothing>::Success({});
  });
}

std::vector<AttemptLimit> CloudService::AttemptLimits(const std::string& normalEmail, const std::string& clientId,
                                                      const std::string& markHash) const {
  // The first counter is the address from this client; the second the address from
  // everyone, or for a device with a good mark that mark; the third (when the client is
  // known) the client over all addresses.
  std::vector<AttemptLimit> limits{{"address:" + normalEmail + "\nclient:" + clientId, settings_.maxFailuresPerAddress, 0, 0}};
  if (markHash.empty()) {
    limits.push_back(
        {"address:" + normalEmail, settings_.slowDownAfterFailures, settings_.slowDownBaseMs, settings_.slowDownMaxMs});
  } else {
    limits.push_back({"mark:" + markHash, settings_.maxFailuresPerAddress, 0, 0});
  }
  if (!clientId.empty()) {
    limits.push_back({"client:" + clientId, settings_.maxFailuresPerClient, 0, 0});
  }
  return limits;
}

std::string CloudService::TrustedMarkHash(const std::optional<AccountRecord>& account, const std::string& deviceMark) {
  if (!account || !LooksLikeSessionToken(deviceMark)) {
    return {};
  }
  std::string hash = HashSessionToken(deviceMark);
  return store_.FindDeviceMark(hash) == account->entityId ? hash : std::string();
}

int CloudService::RetryAfterSeconds(const AttemptVerdict& verdict) const {
  const auto seconds = static_cast<std::uint32_t>(std::max<std::int64_t>(1, (verdict.retryAfterMs + 999) / 1000));
  if (!verdict.slowedDown) {
    return static_cast<int>(seconds);
  }
  const auto longest = static_cast<std::uint32_t>(std::max<std::int64_t>(seconds, settings_.slowDownMaxMs / 1000));
  return static_cast<int>(std::min(longest, seconds + randombytes_uniform(seconds + 1)));
}

Result<SignInResult> CloudService::SignIn(const std::string& email, const std::string& password,
                                          const std::string& clientId, const std::string& deviceMark) {
  if (auto refusal = CheckEmail(email)) {
    return Result<SignInResult>::Fail(BadRequest(*refusal));
  }
  if (password.size() > limits::kPasswordMaxBytes) {
    return Result<SignInResult>::Fail(
        BadRequest("password is longer than " + std::to_string(limits::kPasswordMaxBytes) + " bytes"));
  }
  return Guarded<SignInResult>([&]() -> Result<SignInResult> {
    const std::string normal = NormaliseEmail(email);
    const std::int64_t now = clock_.NowMs();
    const auto account = store_.FindAccount(normal);
    const std::string markHash = TrustedMarkHash(account, deviceMark);
    const auto limits = AttemptLimits(normal, clientId, markHash);
    std::vector<std::string> keys;
    for (const auto& limit : limits) {
      keys.push_back(limit.key);
    }
    // The attempt is counted as a failure before the password is checked, in the same
    // step as the check of the counters; a check that does not fail gives it back.
    const AttemptVerdict reserved = store_.ReserveAttempt(limits, now, settings_.failureWindowMs);
    if (!reserved.granted) {
      return Result<SignInResult>::Fail(
          {429, "too_many_attempts", "too many failed sign-in attempts; try again later", RetryAfterSeconds(reserved)});
    }
    const auto verdict = account ? hasher_.Verify(account->passwordHash, password) : hasher_.VerifyDummy(password);
    if (verdict == PasswordHasher::Verdict::Busy) {
      store_.ReleaseAttempt(keys, now, settings_.failureWindowMs);
      return Result<SignInResult>::Fail(HashingBusy(settings_.busyRetryAfterSeconds));
    }
    if (verdict != PasswordHasher::Verdict::Match) {
      return Result<SignInResult>::Fail(WrongCredentials());
    }
    // A success clears what counts against the one who succeeded (this client's failures
    // for the address, the mark's) and takes back its own reservation elsewhere; the
    // failures of everyone else for the address keep counting.
    store_.ClearFailures(limits[0].key);
    if (!markHash.empty()) {
      store_.ClearFailures(limits[1].key);
    }
    store_.ReleaseAttempt({keys.begin() + (markHash.empty() ? 1 : 2), keys.end()}, now, settings_.failureWindowMs);
    StrengthenHash(*account, password);
    store_.DeleteExpiredSessions(now);
    SignInResult result{{account->entityId, account->entityType}, NewSessionToken(), now + settings_.sessionLifetimeMs,
                        markHash.empty() ? NewSessionToken() : deviceMark};
    store_.CreateSession(HashSessionToken(result.sessionToken), account->entityId, result.expiresAtMs,
                         settings_.maxSessionsPerAccount);
    if (markHash.empty()) {
      store_.CreateDeviceMark(HashSessionToken(result.deviceMark), account->entityId,
                              settings_.maxDeviceMarksPerAccount);
    }
    return Result<SignInResult>::Success(std::move(result));
  });
}

void CloudService::StrengthenHash(const AccountRecord& account, const std::string& password) {
  if (!hasher_.WeakerThanLimits(account.passwordHash)) {
    return;
  }
  // With every hashing turn taken the sign-in goes on; a later one makes the hash.
  if (auto stronger = hasher_.Hash(password)) {
    store_.ReplacePasswordHash(account.entityId, account.passwordHash, *stronger);
  }
}

Result<std::string> CloudService::Authenticate(const std::string& token) {
  if (auto refusal = CheckTokenShape(token)) {
    return Result<std::string>::Fail(*refusal);
  }
  return Guarded<std::string>([&]() -> Result<std::string> {
    auto entity = store_.FindSession(HashSessionToken(token), clock_.NowMs());
    if (!entity) {
      return Result<std::string>::Fail(SessionNotFound());
    }
    return Result<std::string>::Success(*entity);
  });
}

Result<std::string> CloudService::Owner(const std::string& token, const EntityKey& entity) {
  auto caller = Authenticate(token);
  if (!caller.Ok()) {
    return caller;
  }
  if (auto refusal = CheckEntityId(entity.id)) {
    return Result<std::string>::Fail(BadRequest(*refusal));
  }
  if (entity.id != caller.value || entity.type != kAccountEntityType) {
    return Result<std::string>::Fail(NotTheAccount());
  }
  return caller;
}

Result<std::vector<ObjectEntryResult>> CloudService::StoreObjects(const std::string& token, const EntityKey& entity,
                                                                  const std::vector<ObjectEntry>& entries) {
  using R = Result<std::vector<ObjectEntryResult>>;
  auto owner = Owner(token, entity);
  if (!owner.Ok()) {
    return R::Fail(*owner.error);
  }
  if (auto refusal = CheckEntries(entries)) {
    return R::Fail(*refusal);
  }
  return Guarded<std::vector<ObjectEntryResult>>([&]() {
    return StoredResult(store_.StoreObjects(owner.value, entries, settings_.maxObjectsPerEntity, clock_.NowMs()));
  });
}

Result<std::vector<ObjectEntryResult>> CloudService::StoredResult(StoreObjectsOutcome outcome) const {
  using R = Result<std::vector<ObjectEntryResult>>;
  if (outcome.overLimit) {
    return R::Fail(
        {409, "object_limit", "an entity holds at most " + std::to_string(settings_.maxObjectsPerEntity) + " objects", 0});
  }
  return R::Success(std::move(outcome.results));
}

void CloudService::StoreObjects(const std::string& token, const EntityKey& entity, std::vector<ObjectEntry> entries,
                                std::function<void(Result<std::vector<ObjectEntryResult>>)> done) {
  using R = Result<std::vector<ObjectEntryResult>>;
  // A request refused by its shape gets the blocking form's answer, whose order (the
  // session before the entity and the entries) needs the database first.
  if (CheckTokenShape(token) || CheckEntityId(entity.id) || entity.type != kAccountEntityType ||
      CheckEntries(entries)) {
    return done(StoreObjects(token, entity, entries));
  }
  store_.StoreSessionObjects(
      {HashSessionToken(token), clock_.NowMs()}, entity.id, std::move(entries), settings_.maxObjectsPerEntity,
      [this, entityId = entity.id, done = std::move(done)](std::exception_ptr failure, SessionStoreOutcome outcome) {
        done(Completed<std::vector<ObjectEntryResult>>(failure, [&]() {
          if (!outcome.sessionEntity) {
            return R::Fail(SessionNotFound());
          }
          if (*outcome.sessionEntity != entityId) {
            return R::Fail(NotTheAccount());
          }
          return StoredResult(std::move(outcome.stored));
        }));
      });
}

Result<std::vector<StoredObject>> CloudService::ReadObjects(const std::string& token, const EntityKey& entity) {
  using R = Result<std::vector<StoredObject>>;
  if (auto refusal = CheckTokenShape(token)) {
    return R::Fail(*refusal);
  }
  // The session and the objects in one read; the answers and their order are Owner's.
  return Guarded<std::vector<StoredObject>>([&]() -> R {
    auto read = store_.ReadSessionObjects(HashSessionToken(token), clock_.NowMs(), entity.id);
    if (!read.sessionEntity) {
      return R::Fail(SessionNotFound());
    }
    if (auto refusal = CheckEntityId(entity.id)) {
      return R::Fail(BadRequest(*refusal));
    }
    if (entity.id != *read.sessionEntity || entity.type != kAccountEntityType) {
      return R::Fail(NotTheAccount());
    }
    return R::Success(std::move(read.objects));
  });
}

Result<std::vector<LeaderboardRow>> CloudService::ReadLeaderboard(const std::string& token,
                                                                  const std::string& statistic, int startPosition,
                                                                  int maxCount) {
  using R = Result<std::vector<LeaderboardRow>>;
  auto caller = Authenticate(token);
  if (!caller.Ok()) {
    return R::Fail(*caller.error);
  }
  if (auto refusal = CheckStatisticName(statistic)) {
    return R::Fail(BadRequest(*refusal));
  }
  if (startPosition < 0 || startPosition > settings_.leaderboardMaxStart) {
    return R::Fail(BadRequest("startPosition must be between 0 and " + std::to_string(settings_.leaderboardMaxStart)));
  }
  if (maxCount < 1) {
    return R::Fail(BadRequest("maxCount must be at least 1"));
  }
  const int count = std::min(maxCount, settings_.leaderboardMaxCount);
  return Guarded<std::vector<LeaderboardRow>>(
      [&]() { return R::Success(store_.ReadLeaderboard(statistic, startPosition, count)); });
}

std::optional<ServiceError> CloudService::CheckStatistics(const std::string& characterId,
                                                          const StatisticValues& statistics) {
  if (auto refusal = CheckCharacterId(characterId)) {
    return BadRequest(*refusal);
  }
  if (statistics.empty() || statistics.size() > limits::kStatisticsPerUpdateMax) {
    return BadRequest("statistics must hold 1 to " + std::to_string(limits::kStatisticsPerUpdateMax) + " values");
  }
  for (const auto& [name, value] : statistics) {
    if (auto refusal = CheckStatisticName(name)) {
      return BadRequest(*refusal);
    }
  }
  return std::nullopt;
}

PerAccountLimits CloudService::AccountLimits() const {
  return {settings_.maxCharactersPerAccount, settings_.maxStatisticNamesPerAccount};
}

Result<Nothing> CloudService::UpdateStatistics(const std::string& token, const std::string& characterId,
                                               const StatisticValues& statistics) {
  auto caller = Authenticate(token);
  if (!caller.Ok()) {
    return Result<Nothing>::Fail(*caller.error);
  }
  if (auto refusal = CheckStatistics(characterId, statistics)) {
    return Result<Nothing>::Fail(*refusal);
  }
  return Guarded<Nothing>([&]() {
    return StatisticsResult(store_.UpdateStatistics(caller.value, characterId, statistics, clock_.NowMs(), AccountLimits()));
  });
}

Result<Nothing> CloudService::StatisticsResult(UpdateStatisticsOutcome outcome) const {
  const PerAccountLimits limits = AccountLimits();
  switch (outcome) {
    case UpdateStatisticsOutcome::NotOwner:
      return Result<Nothing>::Fail(
          Forbidden("the character belongs to another entity (ids differing only in letter case are the same)"));
    case UpdateStatisticsOutcome::CharacterLimit:
      return Result<Nothing>::Fail({409, "character_limit",
                                    "an account owns at most " + std::to_string(limits.characters) +
                                        " character ids (its own included)",
                                    0});
    case UpdateStatisticsOutcome::StatisticLimit:
      return Result<Nothing>::Fail({409, "statistic_limit",
                                    "an account's characters hold at most " + std::to_string(limits.statisticNames) +
                                        " statistic names",
                                    0});
    case UpdateStatisticsOutcome::Updated:
      break;
  }
  return Result<Nothing>::Success({});
}

void CloudService::UpdateStatistics(const std::string& token, const std::string& characterId,
                                    StatisticValues statistics, std::function<void(Result<Nothing>)> done) {
  // As in StoreObjects: a refusal by shape gets the blocking form's answer.
  if (CheckTokenShape(token) || CheckStatistics(characterId, statistics)) {
    return done(UpdateStatistics(token, characterId, statistics));
  }
  store_.UpdateSessionStatistics(
      {HashSessionToken(token), clock_.NowMs()}, characterId, std::move(statistics), AccountLimits(),
      [this, done = std::move(done)](std::exception_ptr failure, SessionStatisticsOutcome outcome) {
        done(Completed<Nothing>(failure, [&]() {
          if (!outcome.sessionEntity) {
            return Result<Nothing>::Fail(SessionNotFound());
          }
          return StatisticsResult(outcome.updated);
        }));
      });
}

Result<Nothing> CloudService::Health() {
  return Guarded<Nothing>([&]() {
    store_.Ping();
    return Result<Nothing>::Success({});
  });
}

}  // namespace vornik::cloud

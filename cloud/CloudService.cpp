/*
 * Runs accounts, sessions, objects and leaderboards on a store, answering with a value or with a
 * ServiceError that carries an HTTP status, a code and a message. Work on a token goes from its
 * shape, through its hash, to the session row that names the entity; an object call then compares
 * that entity with the one asked for. Store failures pass through Stored, which logs them and
 * makes them 503 answers. Password work is framed by attempt counters: reserve first, verify or
 * hash, then clear or release what should not count. StoreObjects and UpdateStatistics also have
 * callback forms, which share their checks and outcome translation with the blocking ones.
 */
#include "cloud/CloudService.h"

#include <algorithm>
#include <set>
#include <type_traits>

#include <sodium.h>

#include "cloud/FailureCounter.h"
#include "cloud/Limits.h"
#include "cloud/SessionToken.h"
#include "cloud/Validation.h"

namespace vornik::cloud {

// The last field is the number of seconds to wait before a retry. It is 0 in this builder and the
// two below, which answer faults of the request or its caller rather than a passing state of the
// service.
ServiceError BadRequest(const std::string& message) { return {400, "invalid_request", message, 0}; }

ServiceError Unauthenticated(const std::string& message) { return {401, "unauthenticated", message, 0}; }

ServiceError Forbidden(const std::string& message) { return {403, "forbidden", message, 0}; }

ServiceError Unavailable(const std::string& message, int retryAfterSeconds) {
  return {503, "unavailable", message, retryAfterSeconds};
}

// Shares status 503 with Unavailable, so a caller has to look at the code to tell "not done" from
// "perhaps done".
ServiceError OutcomeUnknown(int retryAfterSeconds) {
  return {503, "outcome_unknown",
          "the connection to the database broke while the change was being committed, so it may or may not have "
          "been applied; repeating the request is safe",
          retryAfterSeconds};
}

// Looks at the text alone. Passing says nothing about whether a session exists; the store decides
// that later from the token's hash.
ServiceResult<void> CheckTokenShape(const std::string& token) {
  if (token.empty()) {
    return Unexpected(Unauthenticated("a session token is required; sign in first"));
  }
  if (!LooksLikeSessionToken(token)) {
    return Unexpected(Unauthenticated("the session token is not valid"));
  }
  return {};
}

namespace {

ServiceError WrongCredentials() { return {401, "wrong_credentials", "wrong e-mail address or password", 0}; }

// One answer for a token that was never issued and for one that has expired, so the caller cannot
// tell which it was.
ServiceError SessionNotFound() { return Unauthenticated("the session token is not valid or has expired"); }

ServiceError NotTheAccount() { return Forbidden("the entity is not the signed-in account"); }

ServiceError HashingBusy(int retryAfterSeconds) {
  return {503, "busy", "too many sign-ins at once; try again shortly", retryAfterSeconds};
}

// 409 for stale bases: `version_conflict` when any object has moved on, else `deleted`.
ServiceError Conflict(std::vector<ObjectConflict> conflicts) {
  // A version_conflict anywhere in the list decides the answer, wherever it stands. With "a"
  // deleted and then "b" at version 7, the code is version_conflict and the message "b is at
  // version 7, not at the base". Without one, the first conflict is described. The list must not
  // be empty, since front() would then be undefined; StoredResult calls this only after checking
  // that.
  const auto moved = std::find_if(conflicts.begin(), conflicts.end(),
                                  [](const ObjectConflict& c) { return c.code == "version_conflict"; });
  const ObjectConflict& first = moved != conflicts.end() ? *moved : conflicts.front();
  std::string message = first.code == "version_conflict"
                            ? first.name + " is at version " + std::to_string(first.version) + ", not at the base"
                            : first.name + " was deleted after the base version";
  // `first` refers into `conflicts`, so its code and text have to be copied out before the vector
  // is moved into the error on the next line.
  ServiceError error{409, first.code, std::move(message), 0};
  error.conflicts = std::move(conflicts);
  return error;
}

// Checks a whole write before any of it reaches the store. The first bad entry refuses the
// request, and its zero-based index goes into the message, as in "entry 2: data is missing".
ServiceResult<void> CheckEntries(const std::vector<ObjectEntry>& entries) {
  if (entries.empty()) {
    return Unexpected(BadRequest("entries is empty"));
  }
  if (entries.size() > limits::EntriesPerStoreMax) {
    return Unexpected(
        BadRequest("more than " + std::to_string(limits::EntriesPerStoreMax) + " entries in one request"));
  }
  std::set<std::string> names;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const std::string where = "entry " + std::to_string(i) + ": ";
    if (auto checked = CheckObjectName(entry.name); !checked) {
      return Unexpected(BadRequest(where + checked.Error().message));
    }
    // insert reports false when the name is already in the set. Names are compared byte for byte
    // here, so two that differ in letter case count as different.
    if (!names.insert(entry.name).second) {
      return Unexpected(BadRequest(where + "object name appears twice in one request"));
    }
    // Together with the next check this leaves two valid forms: a delete without data, or a write
    // with data.
    if (entry.deleteFlag && entry.data) {
      return Unexpected(BadRequest(where + "a delete entry carries no data"));
    }
    if (!entry.deleteFlag && !entry.data) {
      return Unexpected(BadRequest(where + "data is missing"));
    }
    // A missing baseVersion is allowed and means a store without a base, as RestoreVersion makes.
    // A base that is given must name a possible version, so 0 is refused rather than read as
    // "none".
    if (entry.baseVersion && (*entry.baseVersion < 1 || *entry.baseVersion > limits::VersionMax)) {
      return Unexpected(
          BadRequest(where + "baseVersion must be a version, 1 to " + std::to_string(limits::VersionMax)));
    }
    if (entry.data) {
      if (auto checked = CheckObjectData(*entry.data); !checked) {
        return Unexpected(BadRequest(where + checked.Error().message));
      }
    }
  }
  return {};
}

}  // namespace

// The store and the clock are kept by reference and must outlive the service. Each gate is
// declared before the hasher built on it, and members are initialised in declaration order, so
// that order in the class has to stay. Registrations have a gate and a hasher of their own, so
// their hashing does not use up the turns of sign-ins.
CloudService::CloudService(Store& store, const Clock& clock, ServiceSettings settings, ServiceLog log)
    : store_(store),
      clock_(clock),
      settings_(settings),
      log_(std::move(log)),
      gate_(settings.hashRunning, settings.hashWaiting),
      hasher_(settings.hashLimits, gate_),
      registerGate_(settings.registerHashRunning, settings.registerHashWaiting),
      registerHasher_(settings.hashLimits, registerGate_) {}

// An empty `log` is valid: the line is then dropped.
void CloudService::WriteLog(std::string_view line) const {
  if (log_) {
    log_(line);
  }
}

// The store's own message goes to the log only; the caller gets a general text. An unknown outcome
// is kept apart from plain unavailability because the change may already have been committed.
ServiceError CloudService::StoreFailed(const StoreError& failure) const {
  if (failure.kind == StoreError::Kind::OutcomeUnknown) {
    WriteLog("store outcome unknown: " + failure.message);
    return OutcomeUnknown(settings_.busyRetryAfterSeconds);
  }
  WriteLog("store unavailable: " + failure.message);
  ServiceError error = Unavailable("the database is not available; try again later", settings_.busyRetryAfterSeconds);
  // Lets code that receives the error tell a full database from one that is unreachable, though
  // both answer the same status and message.
  error.storageFull = failure.kind == StoreError::Kind::Full;
  return error;
}

template <class T>
ServiceResult<T> CloudService::Stored(StoreResult<T> result) const {
  // The single crossing from store errors to service errors. Store results should pass through
  // here so that a failure is both logged and turned into an answer.
  if (!result.Ok()) {
    return Unexpected(StoreFailed(result.Error()));
  }
  // A void result has no value to hand on, so that branch must be settled at compile time; an
  // ordinary `if` would still have to compile the other one.
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(result).Value();
  }
}

// The bare "register" key counts registrations from all clients together, the longer key those of
// one client. The two zeros are where AttemptLimits puts a slow-down's base and longest delay;
// registrations use none.
std::vector<AttemptLimit> CloudService::RegisterLimits(const std::string& clientId) const {
  std::vector<AttemptLimit> limits{{"register", settings_.registerPerMinute, 0, 0}};
  if (!clientId.empty()) {
    limits.push_back({"register\nclient:" + clientId, settings_.registerPerClientPerMinute, 0, 0});
  }
  return limits;
}

// The cheap checks of the input come first and touch neither the counters nor the store, so a
// malformed request uses up no attempt. After that the order is reserve, look up, hash, create.
ServiceResult<void> CloudService::Register(const std::string& email, const std::string& password,
                                           bool requireBothUserNameAndEmail, const std::string& clientId) {
  if (requireBothUserNameAndEmail) {
    return Unexpected(BadRequest("accounts have no user name; requireBothUserNameAndEmail must be false"));
  }
  if (auto checked = CheckEmail(email); !checked) {
    return Unexpected(BadRequest(checked.Error().message));
  }
  if (auto checked = CheckPassword(password); !checked) {
    return Unexpected(BadRequest(checked.Error().message));
  }
  const std::string normal = NormaliseEmail(email);
  // Used twice: when the look-up finds the account, and when the insert finds that another
  // registration for the address got there first.
  const ServiceError exists{409, "account_exists", "an account with this e-mail address exists", 0};
  // Every registration counts, made or not, so that nobody learns more addresses or
  // makes more accounts per minute than the limits allow.
  const auto limits = RegisterLimits(clientId);
  const std::int64_t now = clock_.NowMs();
  const AttemptVerdict reserved = TRY(Stored(store_.ReserveAttempt(limits, now, settings_.registerWindowMs)));
  if (!reserved.granted) {
    // Milliseconds are rounded up to whole seconds, with at least 1: 1000 gives 1, 1001 gives 2
    // and 0 gives 1. Rounding down would invite a retry before the window has opened.
    return Unexpected(ServiceError{429, "too_many_attempts", "too many registrations; try again later",
                                   static_cast<int>(std::max<std::int64_t>(1, (reserved.retryAfterMs + 999) / 1000))});
  }
  // Looking before hashing spares a costly hashing turn for a known address. It does not settle
  // the matter, because another request can create the account before the insert below.
  if (TRY(Stored(store_.FindAccount(normal)))) {
    return Unexpected(exists);
  }
  auto hash = registerHasher_.Hash(password);
  // No hash means that no hashing turn was to be had. This is the one answer that gives the
  // reservation back, since the service was busy and the caller got no verdict on the address.
  if (!hash) {
    std::vector<std::string> keys;
    for (const auto& limit : limits) {
      keys.push_back(limit.key);
    }
    // Passes the `now` and the window length of the reservation, not a fresh time, so that the
    // release names the same attempt.
    TRY(Stored(store_.ReleaseAttempt(keys, now, settings_.registerWindowMs)));
    return Unexpected(HashingBusy(settings_.busyRetryAfterSeconds));
  }
  // The creation time is read anew, because waiting for a hashing turn and hashing may have taken
  // a while since `now`.
  const NewAccount account{normal, *hash, NewEntityId(), AccountEntityType, clock_.NowMs()};
  if (TRY(Stored(store_.CreateAccount(account))) == CreateAccountOutcome::Duplicate) {
    return Unexpected(exists);
  }
  return {};
}

// SignIn relies on the order of this list: index 0 is the address from this client, and index 1 is
// the mark's counter when `markHash` is given. The client's counter has to stay last, as it may be
// absent. Moving an entry would make SignIn clear the wrong counter.
std::vector<AttemptLimit> CloudService::AttemptLimits(const std::string& normalEmail, const std::string& clientId,
                                                      const std::string& markHash) const {
  // The first counter is the address from this client; the second the address from
  // everyone, or for a device with a good mark that mark; the third (when the client is
  // known) the client over all addresses.
  std::vector<AttemptLimit> limits{
      {AddressFromClientCounterKey(normalEmail, clientId), settings_.maxFailuresPerAddress, 0, 0}};
  // Only the counter of the address over all clients has delays. Failures by strangers can thus
  // slow sign-ins for the address down, while a device with a good mark is not held to this
  // counter at all.
  if (markHash.empty()) {
    limits.push_back({AddressCounterKey(normalEmail), settings_.slowDownAfterFailures, settings_.slowDownBaseMs,
                      settings_.slowDownMaxMs});
  } else {
    limits.push_back({MarkCounterKey(markHash), settings_.maxFailuresPerAddress, 0, 0});
  }
  if (!clientId.empty()) {
    limits.push_back({ClientCounterKey(clientId), settings_.maxFailuresPerClient, 0, 0});
  }
  return limits;
}

// Empty means "no usable mark" and is not an error: the sign-in goes on under the ordinary limits.
// That covers an unknown address, text that does not have a token's shape, and a mark issued for
// another account. Marks are made by NewSessionToken, hence the check for a session token's shape.
ServiceResult<std::string> CloudService::TrustedMarkHash(const std::optional<AccountRecord>& account,
                                                         const std::string& deviceMark) {
  if (!account || !LooksLikeSessionToken(deviceMark)) {
    return std::string();
  }
  std::string hash = HashSessionToken(deviceMark);
  return TRY(Stored(store_.FindDeviceMark(hash))) == account->entityId ? hash : std::string();
}

// A lock-out answers its real end, rounded up to a second. A slow-down adds a random 0 to
// `seconds` on top, since randombytes_uniform excludes its bound. For 2500 ms, `seconds` is 3 and
// the sum is 3 to 6; with slowDownMaxMs at 5000 it is capped to 3 to 5.
int CloudService::RetryAfterSeconds(const AttemptVerdict& verdict) const {
  const auto seconds = static_cast<std::uint32_t>(std::max<std::int64_t>(1, (verdict.retryAfterMs + 999) / 1000));
  if (!verdict.slowedDown) {
    return static_cast<int>(seconds);
  }
  // The cap is never below `seconds`, so the random part can lengthen the wait but the cap cannot
  // cut it short of the real end.
  const auto longest = static_cast<std::uint32_t>(std::max<std::int64_t>(seconds, settings_.slowDownMaxMs / 1000));
  return static_cast<int>(std::min(longest, seconds + randombytes_uniform(seconds + 1)));
}

ServiceResult<SignInResult> CloudService::SignIn(const std::string& email, const std::string& password,
                                                 const std::string& clientId, const std::string& deviceMark,
                                                 bool remember) {
  if (auto checked = CheckEmail(email); !checked) {
    return Unexpected(BadRequest(checked.Error().message));
  }
  // Only the upper bound is checked here, which limits the input to the hashing. Register's
  // CheckPassword rules are not applied, so a password outside them simply fails to match.
  if (password.size() > limits::PasswordMaxBytes) {
    return Unexpected(BadRequest("password is longer than " + std::to_string(limits::PasswordMaxBytes) + " bytes"));
  }
  const std::string normal = NormaliseEmail(email);
  const std::int64_t now = clock_.NowMs();
  // Account and mark are looked up before the reservation, because the mark decides which counters
  // the attempt is held to.
  const auto account = TRY(Stored(store_.FindAccount(normal)));
  const std::string markHash = TRY(TrustedMarkHash(account, deviceMark));
  const auto limits = AttemptLimits(normal, clientId, markHash);
  std::vector<std::string> keys;
  for (const auto& limit : limits) {
    keys.push_back(limit.key);
  }
  // The attempt is counted as a failure before the password is checked, in the same
  // step as the check of the counters; a check that does not fail gives it back.
  const AttemptVerdict reserved = TRY(Stored(store_.ReserveAttempt(limits, now, settings_.failureWindowMs)));
  if (!reserved.granted) {
    return Unexpected(ServiceError{429, "too_many_attempts", "too many failed sign-in attempts; try again later",
                                   RetryAfterSeconds(reserved)});
  }
  // An unknown address ends in the same wrong_credentials answer as a wrong password. The code
  // after the match dereferences `account`, so it depends on VerifyDummy never answering Match.
  const auto verdict = account ? hasher_.Verify(account->passwordHash, password) : hasher_.VerifyDummy(password);
  // Busy says nothing about the password, so the reservation must not stay behind as a failure.
  if (verdict == PasswordHasher::Verdict::Busy) {
    TRY(Stored(store_.ReleaseAttempt(keys, now, settings_.failureWindowMs)));
    return Unexpected(HashingBusy(settings_.busyRetryAfterSeconds));
  }
  // Returning without a release is what records the failure: the reservation made above stays
  // counted.
  if (verdict != PasswordHasher::Verdict::Match) {
    return Unexpected(WrongCredentials());
  }
  // A success clears what counts against the one who succeeded (this client's failures
  // for the address, the mark's) and takes back its own reservation elsewhere; the
  // failures of everyone else for the address keep counting.
  TRY(Stored(store_.ClearFailures(limits[0].key)));
  // limits[1] is the mark's counter only when there is a good mark. Without one it is the counter
  // of the address over all clients, which must not be cleared.
  if (!markHash.empty()) {
    TRY(Stored(store_.ClearFailures(limits[1].key)));
  }
  // Releases the keys that were not cleared above. Without a mark, index 0 was cleared, so the
  // address and the client are released; with a mark, 0 and 1 were cleared and only the client is
  // left. With a mark and no client the range is empty.
  TRY(Stored(
      store_.ReleaseAttempt({keys.begin() + (markHash.empty() ? 1 : 2), keys.end()}, now, settings_.failureWindowMs)));
  // `account` holds a value here, because only a matching password gets this far.
  TRY(StrengthenHash(*account, password));
  // Clearing out old rows rides on successful sign-ins, here for expired sessions and next for
  // tombstones past their lifetime. A store failure in either ends the sign-in with an error,
  // before a session is made.
  TRY(Stored(store_.DeleteExpiredSessions(now)));
  TRY(Stored(store_.PurgeTombstones(now - settings_.tombstoneLifetimeMs)));
  const std::int64_t lifetime = remember ? settings_.rememberedSessionLifetimeMs : settings_.sessionLifetimeMs;
  // The lifetime runs from `now`, read before the password was verified. A good mark is answered
  // unchanged; otherwise a fresh one is made, which is stored below.
  SignInResult result{{account->entityId, account->entityType},
                      NewSessionToken(),
                      now + lifetime,
                      markHash.empty() ? NewSessionToken() : deviceMark};
  // The store is given only the hash of the token. The token itself leaves in the result and
  // cannot be looked up again later.
  TRY(Stored(store_.CreateSession(
      {HashSessionToken(result.sessionToken), account->entityId, now, result.expiresAtMs, remember},
      settings_.maxSessionsPerAccount)));
  // A good mark already has its row, so only a new one is written. It too is stored as a hash.
  if (markHash.empty()) {
    TRY(Stored(store_.CreateDeviceMark(HashSessionToken(result.deviceMark), account->entityId,
                                       settings_.maxDeviceMarksPerAccount)));
  }
  return result;
}

// Needs the plain password, so it can run only where one has just matched; a stored hash cannot be
// strengthened by itself.
ServiceResult<void> CloudService::StrengthenHash(const AccountRecord& account, const std::string& password) {
  if (!hasher_.WeakerThanLimits(account.passwordHash)) {
    return {};
  }
  // With every hashing turn taken the sign-in goes on; a later one makes the hash.
  if (auto stronger = hasher_.Hash(password)) {
    // The old hash goes along with the new one, so the store can tell whether the password hash is
    // still the one that was verified.
    return Stored(store_.ReplacePasswordHash(account.entityId, account.passwordHash, *stronger));
  }
  return {};
}

// Not a pure read: a remembered session may have its end moved, and if that write fails the whole
// call fails too. Methods that start here therefore answer a session error before any complaint
// about their other arguments.
ServiceResult<std::string> CloudService::Authenticate(const std::string& token) {
  TRY(CheckTokenShape(token));
  const std::string hash = HashSessionToken(token);
  const std::int64_t now = clock_.NowMs();
  auto session = TRY(Stored(store_.FindSession(hash, now)));
  if (!session) {
    return Unexpected(SessionNotFound());
  }
  TRY(KeepRememberedSessionAlive(hash, *session, now));
  return std::move(session->entityId);
}

// Uses the same SessionCheck that the callback forms hand to the store, so both paths extend a
// session by one rule.
ServiceResult<void> CloudService::KeepRememberedSessionAlive(const std::string& tokenHash, const SessionRecord& session,
                                                             std::int64_t nowMs) {
  const SessionCheck check = CheckOf(tokenHash, nowMs);
  if (check.Touches(session)) {
    TRY(Stored(store_.TouchSession(tokenHash, nowMs, check.rememberedExpiresAtMs)));
  }
  return {};
}

// Works out the full end and the threshold below which a session is touched. If the lifetime were
// 30 days and sessionTouchMs one day, then on day 10 the full end is day 40 and the threshold day
// 39: a remembered session ending on day 38 is extended, one ending later on day 39 is left alone.
// This saves a write on most uses of a busy session.
SessionCheck CloudService::CheckOf(std::string tokenHash, std::int64_t nowMs) const {
  const std::int64_t fullEnd = nowMs + settings_.rememberedSessionLifetimeMs;
  return {std::move(tokenHash), nowMs, fullEnd, fullEnd - settings_.sessionTouchMs};
}

ServiceResult<SignInResult> CloudService::Resume(const std::string& token, const std::string& clientId) {
  TRY(CheckTokenShape(token));
  const std::int64_t now = clock_.NowMs();
  // A refused resume is a failed attempt of the client, counted before the look-up in the
  // same step as the check of its counter, as for a sign-in.
  std::vector<AttemptLimit> limits;
  // Without a client id there is no counter to hold the attempt to. `limits` then stays empty,
  // which is also how the release below knows there is nothing to give back.
  if (!clientId.empty()) {
    limits.push_back({ClientCounterKey(clientId), settings_.maxFailuresPerClient, 0, 0});
    const AttemptVerdict reserved = TRY(Stored(store_.ReserveAttempt(limits, now, settings_.failureWindowMs)));
    if (!reserved.granted) {
      return Unexpected(ServiceError{429, "too_many_attempts", "too many failed sign-in attempts; try again later",
                                     RetryAfterSeconds(reserved)});
    }
  }
  // One store call both finds the session and moves its end. The end that is answered comes from
  // the returned row, since a session that is not remembered keeps its own.
  auto session =
      TRY(Stored(store_.TouchSession(HashSessionToken(token), now, now + settings_.rememberedSessionLifetimeMs)));
  if (!session) {
    // The reservation is left in place, so the refusal counts against the client.
    return Unexpected(SessionNotFound());
  }
  if (!limits.empty()) {
    TRY(Stored(store_.ReleaseAttempt({limits[0].key}, now, settings_.failureWindowMs)));
  }
  return SignInResult{{session->entityId, AccountEntityType}, token, session->expiresAtMs, ""};
}

// Does not authenticate first, so a well-formed token without a session succeeds. A token of the
// wrong shape is still refused with 401.
ServiceResult<void> CloudService::SignOut(const std::string& token) {
  TRY(CheckTokenShape(token));
  return Stored(store_.DeleteSession(HashSessionToken(token)));
}

ServiceResult<AccountExport> CloudService::ExportAccount(const std::string& token) {
  const std::string entityId = TRY(Authenticate(token));
  // A second store call after the one that checked the session, so the account can vanish in
  // between; that is why the result may be empty.
  auto data = TRY(Stored(store_.ExportAccount(entityId)));
  if (!data) {
    return Unexpected(SessionNotFound());  // the account was deleted meanwhile
  }
  return std::move(*data);
}

// A valid session is not enough: the password is verified again under the counters that sign-ins
// use, so guesses made here and at sign-in add up.
ServiceResult<void> CloudService::DeleteAccount(const std::string& token, const std::string& password,
                                                const std::string& clientId) {
  const std::string entityId = TRY(Authenticate(token));
  if (password.size() > limits::PasswordMaxBytes) {
    return Unexpected(BadRequest("password is longer than " + std::to_string(limits::PasswordMaxBytes) + " bytes"));
  }
  const auto account = TRY(Stored(store_.FindAccountOfEntity(entityId)));
  if (!account) {
    return {};  // deleted meanwhile: what was asked is done
  }
  const std::int64_t now = clock_.NowMs();
  // The empty mark hash means that the slow-down of the address applies here, even on a device
  // that holds a good mark.
  const auto limits = AttemptLimits(account->normalisedEmail, clientId, "");
  std::vector<std::string> keys;
  for (const auto& limit : limits) {
    keys.push_back(limit.key);
  }
  const AttemptVerdict reserved = TRY(Stored(store_.ReserveAttempt(limits, now, settings_.failureWindowMs)));
  if (!reserved.granted) {
    return Unexpected(ServiceError{429, "too_many_attempts", "too many failed sign-in attempts; try again later",
                                   RetryAfterSeconds(reserved)});
  }
  const auto verdict = hasher_.Verify(account->passwordHash, password);
  if (verdict == PasswordHasher::Verdict::Busy) {
    TRY(Stored(store_.ReleaseAttempt(keys, now, settings_.failureWindowMs)));
    return Unexpected(HashingBusy(settings_.busyRetryAfterSeconds));
  }
  if (verdict != PasswordHasher::Verdict::Match) {
    // Answers 403 rather than 401 because the session itself is good. As in SignIn, the
    // reservation stays counted as a failure.
    return Unexpected(ServiceError{403, "wrong_password", "the password is not the account's", 0});
  }
  // The account's own counters go with it; the client's reservation is given back.
  const bool deleted = TRY(Stored(store_.DeleteAccount(account->entityId, account->passwordHash)));
  // Runs whether or not the row was deleted: the password was right, so the attempt must not count
  // as a failure.
  TRY(Stored(store_.ReleaseAttempt(keys, now, settings_.failureWindowMs)));
  // A false `deleted` has two meanings. If the account is gone, someone else deleted it and the
  // request is fulfilled; if it is still there, it no longer matched what was verified, and the
  // caller has to try again.
  if (!deleted && TRY(Stored(store_.FindAccountOfEntity(entityId)))) {
    return Unexpected(ServiceError{409, "account_changed", "the account changed meanwhile; try again", 0});
  }
  return {};
}

// The caller may only name its own entity. The order of the answers is fixed: session (401), then
// shape of the id (400), then ownership (403). The callback form and ReadOwned keep to the same
// order.
ServiceResult<std::string> CloudService::Owner(const std::string& token, const EntityKey& entity) {
  std::string caller = TRY(Authenticate(token));
  if (auto checked = CheckEntityId(entity.id); !checked) {
    return Unexpected(BadRequest(checked.Error().message));
  }
  if (entity.id != caller || entity.type != AccountEntityType) {
    return Unexpected(NotTheAccount());
  }
  return caller;
}

ServiceResult<std::vector<ObjectEntryResult>> CloudService::StoreObjects(const std::string& token,
                                                                         const EntityKey& entity,
                                                                         const std::vector<ObjectEntry>& entries) {
  const std::string owner = TRY(Owner(token, entity));
  TRY(CheckEntries(entries));
  // One reading of the clock serves both the write time and the cutoff before which tombstones
  // have outlived their lifetime.
  const std::int64_t now = clock_.NowMs();
  return StoredResult(TRY(Stored(
      store_.StoreObjects(owner, entries, settings_.maxObjectsPerEntity, now, now - settings_.tombstoneLifetimeMs))));
}

// Shared by the blocking form, the callback form and RestoreVersion. Conflicts are reported ahead
// of the object limit when an outcome holds both.
ServiceResult<std::vector<ObjectEntryResult>> CloudService::StoredResult(StoreObjectsOutcome outcome) const {
  if (!outcome.conflicts.empty()) {
    return Unexpected(Conflict(std::move(outcome.conflicts)));
  }
  if (outcome.overLimit) {
    return Unexpected(
        ServiceError{409, "object_limit",
                     "an entity holds at most " + std::to_string(settings_.maxObjectsPerEntity) + " objects", 0});
  }
  return std::move(outcome.results);
}

void CloudService::StoreObjects(const std::string& token, const EntityKey& entity, std::vector<ObjectEntry> entries,
                                std::function<void(ServiceResult<std::vector<ObjectEntryResult>>)> done) {
  // A request refused for its shape gets the blocking form's answer, whose order (the
  // session before the entity and the entries) needs the database first.
  if (!CheckTokenShape(token) || !CheckEntityId(entity.id) || entity.type != AccountEntityType ||
      !CheckEntries(entries)) {
    // Calls the blocking overload, chosen by its three arguments. It repeats the checks that
    // failed here, so it ends in an error and stores nothing; `done` runs on the calling thread.
    return done(StoreObjects(token, entity, entries));
  }
  const std::int64_t now = clock_.NowMs();
  // The callback may run after this method has returned, so the entity id is copied into it and
  // `done` is moved in. It also captures `this`, so the service must outlive the writes it has
  // handed on.
  store_.StoreSessionObjects(
      CheckOf(HashSessionToken(token), now), entity.id, std::move(entries), settings_.maxObjectsPerEntity,
      now - settings_.tombstoneLifetimeMs,
      [this, entityId = entity.id, done = std::move(done)](StoreResult<SessionStoreOutcome> result) {
        // The inner lambda is called on the spot. TRY and the early returns leave only that
        // lambda, so whichever way it ends its result reaches `done`, once.
        done([&]() -> ServiceResult<std::vector<ObjectEntryResult>> {
          SessionStoreOutcome outcome = TRY(Stored(std::move(result)));
          if (!outcome.sessionEntity) {
            return Unexpected(SessionNotFound());
          }
          // Tested after the missing session, so that 401 comes before 403 as in Owner.
          if (*outcome.sessionEntity != entityId) {
            return Unexpected(NotTheAccount());
          }
          return StoredResult(std::move(outcome.stored));
        }());
      });
}

// A read of the session together with the entity's data, in one round trip (`read`
// with the token's hash and the time); the answers and their order are Owner's.
template <class Read>
auto CloudService::ReadOwned(const std::string& token, const EntityKey& entity, Read&& read)
    -> ServiceResult<std::decay_t<decltype(read(std::string(), std::int64_t{}).Value())>> {
  TRY(CheckTokenShape(token));
  const std::string hash = HashSessionToken(token);
  const std::int64_t now = clock_.NowMs();
  auto found = TRY(Stored(read(hash, now)));
  if (!found.session) {
    // Whatever else the combined read returned is dropped here; without a session none of it may
    // reach the caller.
    return Unexpected(SessionNotFound());
  }
  TRY(KeepRememberedSessionAlive(hash, *found.session, now));
  if (auto checked = CheckEntityId(entity.id); !checked) {
    // The read has already run with this id, since session and data come in one round trip.
    // Checking the id only now keeps the session's answer first.
    return Unexpected(BadRequest(checked.Error().message));
  }
  if (entity.id != found.session->entityId || entity.type != AccountEntityType) {
    // This comparison is what keeps another entity's data from being returned, because the read
    // was made with the id the caller sent.
    return Unexpected(NotTheAccount());
  }
  return found;
}

// The lambda captures by reference, which is sound because ReadOwned calls it before returning.
ServiceResult<std::vector<StoredObject>> CloudService::ReadObjects(const std::string& token, const EntityKey& entity) {
  auto read = TRY(ReadOwned(token, entity, [&](const std::string& hash, std::int64_t now) {
    return store_.ReadSessionObjects(hash, now, entity.id);
  }));
  return std::move(read.objects);
}

ServiceResult<ObjectChanges> CloudService::ReadChanges(const std::string& token, const EntityKey& entity,
                                                       std::int64_t sinceMark) {
  auto read = TRY(ReadOwned(token, entity, [&](const std::string& hash, std::int64_t now) {
    return store_.ReadSessionChanges(hash, now, entity.id, sinceMark);
  }));
  // Tested after the read, so that errors of the session and the entity come first. 0 is valid and
  // asks for everything.
  if (sinceMark < 0 || sinceMark > limits::VersionMax) {
    return Unexpected(BadRequest("since must be a change mark, 0 to " + std::to_string(limits::VersionMax)));
  }
  return std::move(read.changes);
}

// Takes the two-step path through Owner rather than ReadOwned: the session is checked in one store
// call and the history read in another.
ServiceResult<std::vector<ObjectVersionInfo>> CloudService::ReadHistory(const std::string& token,
                                                                        const EntityKey& entity,
                                                                        const std::string& name) {
  const std::string owner = TRY(Owner(token, entity));
  if (auto checked = CheckObjectName(name); !checked) {
    return Unexpected(BadRequest("name: " + checked.Error().message));
  }
  return Stored(store_.ReadHistory(owner, name));
}

// Does not rewind the object. The old data is read and then stored as a new write, so restoring
// version 4 of an object now at version 9 adds a newest version with the data of 4.
ServiceResult<ObjectEntryResult> CloudService::RestoreVersion(const std::string& token, const EntityKey& entity,
                                                              const std::string& name, std::int64_t version) {
  const std::string owner = TRY(Owner(token, entity));
  if (auto checked = CheckObjectName(name); !checked) {
    return Unexpected(BadRequest("name: " + checked.Error().message));
  }
  if (version < 1 || version > limits::VersionMax) {
    return Unexpected(BadRequest("version must be a version, 1 to " + std::to_string(limits::VersionMax)));
  }
  auto data = TRY(Stored(store_.ReadVersionData(owner, name, version)));
  if (!data) {
    return Unexpected(ServiceError{404, "version_not_found",
                                   name + " keeps no version " + std::to_string(version) + " with data", 0});
  }
  const std::int64_t now = clock_.NowMs();
  // The entry has a name and data but no base version, so changes made since do not refuse it. The
  // result still goes through StoredResult, which passes on a refusal by the store.
  auto results = TRY(StoredResult(
      TRY(Stored(store_.StoreObjects(owner, {ObjectEntry{name, std::move(data)}}, settings_.maxObjectsPerEntity, now,
                                     now - settings_.tombstoneLifetimeMs)))));
  // One entry was sent, so one result is expected. at() throws if there is none, where plain
  // indexing would be undefined.
  return std::move(results.at(0));
}

// Any signed-in account may read any statistic; the session is checked but its entity is not used.
ServiceResult<std::vector<LeaderboardRow>> CloudService::ReadLeaderboard(const std::string& token,
                                                                         const std::string& statistic,
                                                                         int startPosition, int maxCount) {
  TRY(Authenticate(token));
  if (auto checked = CheckStatisticName(statistic); !checked) {
    return Unexpected(BadRequest(checked.Error().message));
  }
  if (startPosition < 0 || startPosition > settings_.leaderboardMaxStart) {
    return Unexpected(
        BadRequest("startPosition must be between 0 and " + std::to_string(settings_.leaderboardMaxStart)));
  }
  if (maxCount < 1) {
    return Unexpected(BadRequest("maxCount must be at least 1"));
  }
  // Too large a count is cut down, not refused, unlike a start position out of range. With
  // leaderboardMaxCount at 100, asking for 500 rows reads 100, while asking for 0 was refused
  // above.
  const int count = std::min(maxCount, settings_.leaderboardMaxCount);
  return Stored(store_.ReadLeaderboard(statistic, startPosition, count));
}

// Covers the id, the number of values and their names; the values themselves are not looked at. It
// needs no instance, which lets both forms of UpdateStatistics call it before the store is
// involved.
ServiceResult<void> CloudService::CheckStatistics(const std::string& characterId, const StatisticValues& statistics) {
  if (auto checked = CheckCharacterId(characterId); !checked) {
    return Unexpected(BadRequest(checked.Error().message));
  }
  if (statistics.empty() || statistics.size() > limits::StatisticsPerUpdateMax) {
    return Unexpected(
        BadRequest("statistics must hold 1 to " + std::to_string(limits::StatisticsPerUpdateMax) + " values"));
  }
  for (const auto& [name, value] : statistics) {
    if (auto checked = CheckStatisticName(name); !checked) {
      return Unexpected(BadRequest(checked.Error().message));
    }
  }
  return {};
}

// The store is given these limits and StatisticsResult quotes them, so the numbers in a refusal
// match those that were applied.
PerAccountLimits CloudService::AccountLimits() const {
  return {settings_.maxCharactersPerAccount, settings_.maxStatisticNamesPerAccount};
}

// Whether the character belongs to the caller is not decided here: the store finds that out during
// the update and reports NotOwner.
ServiceResult<void> CloudService::UpdateStatistics(const std::string& token, const std::string& characterId,
                                                   const StatisticValues& statistics) {
  const std::string caller = TRY(Authenticate(token));
  TRY(CheckStatistics(characterId, statistics));
  return StatisticsResult(
      TRY(Stored(store_.UpdateStatistics(caller, characterId, statistics, clock_.NowMs(), AccountLimits()))));
}

// Leaving the switch means success, so a new refusal added to the enum needs a case of its own
// here.
ServiceResult<void> CloudService::StatisticsResult(UpdateStatisticsOutcome outcome) const {
  const PerAccountLimits limits = AccountLimits();
  switch (outcome) {
    case UpdateStatisticsOutcome::NotOwner:
      return Unexpected(
          Forbidden("the character belongs to another entity (ids differing only in letter case are the same)"));
    case UpdateStatisticsOutcome::CharacterLimit:
      return Unexpected(ServiceError{
          409, "character_limit",
          "an account owns at most " + std::to_string(limits.characters) + " character ids (its own included)", 0});
    case UpdateStatisticsOutcome::StatisticLimit:
      return Unexpected(ServiceError{
          409, "statistic_limit",
          "an account's characters hold at most " + std::to_string(limits.statisticNames) + " statistic names", 0});
    case UpdateStatisticsOutcome::Updated:
      break;
  }
  return {};
}

void CloudService::UpdateStatistics(const std::string& token, const std::string& characterId,
                                    StatisticValues statistics, std::function<void(ServiceResult<void>)> done) {
  // As in StoreObjects: a refusal for its shape gets the blocking form's answer.
  if (!CheckTokenShape(token) || !CheckStatistics(characterId, statistics)) {
    // As the same checks fail again in the blocking overload, this ends in an error and updates
    // nothing.
    return done(UpdateStatistics(token, characterId, statistics));
  }
  // The session check, the ownership of the character and the limits are all left to the store's
  // one step. The callback therefore has only a missing session and the outcome to translate, with
  // no entity to compare as in StoreObjects.
  store_.UpdateSessionStatistics(CheckOf(HashSessionToken(token), clock_.NowMs()), characterId, std::move(statistics),
                                 AccountLimits(),
                                 [this, done = std::move(done)](StoreResult<SessionStatisticsOutcome> result) {
                                   done([&]() -> ServiceResult<void> {
                                     SessionStatisticsOutcome outcome = TRY(Stored(std::move(result)));
                                     if (!outcome.sessionEntity) {
                                       return Unexpected(SessionNotFound());
                                     }
                                     return StatisticsResult(outcome.updated);
                                   }());
                                 });
}

// A failed ping goes through Stored like other store failures, so it also leaves a line in the
// log.
ServiceResult<void> CloudService::Health() { return Stored(store_.Ping()); }

}  // namespace vornik::cloud

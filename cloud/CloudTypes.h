#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornik::cloud {

// The one entity type this service knows: an account that signed up with e-mail.
inline constexpr const char* AccountEntityType = "account";

struct EntityKey {
  std::string id;
  std::string type;
  bool operator==(const EntityKey&) const = default;
};

// An error answer of the service: an HTTP-like status, a short machine-readable code
// and a human-readable message. Retry-After is set for 429 and 503 answers.
struct ServiceError {
  int status = 0;
  std::string code;
  std::string message;
  int retryAfterSeconds = 0;
  // The store failed for want of room on its disk. Not part of the wire answer (a remote
  // client cannot make room on the server's disk); the embedded backend tells the user.
  bool storageFull = false;
};

// The outcome of one service operation: either a value or an error.
template <class T>
struct Result {
  std::optional<ServiceError> error;
  T value{};

  bool Ok() const { return !error.has_value(); }
  static Result Fail(ServiceError e) { return Result{std::move(e), T{}}; }
  static Result Success(T v) { return Result{std::nullopt, std::move(v)}; }
};

struct Nothing {};

struct SignInResult {
  EntityKey entity;
  std::string sessionToken;
  std::int64_t expiresAtMs = 0;
  // Tells this device apart at its next sign-in to the account (see CloudService::SignIn).
  std::string deviceMark;
};

// One entry of a store request: store `data` under `name`, or delete `name`.
struct ObjectEntry {
  std::string name;
  std::optional<std::string> data;
  bool deleteFlag = false;
};

struct ObjectEntryResult {
  std::string name;
  bool ok = false;
  std::string message;  // "created", "replaced", "deleted", "not found"
};

struct StoredObject {
  std::string name;
  std::string data;
};

struct LeaderboardRow {
  int position = 0;  // 0-based position in the whole leaderboard
  std::string characterId;
  int value = 0;
};

using StatisticValues = std::map<std::string, int>;

}  // namespace vornik::cloud

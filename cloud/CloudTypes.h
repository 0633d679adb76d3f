#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Expected.h"

namespace vornik::cloud {

// The one entity type this service knows: an account that signed up with e-mail.
inline constexpr const char* AccountEntityType = "account";

struct EntityKey {
  std::string id;
  std::string type;
  bool operator==(const EntityKey&) const = default;
};

// A store entry refused because its base is not the object's current version: the
// object has moved on (`version_conflict`: its current version, time and data) or was
// deleted (`deleted`: the deletion's version and time, no data).
struct ObjectConflict {
  std::string name;
  std::string code;  // "version_conflict" or "deleted"
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
  std::optional<std::string> data;
  bool operator==(const ObjectConflict&) const = default;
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
  // A 409 of a store whose base versions are stale: every refused entry (nothing applied).
  std::vector<ObjectConflict> conflicts = {};
};

// The outcome of one service operation: either a value (nothing for ServiceResult<void>)
// or the error answer.
template <class T>
using ServiceResult = Expected<T, ServiceError>;

struct SignInResult {
  EntityKey entity;
  std::string sessionToken;
  std::int64_t expiresAtMs = 0;
  // Tells this device apart at its next sign-in to the account (see CloudService::SignIn).
  std::string deviceMark;
};

// One entry of a store request: store `data` under `name`, or delete `name`. With a
// base version the entry applies only while the object is still at that version (or,
// storing, while its tombstone is); without one, whatever the object holds.
struct ObjectEntry {
  std::string name;
  std::optional<std::string> data;
  bool deleteFlag = false;
  std::optional<std::int64_t> baseVersion = std::nullopt;
};

struct ObjectEntryResult {
  std::string name;
  bool ok = false;
  std::string message;  // "created", "replaced", "deleted", "not found"
  // The object's version after the entry: the stored one's, or the deletion's (its
  // tombstone's); 0 for an object that never existed or whose tombstone is gone.
  std::int64_t version = 0;
};

// Every change of an object (store or delete) gives it the next version; versions of
// one name keep growing across a deletion and a new store.
struct StoredObject {
  std::string name;
  std::string data;
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
};

// What moved among an entity's objects since a change mark (see Store::ReadSessionChanges).
// The mark grows with every change of any of the entity's objects; each object and
// tombstone remembers the mark of its last change.
struct ObjectChanges {
  struct Moved {
    std::string name;
    std::int64_t version = 0;
    bool operator==(const Moved&) const = default;
  };
  std::int64_t mark = 0;
  // `changed` lists every live object (asked from 0, or from a mark older than a deletion
  // that is forgotten by now): a name it does not list is gone.
  bool complete = false;
  std::vector<Moved> changed;        // in creation order
  std::vector<std::string> deleted;  // by name
};

// One kept version of an object, newest first in a history: its time and the bytes of
// its data; a deletion keeps no data.
struct ObjectVersionInfo {
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
  std::int64_t bytes = 0;
  bool deleted = false;
  bool operator==(const ObjectVersionInfo&) const = default;
};

struct LeaderboardRow {
  int position = 0;  // 0-based position in the whole leaderboard
  std::string characterId;
  int value = 0;
};

using StatisticValues = std::map<std::string, int>;

}  // namespace vornik::cloud

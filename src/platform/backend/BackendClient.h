#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornik::backend {

// Identifies the signed-in user at the backend.
struct EntityKey {
  std::string id;
  std::string type;
  bool operator==(const EntityKey&) const = default;
};

// A store or delete entry the service refused because its base version is stale: the
// object has moved on ("version_conflict": its current version, time and data) or was
// deleted ("deleted": the deletion's version and time).
struct ObjectConflict {
  std::string name;
  std::string code;
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
  std::optional<std::string> data = std::nullopt;
};

// Why a backend call failed. Transport: the service could not be reached or its answer
// could not be read. Service: the service answered with an error.
struct BackendError {
  enum class Kind { Transport, Service };
  Kind kind = Kind::Service;
  int status = 0;       // HTTP-like status of a service error (401, 403, 429, 503, ...); 0 for transport
  std::string code;     // short machine-readable code, e.g. "wrong_credentials"
  std::string message;  // human-readable text
  // Set by the embedded backend when its database on this device found no room on the
  // disk: the user can make room, where a server's full disk is only "try again".
  bool storageFullHere = false;
  // A 409 of a store whose base versions are stale: every refused entry (nothing applied).
  std::vector<ObjectConflict> conflicts = {};
  // The error report as one line, e.g. "service error 403 forbidden: entity is not yours".
  std::string ToString() const;
};

// One entry of a store request: store `data` under `name`, or delete `name`; with a
// base version only while the object is still at that version.
struct StoreEntry {
  std::string name;
  std::optional<std::string> data;  // absent when deleting
  bool deleteFlag = false;
  std::optional<std::int64_t> baseVersion = std::nullopt;
};

struct StoreEntryResult {
  std::string name;
  bool ok = false;
  std::string message;       // "created", "replaced", "deleted", "not found", ...
  std::int64_t version = 0;  // the object's version after the entry (a deletion's own)
};

struct StoreResult {
  std::vector<StoreEntryResult> entries;
  std::string ToString() const;  // the per-entry results as one line
};

// All objects of an entity, in the order they were first created, each with its version
// and the time of its last change.
struct StoredObject {
  std::string name;
  std::string data;
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
};
using ObjectList = std::vector<StoredObject>;

// What moved among the entity's objects since a change mark (a number that grows with
// every change of any of its objects): the names and versions of the live objects that
// changed, and the names deleted. `complete`: `changed` lists every live object, so one
// it does not list is gone.
struct ObjectChanges {
  struct Moved {
    std::string name;
    std::int64_t version = 0;
    bool operator==(const Moved&) const = default;
  };
  std::int64_t mark = 0;
  bool complete = false;
  std::vector<Moved> changed;
  std::vector<std::string> deleted;
};

// One kept version of an object: its time, the bytes of its data, and whether it is a
// deletion (which has no data to restore).
struct ObjectVersion {
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
  std::int64_t bytes = 0;
  bool deleted = false;
  bool operator==(const ObjectVersion&) const = default;
};

struct LeaderboardEntry {
  int position = 0;
  std::string characterId;
  int value = 0;
};

// A sign-in that is to be remembered, or a resumed one: the entity and the session's
// token, which the device keeps (protected) in place of the password and resumes at its
// next start.
struct RememberedSession {
  EntityKey entity;
  std::string sessionToken;
};

struct RegisterRequest {
  std::string email;
  std::string password;
  // The option that would demand a user name as well as the e-mail address; the app
  // always sends false.
  bool requireBothUserNameAndEmail = false;
};

// The hosted backend as the app sees it. Every call returns at once; its result or
// error arrives later through one of the callbacks, inside the frame step (`Poll`),
// never inside the call itself.
class BackendClient {
 public:
  using ErrorCallback = std::function<void(const BackendError&)>;

  virtual ~BackendClient() = default;

  virtual void SignIn(const std::string& email, const std::string& password,
                      std::function<void(const EntityKey&)> onSuccess, ErrorCallback onError) = 0;
  // Signs in as SignIn does and asks for a remembered session, which lives from its last
  // use on; its token comes with the entity.
  virtual void SignInRemembered(const std::string& email, const std::string& password,
                                std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) = 0;
  // Resumes a remembered session without the password; the calls after it carry it. A
  // refused one (expired, revoked, unknown) answers a service error 401.
  virtual void ResumeSession(const std::string& sessionToken, std::function<void(const RememberedSession&)> onSuccess,
                             ErrorCallback onError) = 0;
  // Revokes the session in use at the backend and forgets it here, after the calls made
  // before it; calls made after it carry no session.
  virtual void SignOut(std::function<void()> onSuccess, ErrorCallback onError) = 0;
  virtual void Register(const RegisterRequest& request, std::function<void()> onSuccess, ErrorCallback onError) = 0;
  // Everything the backend holds for the signed-in account, as its JSON text.
  virtual void ExportAccount(std::function<void(const std::string& json)> onSuccess, ErrorCallback onError) = 0;
  // Deletes the signed-in account and all it holds at the backend once `password` is
  // checked again (a wrong one answers a service error 403 "wrong_password"), and forgets
  // the session here.
  virtual void DeleteAccount(const std::string& password, std::function<void()> onSuccess, ErrorCallback onError) = 0;
  // Applies all entries atomically (store, replace or delete by name).
  virtual void StoreObjects(const EntityKey& entity, const std::vector<StoreEntry>& entries,
                            std::function<void(const StoreResult&)> onSuccess, ErrorCallback onError) = 0;
  virtual void ReadObjects(const EntityKey& entity, std::function<void(const ObjectList&)> onSuccess,
                           ErrorCallback onError) = 0;
  // What moved since `sinceMark` (0: everything); one cheap request when nothing did.
  virtual void ReadChanges(const EntityKey& entity, std::int64_t sinceMark,
                           std::function<void(const ObjectChanges&)> onSuccess, ErrorCallback onError) = 0;
  // The kept versions of one object, newest first (a deleted one's too, its deletion first).
  virtual void ReadHistory(const EntityKey& entity, const std::string& name,
                           std::function<void(const std::vector<ObjectVersion>&)> onSuccess, ErrorCallback onError) = 0;
  // Stores a kept version's data as the object's newest version; answers the store's
  // result for it (a deleted object comes back "created").
  virtual void RestoreVersion(const EntityKey& entity, const std::string& name, std::int64_t version,
                              std::function<void(const StoreEntryResult&)> onSuccess, ErrorCallback onError) = 0;
  virtual void ReadLeaderboard(const std::string& statistic, int startPosition, int maxCount,
                               std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                               ErrorCallback onError) = 0;
  virtual void UpdateCharacterStatistics(const std::string& characterId, const std::map<std::string, int>& statistics,
                                         std::function<void()> onSuccess, ErrorCallback onError) = 0;

  // Delivers the callbacks of finished calls; the runtime calls it once per frame.
  virtual void Poll() = 0;
  // Number of calls whose callback has not been delivered yet.
  virtual std::size_t Pending() const = 0;
};

}  // namespace vornik::backend

#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "cloud/CloudTypes.h"
#include "platform/backend/BackendClient.h"

namespace vornik::backend {

// Conversions between the client's types and the in-process service's types.
cloud::EntityKey ToCloudKey(const EntityKey& key);
EntityKey ToBackendKey(const cloud::EntityKey& key);
BackendError ToBackendError(const cloud::ServiceError& error);
std::vector<cloud::ObjectEntry> ToCloudEntries(const std::vector<StoreEntry>& entries);
StoreResult ToStoreResult(const std::vector<cloud::ObjectEntryResult>& results);
ObjectList ToObjectList(const std::vector<cloud::StoredObject>& objects);
std::vector<LeaderboardEntry> ToLeaderboard(const std::vector<cloud::LeaderboardRow>& rows);
ObjectChanges ToChanges(const cloud::ObjectChanges& changes);
std::vector<ObjectVersion> ToVersions(const std::vector<cloud::ObjectVersionInfo>& versions);

// A reply that hands `value` to `onSuccess` (when there is one).
template <class Value>
std::function<void()> BindSuccess(const std::function<void(const Value&)>& onSuccess, Value value) {
  return [onSuccess, value = std::move(value)] {
    if (onSuccess) {
      onSuccess(value);
    }
  };
}

// The reply for a service result: the error to `onError`, or what `success` makes of
// the value (of nothing, for a result without one).
template <class T, class Success>
std::function<void()> Deliver(const cloud::ServiceResult<T>& result,
                              const std::function<void(const BackendError&)>& onError, Success&& success) {
  if (!result.Ok()) {
    return [onError, error = ToBackendError(result.Error())] { onError(error); };
  }
  if constexpr (std::is_void_v<T>) {
    return success();
  } else {
    return success(result.Value());
  }
}

}  // namespace vornik::backend

/*
 * Copies records field by field between the in-process cloud service's types and the backend types
 * the client works with; entity keys go both ways. The functions hold no state and filter nothing,
 * so each returned list has the length and order of its source.
 */
#include "backend/ServiceMapping.h"

namespace vornik::backend {

cloud::EntityKey ToCloudKey(const EntityKey& key) { return {key.id, key.type}; }

EntityKey ToBackendKey(const cloud::EntityKey& key) { return {key.id, key.type}; }

BackendError ToBackendError(const cloud::ServiceError& error) {
  // The conflict list is left out of the braces and so starts empty; the loop appends one entry
  // per service conflict, and an error without conflicts keeps it empty.
  BackendError converted{BackendError::Kind::Service, error.status, error.code, error.message, error.storageFull};
  for (const auto& conflict : error.conflicts) {
    converted.conflicts.push_back(
        {conflict.name, conflict.code, conflict.version, conflict.changedAtMs, conflict.data});
  }
  return converted;
}

std::vector<cloud::ObjectEntry> ToCloudEntries(const std::vector<StoreEntry>& entries) {
  std::vector<cloud::ObjectEntry> converted;
  converted.reserve(entries.size());
  for (const auto& entry : entries) {
    converted.push_back({entry.name, entry.data, entry.deleteFlag, entry.baseVersion});
  }
  return converted;
}

StoreResult ToStoreResult(const std::vector<cloud::ObjectEntryResult>& results) {
  StoreResult converted;
  for (const auto& result : results) {
    // Failed entries are carried over too, with their ok flag and message, so the caller can tell
    // which objects of a batch were stored.
    converted.entries.push_back({result.name, result.ok, result.message, result.version});
  }
  return converted;
}

ObjectList ToObjectList(const std::vector<cloud::StoredObject>& objects) {
  ObjectList converted;
  converted.reserve(objects.size());
  for (const auto& object : objects) {
    converted.push_back({object.name, object.data, object.version, object.changedAtMs});
  }
  return converted;
}

ObjectChanges ToChanges(const cloud::ObjectChanges& changes) {
  // The empty braces hold the place of the changed list, whose items differ in type and are
  // converted one by one below; the deleted list is passed over whole.
  ObjectChanges converted{changes.mark, changes.complete, {}, changes.deleted};
  for (const auto& moved : changes.changed) converted.changed.push_back({moved.name, moved.version});
  return converted;
}

std::vector<ObjectVersion> ToVersions(const std::vector<cloud::ObjectVersionInfo>& versions) {
  std::vector<ObjectVersion> converted;
  converted.reserve(versions.size());
  for (const auto& v : versions) converted.push_back({v.version, v.changedAtMs, v.bytes, v.deleted});
  return converted;
}

std::vector<LeaderboardEntry> ToLeaderboard(const std::vector<cloud::LeaderboardRow>& rows) {
  std::vector<LeaderboardEntry> converted;
  converted.reserve(rows.size());
  for (const auto& row : rows) {
    converted.push_back({row.position, row.characterId, row.value});
  }
  return converted;
}

}  // namespace vornik::backend

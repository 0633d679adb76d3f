#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendClient.h"
#include "platform/http/HttpClient.h"

namespace vornik::backend::wire {

// The client half of vornik-server's wire format (docs/api.md): request bodies and the
// reading of answers. Pure functions.
nlohmann::json EntityJson(const EntityKey& key);
nlohmann::json StoreBody(const EntityKey& entity, const std::vector<StoreEntry>& entries);

// A transport failure, or an error answer of the service (its code and message when the
// body holds them).
BackendError ErrorOf(const http::Response& response);
// A successful answer's body as JSON, or nothing when it cannot be read.
std::optional<nlohmann::json> BodyOf(const http::Response& response);

std::optional<EntityKey> ReadEntity(const nlohmann::json& answer);
std::optional<StoreResult> ReadStoreResult(const nlohmann::json& answer);
std::optional<ObjectList> ReadObjects(const nlohmann::json& answer);
std::optional<std::vector<LeaderboardEntry>> ReadLeaderboard(const nlohmann::json& answer);
std::optional<ObjectChanges> ReadChanges(const nlohmann::json& answer);
std::optional<std::vector<ObjectVersion>> ReadHistory(const nlohmann::json& answer);
// A restore's answer: one entry of a store's result.
std::optional<StoreEntryResult> ReadStoreEntry(const nlohmann::json& answer);

}  // namespace vornik::backend::wire

/*
 * Builds the JSON of requests and converts answers into the client's types, without keeping state.
 * An answer passes through BodyOf first, which ensures a JSON object, and then through the reader
 * for its call. The readers are all or nothing: one required field that is missing or has the
 * wrong type makes the whole result empty, which RemoteBackend reports as an unreadable answer.
 * Parsing is done without exceptions, so malformed text follows the same path.
 */
#include "platform/backend/RemoteWire.h"

#include <limits>

namespace vornik::backend::wire {

using nlohmann::json;

namespace {

// find gives end() for a value that is not an object, so such a value counts as a missing field.
std::optional<std::string> TextField(const json& object, const char* field) {
  auto found = object.find(field);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

std::optional<int> IntField(const json& object, const char* field) {
  auto found = object.find(field);
  if (found == object.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  // Read wide and then checked, so 3000000000 is rejected instead of being cut down to some other
  // int. A number written as 3.0 has already failed the integer test.
  const auto value = found->get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// The result points into `object` and is valid only as long as that JSON value lives unchanged.
const json* ArrayField(const json& object, const char* field) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto found = object.find(field);
  return (found != object.end() && found->is_array()) ? &*found : nullptr;
}

}  // namespace

json EntityJson(const EntityKey& key) { return json{{"id", key.id}, {"type", key.type}}; }

json StoreBody(const EntityKey& entity, const std::vector<StoreEntry>& entries) {
  json list = json::array();
  for (const auto& entry : entries) {
    json item{{"name", entry.name}};
    // Absent data leaves the field out instead of sending null, while an empty string is still
    // sent. Deleting "a" without data gives {"name": "a", "delete": true}.
    if (entry.data) {
      item["data"] = *entry.data;
    }
    if (entry.deleteFlag) {
      item["delete"] = true;
    }
    list.push_back(std::move(item));
  }
  return json{{"entity", EntityJson(entity)}, {"entries", std::move(list)}};
}

BackendError ErrorOf(const http::Response& response) {
  // Tested first because a transport failure has no service answer whose status or body could be
  // used.
  if (response.IsTransportError()) {
    return {BackendError::Kind::Transport, 0, "transport", response.error};
  }
  // These defaults stay unless the body supplies its own texts: a 503 with an HTML page keeps
  // "http_error", and a body holding only a code keeps the default message.
  BackendError error{BackendError::Kind::Service, response.status, "http_error", "the service answered without a reason"};
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_object()) {
    if (auto code = TextField(body, "code")) {
      error.code = *code;
    }
    if (auto message = TextField(body, "message")) {
      error.message = *message;
    }
  }
  return error;
}

std::optional<json> BodyOf(const http::Response& response) {
  json body = json::parse(response.body, nullptr, false);
  // Valid JSON of another kind, such as "[]", is refused too, since the readers look up named
  // fields.
  if (body.is_discarded() || !body.is_object()) {
    return std::nullopt;
  }
  return body;
}

// Both fields must be present as strings, but they may be empty.
std::optional<EntityKey> ReadEntity(const json& answer) {
  auto entity = answer.find("entity");
  if (entity == answer.end() || !entity->is_object()) {
    return std::nullopt;
  }
  auto id = TextField(*entity, "id");
  auto type = TextField(*entity, "type");
  if (!id || !type) {
    return std::nullopt;
  }
  return EntityKey{*id, *type};
}

std::optional<StoreResult> ReadStoreResult(const json& answer) {
  const json* results = ArrayField(answer, "results");
  if (results == nullptr) {
    return std::nullopt;
  }
  StoreResult converted;
  for (const auto& item : *results) {
    auto name = item.is_object() ? TextField(item, "name") : std::nullopt;
    // `ok` has to be a real boolean; a 1 or "true" makes the whole result unreadable.
    if (!name || !item.contains("ok") || !item["ok"].is_boolean()) {
      return std::nullopt;
    }
    // The message is optional and becomes empty when it is missing or not a string.
    converted.entries.push_back({*name, item["ok"].get<bool>(), TextField(item, "message").value_or("")});
  }
  return converted;
}

std::optional<ObjectList> ReadObjects(const json& answer) {
  const json* objects = ArrayField(answer, "objects");
  if (objects == nullptr) {
    return std::nullopt;
  }
  // The order of the answer is kept. An empty array gives an empty list, which is a success and
  // differs from returning nothing.
  ObjectList converted;
  for (const auto& item : *objects) {
    auto name = item.is_object() ? TextField(item, "name") : std::nullopt;
    auto data = item.is_object() ? TextField(item, "data") : std::nullopt;
    if (!name || !data) {
      return std::nullopt;
    }
    converted.push_back({*name, *data});
  }
  return converted;
}

std::optional<std::vector<LeaderboardEntry>> ReadLeaderboard(const json& answer) {
  const json* entries = ArrayField(answer, "entries");
  if (entries == nullptr) {
    return std::nullopt;
  }
  std::vector<LeaderboardEntry> converted;
  for (const auto& item : *entries) {
    if (!item.is_object()) {
      return std::nullopt;
    }
    auto position = IntField(item, "position");
    auto character = TextField(item, "characterId");
    auto value = IntField(item, "value");
    // A number outside the range of int counts as missing here, so it rejects the whole list.
    if (!position || !character || !value) {
      return std::nullopt;
    }
    converted.push_back({*position, *character, *value});
  }
  return converted;
}

}  // namespace vornik::backend::wire

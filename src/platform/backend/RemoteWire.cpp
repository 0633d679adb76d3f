/*
 * Converts between the backend's types and the JSON exchanged with the service. Small field
 * helpers check presence and type and return nothing on a mismatch, and the Read functions build
 * on them to turn a whole answer into a typed result or nothing. RemoteBackend treats nothing as
 * an unreadable answer, so malformed JSON is reported through return values instead of exceptions.
 * Error bodies are read more leniently than success bodies: whatever is usable in them is kept,
 * and defaults fill the rest.
 */
#include "platform/backend/RemoteWire.h"

#include <cstdint>
#include <limits>

namespace vornik::backend::wire {

using nlohmann::json;

namespace {

// Missing and wrongly typed fields give the same empty result. A value that is not an object is
// tolerated too, since find() then returns end().
std::optional<std::string> TextField(const json& object, const char* field) {
  auto found = object.find(field);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// Unlike Int64Field, an absent field is a failure here, not 0. Numbers written with a fraction,
// such as 3.0, are refused as well.
std::optional<int> IntField(const json& object, const char* field) {
  auto found = object.find(field);
  if (found == object.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  const auto value = found->get<std::int64_t>();
  // Checked in 64 bits before narrowing: with a 32-bit int, 3000000000 exceeds 2147483647 and
  // gives nothing instead of a wrapped negative number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// A whole number of 64 bits; 0 when absent (a server from before versions).
std::optional<std::int64_t> Int64Field(const json& object, const char* field) {
  auto found = object.find(field);
  // An explicit null counts as absent. Callers therefore see nothing only when the field is
  // present but unusable.
  if (found == object.end() || found->is_null()) return std::int64_t{0};
  if (!found->is_number_integer()) return std::nullopt;
  // The parser stores non-negative numbers as unsigned, so 9223372036854775808 passes the integer
  // test, yet it is one above INT64_MAX and would turn negative in the conversion below.
  if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return found->get<std::int64_t>();
}

// Skips unreadable items instead of failing, because the list only adds detail to an error that
// has to reach the caller anyway. "data" is optional and stays empty when absent, while a missing
// version or time becomes 0.
std::vector<ObjectConflict> ReadConflicts(const json& body) {
  std::vector<ObjectConflict> conflicts;
  auto list = body.find("conflicts");
  if (list == body.end() || !list->is_array()) return conflicts;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    auto name = TextField(item, "name");
    auto code = TextField(item, "code");
    auto version = Int64Field(item, "version");
    auto changedAt = Int64Field(item, "changedAtMs");
    if (!name || !code || !version || !changedAt) continue;
    conflicts.push_back({*name, *code, *version, *changedAt, TextField(item, "data")});
  }
  return conflicts;
}

// Returns a pointer into `object`, not a copy, so it is valid only while that JSON value lives
// unchanged. Null stands for a missing field, a field that is no array, or a parent that is no
// object.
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
  // Starts as an explicit array so that an empty `entries` is sent as [] and not as null.
  json list = json::array();
  for (const auto& entry : entries) {
    json item{{"name", entry.name}};
    // Optional members are left out instead of being sent as null. The tests look at presence, not
    // value, so empty data and a base version of 0 are still sent.
    if (entry.data) {
      item["data"] = *entry.data;
    }
    if (entry.deleteFlag) {
      item["delete"] = true;
    }
    if (entry.baseVersion) {
      item["baseVersion"] = *entry.baseVersion;
    }
    list.push_back(std::move(item));
  }
  return json{{"entity", EntityJson(entity)}, {"entries", std::move(list)}};
}

// Starts from defaults and overwrites them with what the body offers, code and message
// independently. A 502 with an HTML page as body therefore still gives a Service error with status
// 502 and code "http_error".
BackendError ErrorOf(const http::Response& response) {
  if (response.IsTransportError()) {
    return {BackendError::Kind::Transport, 0, "transport", response.error};
  }
  BackendError error{BackendError::Kind::Service, response.status, "http_error",
                     "the service answered without a reason"};
  // With exceptions turned off, a failed parse yields a discarded value, which is not an object
  // and so leaves the defaults in place.
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_object()) {
    if (auto code = TextField(body, "code")) {
      error.code = *code;
    }
    if (auto message = TextField(body, "message")) {
      error.message = *message;
    }
    error.conflicts = ReadConflicts(body);
  }
  return error;
}

// Arrays, bare values and an empty body are refused too, so the readers passed to Post can count
// on an object when they look up fields.
std::optional<json> BodyOf(const http::Response& response) {
  json body = json::parse(response.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return std::nullopt;
  }
  return body;
}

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

// Also used for the answer of a restore, so it checks for an object itself. A missing message
// becomes an empty string and a missing version 0, but `name` and a boolean `ok` are required.
std::optional<StoreEntryResult> ReadStoreEntry(const json& item) {
  auto name = item.is_object() ? TextField(item, "name") : std::nullopt;
  // contains() has to come before the [] access: on a const JSON value, [] with a missing key is
  // undefined behaviour.
  if (!name || !item.contains("ok") || !item["ok"].is_boolean()) {
    return std::nullopt;
  }
  auto version = Int64Field(item, "version");
  if (!version) {
    return std::nullopt;
  }
  return StoreEntryResult{*name, item["ok"].get<bool>(), TextField(item, "message").value_or(""), *version};
}

// One unreadable entry makes the whole result unreadable, so the caller does not mistake a
// shortened list for the full outcome. Entries keep the order of the answer.
std::optional<StoreResult> ReadStoreResult(const json& answer) {
  const json* results = ArrayField(answer, "results");
  if (results == nullptr) {
    return std::nullopt;
  }
  StoreResult converted;
  for (const auto& item : *results) {
    auto entry = ReadStoreEntry(item);
    if (!entry) {
      return std::nullopt;
    }
    converted.entries.push_back(std::move(*entry));
  }
  return converted;
}

// Both arrays must be present even when nothing changed; empty ones are fine. A missing mark is
// read as 0.
std::optional<ObjectChanges> ReadChanges(const json& answer) {
  const json* changed = ArrayField(answer, "changed");
  const json* deleted = ArrayField(answer, "deleted");
  auto mark = Int64Field(answer, "mark");
  if (changed == nullptr || deleted == nullptr || !mark) {
    return std::nullopt;
  }
  ObjectChanges changes;
  changes.mark = *mark;
  // Anything but a literal true, including a missing field, counts as incomplete, so an answer
  // that says nothing about completeness is not taken for a full one.
  changes.complete = answer.contains("complete") && answer["complete"].is_boolean() && answer["complete"].get<bool>();
  for (const auto& item : *changed) {
    auto name = item.is_object() ? TextField(item, "name") : std::nullopt;
    auto version = item.is_object() ? Int64Field(item, "version") : std::nullopt;
    if (!name || !version) {
      return std::nullopt;
    }
    changes.changed.push_back({*name, *version});
  }
  for (const auto& item : *deleted) {
    if (!item.is_string()) {
      return std::nullopt;
    }
    changes.deleted.push_back(item.get<std::string>());
  }
  return changes;
}

// The three numbers fall back to 0 when absent, but "deleted" must be a boolean, and one bad item
// rejects the whole history.
std::optional<std::vector<ObjectVersion>> ReadHistory(const json& answer) {
  const json* versions = ArrayField(answer, "versions");
  if (versions == nullptr) {
    return std::nullopt;
  }
  std::vector<ObjectVersion> converted;
  for (const auto& item : *versions) {
    if (!item.is_object()) {
      return std::nullopt;
    }
    auto version = Int64Field(item, "version");
    auto changedAt = Int64Field(item, "changedAtMs");
    auto bytes = Int64Field(item, "bytes");
    if (!version || !changedAt || !bytes || !item.contains("deleted") || !item["deleted"].is_boolean()) {
      return std::nullopt;
    }
    converted.push_back({*version, *changedAt, *bytes, item["deleted"].get<bool>()});
  }
  return converted;
}

// An object without text data fails the whole read, so onSuccess does not receive a list with
// objects silently left out.
std::optional<ObjectList> ReadObjects(const json& answer) {
  const json* objects = ArrayField(answer, "objects");
  if (objects == nullptr) {
    return std::nullopt;
  }
  ObjectList converted;
  for (const auto& item : *objects) {
    auto name = item.is_object() ? TextField(item, "name") : std::nullopt;
    auto data = item.is_object() ? TextField(item, "data") : std::nullopt;
    if (!name || !data) {
      return std::nullopt;
    }
    auto version = Int64Field(item, "version");
    auto changedAt = Int64Field(item, "changedAtMs");
    if (!version || !changedAt) {
      return std::nullopt;
    }
    converted.push_back({*name, *data, *version, *changedAt});
  }
  return converted;
}

// Position and value go through IntField, so an entry lacking either one rejects the board instead
// of showing up with a 0.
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
    if (!position || !character || !value) {
      return std::nullopt;
    }
    converted.push_back({*position, *character, *value});
  }
  return converted;
}

}  // namespace vornik::backend::wire

/*
 * Turns the account data already gathered in an AccountExport into one JSON object. Each list of
 * records is first copied field by field into its own array, then all arrays go under fixed keys
 * beside the account's own details. Nothing is read from elsewhere or changed in the input.
 */
#include "cloud/AccountExportJson.h"

namespace vornik::cloud {

using nlohmann::json;

json AccountExportJson(const AccountExport& data) {
  // Starting from json::array() makes an account without objects export [] here; a
  // default-constructed json would give null.
  json objects = json::array();
  for (const auto& object : data.objects) {
    objects.push_back({{"name", object.name},
                       {"data", object.data},
                       {"version", object.version},
                       {"changedAtMs", object.changedAtMs}});
  }
  json tombstones = json::array();
  for (const auto& tombstone : data.tombstones) {
    tombstones.push_back(
        {{"name", tombstone.name}, {"version", tombstone.version}, {"deletedAtMs", tombstone.deletedAtMs}});
  }
  json history = json::array();
  for (const auto& version : data.history) {
    json entry{{"name", version.name},
               {"version", version.version},
               {"changedAtMs", version.changedAtMs},
               {"deleted", version.deleted},
               {"current", version.current}};
    // The "data" key is left out when the entry carries no data, so readers must test for the key
    // rather than expect null.
    if (version.data) {
      entry["data"] = *version.data;
    }
    history.push_back(std::move(entry));
  }
  json statistics = json::array();
  for (const auto& statistic : data.statistics) {
    statistics.push_back({{"characterId", statistic.characterId},
                          {"statistic", statistic.name},
                          {"value", statistic.value},
                          {"updatedAtMs", statistic.updatedAtMs}});
  }
  json sessions = json::array();
  for (const auto& session : data.sessions) {
    sessions.push_back({{"createdAtMs", session.createdAtMs},
                        {"lastUsedAtMs", session.lastUsedAtMs},
                        {"expiresAtMs", session.expiresAtMs},
                        {"remembered", session.remembered}});
  }
  json failures = json::array();
  for (const auto& failure : data.signInFailures) {
    // Every inner pair starts with a string, so the braces build an object: a count of 3 gives
    // {"count":3,"windowStartMs":…}.
    failures.push_back({{"windowStartMs", failure.windowStartMs}, {"count", failure.count}});
  }
  // nlohmann::json sorts keys, so the order written here does not show in the output.
  return json{{"account",
               {{"email", data.normalisedEmail},
                {"entity", {{"id", data.entityId}, {"type", data.entityType}}},
                {"createdAtMs", data.createdAtMs}}},
              {"objects", objects},
              {"tombstones", tombstones},
              {"history", history},
              {"characters", data.characters},
              {"statistics", statistics},
              {"sessions", sessions},
              {"deviceMarks", data.deviceMarks},
              {"signInFailures", failures}};
}

}  // namespace vornik::cloud

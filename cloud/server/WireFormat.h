#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/CloudTypes.h"

namespace vornik::cloud::wire {

// The JSON bodies of vornik-server (docs/api.md). Each Parse function reads one request
// body within the bounds of a request (one object, nesting, values, string sizes; see
// WireFormat.cpp), refusing a body past one before it builds the rest of it; a body of the
// wrong shape gives a 400 error with a message that names the field.
template <class T>
using Parsed = ServiceResult<T>;

struct RegisterBody {
  std::string email;
  std::string password;
  bool requireBothUserNameAndEmail = false;
};
struct SignInBody {
  std::string email;
  std::string password;
  std::string deviceMark;  // optional: the mark an earlier sign-in gave this device
  bool remember = false;   // optional: a remembered session
};
struct ResumeBody {
  std::string sessionToken;
};
struct EmptyBody {};
struct DeleteAccountBody {
  std::string password;
};
struct StoreBody {
  EntityKey entity;
  std::vector<ObjectEntry> entries;
};
struct ReadBody {
  EntityKey entity;
};
struct ChangesBody {
  EntityKey entity;
  std::int64_t since = 0;  // optional: 0 asks for everything
};
struct HistoryBody {
  EntityKey entity;
  std::string name;
};
struct RestoreBody {
  EntityKey entity;
  std::string name;
  std::int64_t version = 0;
};
struct LeaderboardBody {
  std::string statistic;
  int startPosition = 0;
  int maxCount = 0;
};
struct StatisticsBody {
  std::string characterId;
  StatisticValues statistics;
};

Parsed<RegisterBody> ParseRegister(std::string_view body);
Parsed<SignInBody> ParseSignIn(std::string_view body);
Parsed<StoreBody> ParseStore(std::string_view body);
Parsed<ReadBody> ParseRead(std::string_view body);
Parsed<ChangesBody> ParseChanges(std::string_view body);
Parsed<HistoryBody> ParseHistory(std::string_view body);
Parsed<RestoreBody> ParseRestore(std::string_view body);
Parsed<ResumeBody> ParseResume(std::string_view body);
// A body that carries nothing (sign-out, export): any JSON object; its members are not read.
Parsed<EmptyBody> ParseEmpty(std::string_view body);
Parsed<DeleteAccountBody> ParseDeleteAccount(std::string_view body);
Parsed<LeaderboardBody> ParseLeaderboard(std::string_view body);
Parsed<StatisticsBody> ParseStatistics(std::string_view body);

// Appends `text` as a JSON string, exactly as nlohmann::json's compact dump writes it
// (ensure_ascii off, broken UTF-8 replaced by U+FFFD).
void AppendJsonString(std::string& out, std::string_view text);

nlohmann::json ErrorJson(const ServiceError& error);
// The health answer: {"status":"ok"}, or the error with the dependency that does not
// answer, {"status":"unavailable","missing":["database"],"code":...,"message":...}. The
// database is the one thing the service depends on.
nlohmann::json HealthJson(const ServiceResult<void>& health);
nlohmann::json SignInJson(const SignInResult& result);
// A resume's answer: the entity and the session's end (the token is the one sent).
nlohmann::json ResumeJson(const SignInResult& result);
// The two answers that carry the most text are written straight into their body, in the
// same form as the library's compact dump (members in name order).
std::string StoreResultJson(const std::vector<ObjectEntryResult>& results);
std::string ObjectsJson(const std::vector<StoredObject>& objects);
// {"changed":[{"name":…,"version":…}],"deleted":[…],"mark":N}, with "complete":true when
// `changed` lists every live object.
nlohmann::json ChangesJson(const ObjectChanges& changes);
// {"versions":[{"bytes":…,"changedAtMs":…,"deleted":false,"version":…}, …]}, newest first.
nlohmann::json HistoryJson(const std::vector<ObjectVersionInfo>& versions);
// A restore's answer: the store's result of the new version, as one entry of a store's.
nlohmann::json RestoreJson(const ObjectEntryResult& result);
nlohmann::json LeaderboardJson(const std::vector<LeaderboardRow>& rows);

}  // namespace vornik::cloud::wire

#include "cloud/server/HttpApi.h"

#include <type_traits>

#include "cloud/AccountExportJson.h"
#include "cloud/Limits.h"
#include "cloud/server/WireFormat.h"

namespace vornik::cloud {
namespace {

using nlohmann::json;

ApiResponse JsonResponse(int status, const json& body) {
  // Without the replace handler, dump would throw on a string that is not valid UTF-8; with it,
  // the bad bytes become U+FFFD.
  return {status, body.dump(-1, ' ', false, json::error_handler_t::replace), 0};
}

std::string BearerToken(std::string_view header) {
  constexpr std::string_view prefix = "Bearer ";
  if (header.size() > prefix.size() + limits::TokenMaxBytes || header.substr(0, prefix.size()) != prefix) {
    return header.empty() ? "" : "malformed";
  }
  return std::string(header.substr(prefix.size()));
}

// Answers a parsed body with `act`'s result, or the parse error.
template <class Parsed, class Act>
ApiResponse Answer(const Parsed& parsed, Act&& act) {
  if (!parsed.Ok()) {
    return ErrorResponse(parsed.Error());
  }
  return act(parsed.Value());
}

template <class T, class Format>
ApiResponse Reply(const ServiceResult<T>& result, int status, Format&& format) {
  if (!result.Ok()) {
    return ErrorResponse(result.Error());
  }
  auto body = format(result.Value());
  if constexpr (std::is_same_v<decltype(body), std::string>) {
    return {status, std::move(body), 0};  // already JSON text
  } else {
    return JsonResponse(status, body);
  }
}

// An answer without a body of its own: an empty object.
ApiResponse ReplyEmpty(const ServiceResult<void>& result, int status) {
  return result.Ok() ? JsonResponse(status, json::object()) : ErrorResponse(result.Error());
}

}  // namespace

ApiResponse ErrorResponse(const ServiceError& error) {
  ApiResponse response = JsonResponse(error.status, wire::ErrorJson(error));
  // JsonResponse leaves the retry time at 0, so it has to be copied from the error afterwards.
  response.retryAfterSeconds = error.retryAfterSeconds;
  return response;
}

ServiceError ServerBusy() { return {503, "busy", "the server is busy; try again shortly", 1}; }

ServiceError InternalError() { return {500, "internal", "internal error", 0}; }

void AppendLoggablePath(std::string& out, std::string_view path) {
  constexpr std::size_t longest = 200;
  for (const char c : path.substr(0, longest)) {
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  if (path.size() > longest) {
    out += "...";
  }
}

std::string LoggablePath(std::string_view path) {
  std::string safe;
  AppendLoggablePath(safe, path);
  return safe;
}

std::string ClientAddressOf(const std::string* headerValue, const std::string& peerAddress) {
  if (headerValue == nullptr) {
    return peerAddress;
  }
  std::string value = *headerValue;
  // Takes the last entry of a comma-separated list, the end where a proxy appends the address it
  // saw: "a, b" gives "b". Earlier entries are whatever the request arrived with.
  const auto comma = value.rfind(',');
  value = comma == std::string::npos ? value : value.substr(comma + 1);
  const auto first = value.find_first_not_of(' ');
  value = first == std::string::npos ? "" : value.substr(first);
  return value.substr(0, 64);
}

HttpApi::HttpApi(CloudService& service) : service_(service) {}

RouteWork HttpApi::WorkOf(std::string_view method, std::string_view path) {
  if (method == "GET") {
    return path == "/v1/health" ? RouteWork::Store : RouteWork::None;
  }
  if (method != "POST") {
    return RouteWork::None;
  }
  if (path == "/v1/register") {
    return RouteWork::Register;
  }
  if (path == "/v1/sign-in" || path == "/v1/account/delete") {
    return RouteWork::Hashing;
  }
  if (path == "/v1/objects/read" || path == "/v1/objects/changes" || path == "/v1/objects/history" ||
      path == "/v1/leaderboard/read" || path == "/v1/account/export") {
    return RouteWork::Read;
  }
  if (path == "/v1/objects/store" || path == "/v1/objects/restore" || path == "/v1/characters/statistics" ||
      path == "/v1/sessions/resume" || path == "/v1/sign-out") {
    return RouteWork::Store;
  }
  return RouteWork::None;
}

bool HttpApi::NeedsToken(std::string_view method, std::string_view path) {
  // A resume carries its token in the body; sign-out answers alike for a live session and
  // one that is gone, so only its token's shape is checked (in the route).
  if (path == "/v1/health" || path == "/v1/sessions/resume" || path == "/v1/sign-out") {
    return false;
  }
  const RouteWork work = WorkOf(method, path);
  return work == RouteWork::Read || work == RouteWork::Store || path == "/v1/account/delete";
}

std::optional<ServiceError> HttpApi::CheckToken(std::string_view authorization) {
  try {
    auto caller = service_.Authenticate(BearerToken(authorization));
    return caller.Ok() ? std::nullopt : std::optional<ServiceError>(caller.Error());
  } catch (const std::exception& e) {
    service_.WriteLog(std::string("internal error: ") + e.what());
  }
  return InternalError();
}

namespace {

// A completion's answer to the wire; formatting a reply throws nothing but a lack of
// memory, which is answered as a fault.
template <class T, class Format>
std::function<void(ServiceResult<T>)> Replying(std::function<void(ApiResponse)> respond, Format format) {
  return [respond = std::move(respond), format](const ServiceResult<T>& result) {
    ApiResponse response;
    try {
      response = format(result);
    } catch (const std::exception&) {
      response = ErrorResponse(InternalError());
    }
    respond(std::move(response));
  };
}

}  // namespace

void HttpApi::Handle(const ApiRequest& request, std::function<void(ApiResponse)> respond) {
  const bool store = request.path == "/v1/objects/store";
  if ((!store && request.path != "/v1/characters/statistics") || request.method != "POST") {
    return respond(Handle(request));
  }
  try {
    const std::string token = BearerToken(request.authorization);
    if (auto shaped = CheckTokenShape(token); !shaped) {
      return respond(ErrorResponse(shaped.Error()));
    }
    if (store) {
      auto parsed = wire::ParseStore(request.body);
      if (!parsed.Ok()) {
        return respond(ErrorResponse(parsed.Error()));
      }
      wire::StoreBody body = std::move(parsed).Value();
      return service_.StoreObjects(token, body.entity, std::move(body.entries),
                                   Replying<std::vector<ObjectEntryResult>>(std::move(respond), [](const auto& result) {
                                     return Reply(result, 200, wire::StoreResultJson);
                                   }));
    }
    auto parsed = wire::ParseStatistics(request.body);
    if (!parsed.Ok()) {
      return respond(ErrorResponse(parsed.Error()));
    }
    wire::StatisticsBody body = std::move(parsed).Value();
    return service_.UpdateStatistics(
        token, body.characterId, std::move(body.statistics),
        Replying<void>(std::move(respond), [](const auto& result) { return ReplyEmpty(result, 200); }));
  } catch (const std::exception& e) {
    service_.WriteLog(std::string("internal error: ") + e.what());
  }
  if (respond) {  // not yet handed on
    respond(ErrorResponse(InternalError()));
  }
}

ApiResponse HttpApi::Handle(const ApiRequest& request) {
  try {
    const std::string_view path = request.path;
    const std::string_view body = request.body;
    if (WorkOf(request.method, path) == RouteWork::None) {
      return ErrorResponse({404, "not_found", "no such route", 0});
    }
    if (path == "/v1/health") {
      const auto health = service_.Health();
      ApiResponse response = JsonResponse(health.Ok() ? 200 : health.Error().status, wire::HealthJson(health));
      response.retryAfterSeconds = health.Ok() ? 0 : health.Error().retryAfterSeconds;
      return response;
    }
    const std::string token = BearerToken(request.authorization);
    // A caller without a token of the right shape learns nothing about its body.
    if (NeedsToken(request.method, path)) {
      if (auto shaped = CheckTokenShape(token); !shaped) {
        return ErrorResponse(shaped.Error());
      }
    }
    const std::string_view text = body;
    if (path == "/v1/register") {
      return Answer(wire::ParseRegister(text), [&](const wire::RegisterBody& b) {
        return ReplyEmpty(
            service_.Register(b.email, b.password, b.requireBothUserNameAndEmail, std::string(request.clientAddress)),
            201);
      });
    }
    if (path == "/v1/sign-in") {
      return Answer(wire::ParseSignIn(text), [&](const wire::SignInBody& b) {
        return Reply(service_.SignIn(b.email, b.password, std::string(request.clientAddress), b.deviceMark, b.remember),
                     200, wire::SignInJson);
      });
    }
    if (path == "/v1/sessions/resume") {
      return Answer(wire::ParseResume(text), [&](const wire::ResumeBody& b) {
        return Reply(service_.Resume(b.sessionToken, std::string(request.clientAddress)), 200, wire::ResumeJson);
      });
    }
    if (path == "/v1/sign-out") {
      if (auto shaped = CheckTokenShape(token); !shaped) {
        return ErrorResponse(shaped.Error());
      }
      return Answer(wire::ParseEmpty(text),
                    [&](const wire::EmptyBody&) { return ReplyEmpty(service_.SignOut(token), 200); });
    }
    if (path == "/v1/account/export") {
      return Answer(wire::ParseEmpty(text), [&](const wire::EmptyBody&) {
        return Reply(service_.ExportAccount(token), 200, AccountExportJson);
      });
    }
    if (path == "/v1/account/delete") {
      return Answer(wire::ParseDeleteAccount(text), [&](const wire::DeleteAccountBody& b) {
        return ReplyEmpty(service_.DeleteAccount(token, b.password, std::string(request.clientAddress)), 200);
      });
    }
    if (path == "/v1/objects/store") {
      return Answer(wire::ParseStore(text), [&](const wire::StoreBody& b) {
        return Reply(service_.StoreObjects(token, b.entity, b.entries), 200, wire::StoreResultJson);
      });
    }
    if (path == "/v1/objects/read") {
      return Answer(wire::ParseRead(text), [&](const wire::ReadBody& b) {
        return Reply(service_.ReadObjects(token, b.entity), 200, wire::ObjectsJson);
      });
    }
    if (path == "/v1/objects/changes") {
      return Answer(wire::ParseChanges(text), [&](const wire::ChangesBody& b) {
        return Reply(service_.ReadChanges(token, b.entity, b.since), 200, wire::ChangesJson);
      });
    }
    if (path == "/v1/objects/history") {
      return Answer(wire::ParseHistory(text), [&](const wire::HistoryBody& b) {
        return Reply(service_.ReadHistory(token, b.entity, b.name), 200, wire::HistoryJson);
      });
    }
    if (path == "/v1/objects/restore") {
      return Answer(wire::ParseRestore(text), [&](const wire::RestoreBody& b) {
        return Reply(service_.RestoreVersion(token, b.entity, b.name, b.version), 200, wire::RestoreJson);
      });
    }
    if (path == "/v1/leaderboard/read") {
      return Answer(wire::ParseLeaderboard(text), [&](const wire::LeaderboardBody& b) {
        return Reply(service_.ReadLeaderboard(token, b.statistic, b.startPosition, b.maxCount), 200,
                     wire::LeaderboardJson);
      });
    }
    return Answer(wire::ParseStatistics(text), [&](const wire::StatisticsBody& b) {
      return ReplyEmpty(service_.UpdateStatistics(token, b.characterId, b.statistics), 200);
    });
  } catch (const std::exception& e) {
    service_.WriteLog(std::string("internal error: ") + e.what());
  } catch (...) {
    service_.WriteLog("internal error");
  }
  return ErrorResponse(InternalError());
}

}  // namespace vornik::cloud

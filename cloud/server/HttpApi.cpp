#include "cloud/server/HttpApi.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "cloud/Limits.h"
#include "cloud/server/WireFormat.h"

namespace vornik::cloud {
namespace {

using nlohmann::json;
using Steady = std::chrono::steady_clock;

// Start of the request the current server thread is handling; each connection is served
// by one thread from start to end, so the logger on that thread reads it back.
thread_local Steady::time_point requestStart{};

void SendJson(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& response, const ServiceError& error) {
  if (error.retryAfterSeconds > 0) {
    response.set_header("Retry-After", std::to_string(error.retryAfterSeconds));
  }
  SendJson(response, error.status, wire::ErrorJson(error));
}

std::string BearerToken(const httplib::Request& request) {
  const std::string header = request.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (header.size() > prefix.size() + limits::kTokenMaxBytes || header.rfind(prefix, 0) != 0) {
    return header.empty() ? "" : "malformed";
  }
  return header.substr(prefix.size());
}

// Answers a parsed request with `act`'s result, or the parse error.
template <class Parsed, class Act>
void Answer(httplib::Response& response, const Parsed& parsed, Act&& act) {
  if (!parsed.Ok()) {
    SendError(response, *parsed.error);
    return;
  }
  act(parsed.value);
}

template <class T, class Format>
void Reply(httplib::Response& response, const Result<T>& result, int status, Format&& format) {
  if (!result.Ok()) {
    SendError(response, *result.error);
    return;
  }
  SendJson(response, status, format(result.value));
}

ServiceError GenericError(int status) {
  switch (status) {
    case 404:
      return {404, "not_found", "no such route", 0};
    case 413:
      return {413, "too_large",
              "the request body is larger than " + std::to_string(limits::kRequestBodyMaxBytes) + " bytes", 0};
    case 400:
      return {400, "invalid_request", "the request could not be read", 0};
    default:
      return {status, "http_error", "the request could not be served", 0};
  }
}

}  // namespace

std::string LoggablePath(const std::string& path) {
  constexpr std::size_t kMax = 200;
  std::string safe = path.substr(0, kMax);
  for (char& c : safe) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return path.size() > kMax ? safe + "..." : safe;
}

HttpApi::HttpApi(CloudService& service, std::string clientAddressHeader)
    : service_(service), clientAddressHeader_(std::move(clientAddressHeader)) {}

std::string HttpApi::ClientAddress(const httplib::Request& request) const {
  if (!clientAddressHeader_.empty() && request.has_header(clientAddressHeader_.c_str())) {
    std::string value = request.get_header_value(clientAddressHeader_.c_str());
    const auto comma = value.rfind(',');
    value = comma == std::string::npos ? value : value.substr(comma + 1);
    const auto first = value.find_first_not_of(' ');
    value = first == std::string::npos ? "" : value.substr(first);
    return value.substr(0, 64);
  }
  return request.remote_addr;
}

void HttpApi::Install(httplib::Server& server) {
  server.set_payload_max_length(limits::kRequestBodyMaxBytes);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = Steady::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        SendError(response, GenericError(response.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler([this](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      service_.WriteLog(std::string("internal error: ") + e.what());
    } catch (...) {
      service_.WriteLog("internal error");
    }
    SendError(response, {500, "internal", "internal error", 0});
  });
  server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    char duration[32] = "-";
    if (requestStart != Steady::time_point{}) {
      const double ms = std::chrono::duration<double, std::milli>(Steady::now() - requestStart).count();
      std::snprintf(duration, sizeof duration, "%.2fms", ms);
    }
    requestStart = Steady::time_point{};
    service_.WriteLog("request " + LoggablePath(request.method) + " " + LoggablePath(request.path) + " " +
               std::to_string(response.status) + " " + duration);
  });

  server.Get("/v1/health", [this](const httplib::Request&, httplib::Response& response) {
    Reply(response, service_.Health(), 200, [](const Nothing&) { return json{{"status", "ok"}}; });
  });
  server.Post("/v1/register", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(response, wire::ParseRegister(request.body), [&](const wire::RegisterBody& body) {
      Reply(response, service_.Register(body.email, body.password, body.requireBothUserNameAndEmail), 201,
            [](const Nothing&) { return json::object(); });
    });
  });
  server.Post("/v1/sign-in", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(response, wire::ParseSignIn(request.body), [&](const wire::SignInBody& body) {
      Reply(response, service_.SignIn(body.email, body.password, ClientAddress(request)), 200, wire::SignInJson);
    });
  });
  server.Post("/v1/objects/store", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(response, wire::ParseStore(request.body), [&](const wire::StoreBody& body) {
      Reply(response, service_.StoreObjects(BearerToken(request), body.entity, body.entries), 200,
            wire::StoreResultJson);
    });
  });
  server.Post("/v1/objects/read", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(response, wire::ParseRead(request.body), [&](const wire::ReadBody& body) {
      Reply(response, service_.ReadObjects(BearerToken(request), body.entity), 200, wire::ObjectsJson);
    });
  });
  server.Post("/v1/leaderboard/read", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(response, wire::ParseLeaderboard(request.body), [&](const wire::LeaderboardBody& body) {
      Reply(response,
            service_.ReadLeaderboard(BearerToken(request), body.statistic, body.startPosition, body.maxCount), 200,
            wire::LeaderboardJson);
    });
  });
  server.Post("/v1/characters/statistics", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(response, wire::ParseStatistics(request.body), [&](const wire::StatisticsBody& body) {
      Reply(response, service_.UpdateStatistics(BearerToken(request), body.characterId, body.statistics), 200,
            [](const Nothing&) { return json::object(); });
    });
  });
}

}  // namespace vornik::cloud

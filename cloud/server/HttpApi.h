#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cloud/CloudService.h"

namespace vornik::cloud {

// One request as the routes see it, whatever HTTP front end read it.
struct ApiRequest {
  std::string_view method;
  std::string_view path;  // without the query
  std::string_view body;
  std::string_view authorization;  // the Authorization header's value, empty when absent
  std::string_view clientAddress;  // who asks, for rate limiting
};

// The answer: a status, a body (JSON unless the type says otherwise), and Retry-After in
// seconds when above 0.
struct ApiResponse {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0;
  std::string_view contentType = "application/json";  // text of static storage
};

// Where a route's work runs. The front end never runs a route on an I/O thread: reads of
// objects and leaderboards and an account's export go to the read pool, sign-in and an
// account's deletion (both check a password) to the hashing pool, register to a hashing
// pool of its own (so that registrations cannot take the hashing sign-ins need), every
// other route (resume and sign-out too) touches the database and goes to the store pool,
// and an unknown route is answered at once.
enum class RouteWork { None, Read, Store, Hashing, Register };

// The routes of vornik-server: JSON bodies in and out, the session token from
// "Authorization: Bearer", every error as {"code", "message"}. Blocking (database and
// hashing); safe to call from many threads at once.
class HttpApi {
 public:
  explicit HttpApi(CloudService& service);

  static RouteWork WorkOf(std::string_view method, std::string_view path);
  // Whether the route answers only callers with a session token.
  static bool NeedsToken(std::string_view method, std::string_view path);
  ApiResponse Handle(const ApiRequest& request);
  // Handle for a server that does not wait for writes: storing objects and statistics are
  // handed on to the store (CloudService's forms with a completion), and `respond` is
  // called once with the answer, from whichever thread completes it; every other route is
  // answered before this returns. The request is not looked at after this returns.
  void Handle(const ApiRequest& request, std::function<void(ApiResponse)> respond);
  // Checks the session token in an Authorization header's value: nothing when it names
  // a live session, else the answer for the caller. Blocking (database).
  std::optional<ServiceError> CheckToken(std::string_view authorization);

 private:
  CloudService& service_;
};

ApiResponse ErrorResponse(const ServiceError& error);
// The answer when the worker pool for a route has no room left.
ServiceError ServerBusy();
// 500 `internal`: a fault of the server itself (logged where it was caught).
ServiceError InternalError();

// Makes a request path safe to write on one log line: control characters become '?'
// and it is cut to a sane length. The second form appends it to `out`.
std::string LoggablePath(std::string_view path);
void AppendLoggablePath(std::string& out, std::string_view path);

// The client address used for rate limiting: the last entry of the proxy's header when
// the server is told to trust one (`headerValue` set), else the peer address.
std::string ClientAddressOf(const std::string* headerValue, const std::string& peerAddress);

}  // namespace vornik::cloud

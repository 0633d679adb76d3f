#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vornik::http {

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct Response {
  // The HTTP status, or 0 when the transfer failed before a status arrived.
  int status = 0;
  std::string body;
  // Set when the transfer failed (no connection, timeout, TLS, body over the limit).
  bool transportError = false;
  std::string error;
  // Set with transportError when the body was larger than the client takes.
  bool bodyOverLimit = false;

  bool IsHttpError() const { return !transportError && status >= 400; }
  bool IsTransportError() const { return transportError; }
  bool IsSuccess() const { return !transportError && status >= 200 && status < 400; }
};

// One request in flight. The client fills it in when the transfer ends; the holder
// polls IsDone() (for instance from a routine) or passes a completion callback to Send.
class PendingRequest {
 public:
  bool IsDone() const { return done_; }
  const Response& Result() const { return response_; }

 private:
  friend class CurlHttpClient;
  friend class PendingRequestAccess;
  bool done_ = false;
  Response response_;
};

// Non-blocking HTTP: Send returns at once; Poll (once per frame) advances the transfers
// and completes the finished ones on the calling thread.
class HttpClient {
 public:
  using Completion = std::function<void(const Response&)>;
  virtual ~HttpClient() = default;

  virtual std::shared_ptr<PendingRequest> Send(Request request, Completion onDone = {}) = 0;
  virtual void Poll() = 0;
  virtual std::size_t Pending() const = 0;
};

}  // namespace vornik::http

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cloud/Limits.h"
#include "cloud/ServiceLog.h"
#include "cloud/server/HttpApi.h"

namespace vornik::cloud {

// Checks a session token (the Authorization header's value) before the body of a request
// that needs one is read; calls `done` once, from any thread, with nothing when the token
// is good, else the answer to give.
using TokenCheck =
    std::function<void(std::string authorization, std::function<void(std::optional<ServiceError>)> done)>;

struct HttpServerOptions {
  std::string listen = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  std::string tlsCert;  // PEM files; both empty for plain HTTP
  std::string tlsKey;
  int ioThreads = 2;
  std::size_t maxConnections = 10'000;
  // Open connections of one peer address; 0: a tenth of maxConnections. Behind a proxy
  // (clientAddressHeader set) every connection is the proxy's, so there is no share.
  std::size_t maxConnectionsPerClient = 0;
  std::chrono::milliseconds headerTimeout{10'000};   // from a request's first byte to its last header line
  std::chrono::milliseconds requestTimeout{30'000};  // from its first byte to its last body byte
  std::chrono::milliseconds idleTimeout{5'000};      // a kept-alive connection with no request
  std::chrono::milliseconds writeTimeout{10'000};    // for the client to take each piece of an answer
  std::size_t bodyLimit = limits::kRequestBodyMaxBytes;
  // Bytes of request bodies all connections together may hold while they read them, and
  // the share of one client; a body is charged as its bytes arrive. 0: an eighth.
  std::size_t bodyBudget = 256u * 1024 * 1024;
  std::size_t bodyBudgetPerClient = 0;
  // Bytes of answers all connections together may hold until their clients have taken
  // them, and the share of one client (0: an eighth, never less than the largest answer
  // one account can get).
  std::size_t answerBudget = 256u * 1024 * 1024;
  std::size_t answerBudgetPerClient = 0;
  std::size_t headerLimit = 16 * 1024;
  // Header naming the client address, set by a trusted proxy; empty: the peer address.
  std::string clientAddressHeader;
  // Empty: bodies are read without a check of their token first.
  TokenCheck checkToken;
  // Takes one line per request (method, path, status, duration) and the server's own
  // troubles; never a body or a header.
  ServiceLog log;
};

// A request read in full, owned while its route runs on a worker thread.
struct IncomingRequest {
  std::string method;
  std::string path;
  std::string body;
  std::string authorization;
  std::string clientAddress;

  ApiRequest View() const { return {method, path, body, authorization, clientAddress}; }
};

// Takes the answer to a request; callable once, from any thread.
using Responder = std::function<void(ApiResponse)>;
using RequestHandler = std::function<void(std::shared_ptr<const IncomingRequest>, Responder)>;

// The listening socket could not be opened with these settings (the port is in use, the
// address is not this machine's, the port needs privileges).
class ListenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The TLS certificate or key could not be loaded.
class TlsSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The event-driven HTTP/1.1 front end of vornik-server (Boost.Beast on Asio).
//
// A few I/O threads hold every connection; a connection that waits costs no thread, only
// its socket and a small buffer. Each connection reads one request at a time, hands it
// to the handler (which runs the route elsewhere) and writes the answer before it reads
// the next, so pipelined requests are answered in order. Deadlines per connection:
//
//   | phase                                   | deadline                 | then        |
//   |-----------------------------------------|--------------------------|-------------|
//   | TLS handshake                           | headerTimeout            | close       |
//   | kept alive, no byte of a new request    | idleTimeout              | close       |
//   | first byte to the end of the header     | headerTimeout            | close       |
//   | first byte to the end of the body       | requestTimeout           | close       |
//   | each piece (64 KiB) of the answer       | writeTimeout             | close       |
//
// The head is checked before any body byte is read (CheckRequestHead); so is the route:
// a body for an unknown route, or for a route that needs a session token when the token
// is missing or not good (checkToken, skipped for the token this connection used last),
// is answered without being read. A chunked body is held to the same limit while it
// arrives (413). Any refusal of the head, an unreadable head and a body over the limit
// are answered and the connection closed.
//
// What clients hold is bounded in three budgets, each with a share per client (the
// client address: the peer, or the proxy's header); past one, the request or connection
// is answered 503 `busy`:
//
//   | budget       | charged                                  | released                  |
//   |--------------|------------------------------------------|---------------------------|
//   | connections  | per open connection, by peer address     | when it closes            |
//   | bodies       | by the body bytes that have arrived      | when the request is done  |
//   | answers      | by an answer's bytes when it is made     | when the client took it   |
//
// A client that holds its whole share of answers gets 503 for a new request before any
// work is done for it.
class HttpServer {
 public:
  HttpServer(HttpServerOptions options, RequestHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listening socket (no port sharing) and answers its port. Throws
  // ListenError with one clear line, or TlsSetupError.
  int Bind();
  // Serves on the I/O threads until Stop; the calling thread is one of them.
  void Run();
  // Safe from any thread.
  void Stop();

  std::size_t OpenConnections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik::cloud

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cloud/Limits.h"
#include "cloud/server/HttpApi.h"
#include "cloud/server/RequestLogLine.h"
#include "cloud/ServiceLog.h"
#include "common/Expected.h"

namespace vornik::cloud {

// An answer as the front end wrote it; `seconds` from the request's last header byte,
// negative when no request was read (a refused connection, an unreadable head).
struct AnsweredRequest {
  std::string_view method;
  std::string_view path;
  int status = 0;
  double seconds = -1;
};

// Checks a session token (the Authorization header's value) before the body of a request
// that needs one is read; calls `done` once, from any thread, with nothing when the token
// is good, else the answer to give.
using TokenCheck =
    std::function<void(std::string authorization, std::function<void(std::optional<ServiceError>)> done)>;

struct HttpServerOptions {
  std::string listen = "127.0.0.1";
  int port = 0;         // 0 picks a free port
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
  std::size_t bodyLimit = limits::RequestBodyMaxBytes;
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
  LogFormat logFormat = LogFormat::Readable;
  // Told of every answer written, on the connection's I/O thread (for the metrics).
  std::function<void(const AnsweredRequest&)> observe;
};

// What the front end counts of itself, read at any time from any thread.
struct FrontEndCounters {
  std::size_t open = 0;            // connections served
  std::uint64_t refused = 0;       // connections refused past the cap or the client's share
  std::size_t inFlight = 0;        // requests from their first byte until their answer is written
  std::size_t bodyBytes = 0;       // request bodies held
  std::size_t bodyBudget = 0;      // what they may hold together
  std::uint64_t bodyRefusals = 0;  // requests refused because the budget or a share was spent
  std::size_t answerBytes = 0;     // answers made and not yet taken by their clients
  std::size_t answerBudget = 0;
  std::uint64_t answerRefusals = 0;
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
// A request being worked on holds a little of its client's share of answers (so that one
// client's requests in the pools are bounded), and a client that holds its whole share
// gets 503 for a new request before any work is done for it.
class HttpServer {
 public:
  HttpServer(HttpServerOptions options, RequestHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Loads the TLS pair, opens the listening socket (no port sharing) and answers its port;
  // fails with one clear line (the port is in use, the address is not this machine's,
  // the port needs privileges, the certificate or key does not load).
  Expected<int> Bind();
  // Serves on the I/O threads until Stop; the calling thread is one of them.
  void Run();
  // Safe from any thread.
  void Stop();

  // The graceful stop, in this order (each safe from any thread): from BeginDrain on,
  // every answer closes its connection (`Connection: close`); StopAccepting closes the
  // listening socket before it returns, so new connections are refused while open ones
  // finish; Stop ends the rest once RequestsInFlight is 0 or the wait is over.
  void BeginDrain();
  void StopAccepting();
  std::size_t RequestsInFlight() const;

  // Loads --tls-cert/--tls-key again for the connections that come next; fails with the
  // reason when the pair does not load (the previous one stays). Nothing without TLS.
  Expected<void> ReloadTls();

  std::size_t OpenConnections() const;
  FrontEndCounters Counters() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik::cloud

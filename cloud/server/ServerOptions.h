#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cloud/server/RequestLogLine.h"
#include "cloud/ServiceSettings.h"
#include "cloud/StoreFactory.h"
#include "common/Expected.h"

namespace vornik::cloud {

// Everything vornik-server is told on its command line.
struct ServerOptions {
  std::string database;  // "sqlite:PATH" or "postgresql://..."
  std::string listen = "127.0.0.1";
  int port = 7380;
  int ioThreads = 2;    // threads that hold the connections
  int threads = 0;      // threads that run database work other than reads; 0: StoreThreadsOf
  int readThreads = 0;  // threads that run reads; 0: chosen by the database (ReadThreadsOf)
  int maxConnections = 10'000;
  // Open connections of one peer address; 0: a tenth of maxConnections.
  int maxConnectionsPerClient = 0;
  // MiB of answers that all clients together may hold before they have read them.
  int answerBudgetMiB = 256;
  // Deadlines of a connection: no new request on a kept-alive connection, a request's
  // header, and its whole body, each counted from the request's first byte.
  int keepAliveSeconds = 5;
  int headerTimeoutSeconds = 10;
  int requestTimeoutSeconds = 30;
  // For a client to take each 64 KiB piece of an answer.
  int writeTimeoutSeconds = 10;
  std::string tlsCert;
  std::string tlsKey;
  bool allowPlainHttp = false;
  // Header that carries the client address when the server runs behind a trusted proxy
  // (e.g. X-Forwarded-For); empty to use the peer address.
  std::string clientAddressHeader;
  // How long to wait at start for a PostgreSQL database that does not answer; 0: not.
  int dbWaitSeconds = 60;
  // Where GET /metrics is answered (see PlaceMetrics): "", "main", "off" or ADDR:PORT.
  std::string metricsListen;
  // The graceful stop: health answers 503 this long, then requests in flight get this long.
  int drainSeconds = 5;
  int stopSeconds = 20;
  LogFormat logFormat = LogFormat::Readable;
  StoreTuning store;
  ServiceSettings service;
};

// Exit codes of vornik-server, the same in every program of the system.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;   // a failure while running
inline constexpr int ExitBadUsage = 2;  // bad settings or usage, a port in use

// Reads the command line. Answers the options, or the text to print and the exit code
// (help: 0 on standard output; a bad flag or an insecure listen address: 2).
struct ParsedOptions {
  std::optional<ServerOptions> options;
  std::string message;
  int exitCode = 0;
};
ParsedOptions ParseServerOptions(int argc, const char* const* argv);

// Threads for reads: --read-threads, or when it is 0, 2 for SQLite, whose reads are short
// work in this process, and one per connection for PostgreSQL, whose reads wait for it.
std::size_t ReadThreadsOf(const ServerOptions& options);
// Threads for stores, statistics and health: --threads, or when it is 0, 2 for SQLite,
// whose writer thread commits the writes they hand on, and 32 for PostgreSQL, whose
// writes wait for the database on the thread that makes them.
std::size_t StoreThreadsOf(const ServerOptions& options);

// Where the metrics are served:
//
//   | --metrics-listen | /metrics answered                                                 |
//   |------------------|-------------------------------------------------------------------|
//   | (not given)      | on the main listener when it listens on loopback, else nowhere    |
//   | main             | on the main listener, whatever its address                        |
//   | off              | nowhere                                                           |
//   | ADDR:PORT        | on a plain-HTTP listener of its own (IPv6 as [ADDR]:PORT), and    |
//   |                  | not on the main one; loopback unless --allow-plain-http           |
struct MetricsPlacement {
  bool onMain = false;
  bool ownListener = false;
  std::string address;
  int port = 0;
};
// The placement, or why the value is refused.
Expected<MetricsPlacement> PlaceMetrics(const ServerOptions& options);

// True for addresses that only this machine can reach.
bool IsLoopbackAddress(const std::string& address);
// Refuses listen settings that would serve plain HTTP off loopback, saying why.
Expected<void> CheckListenPolicy(const ServerOptions& options);

}  // namespace vornik::cloud

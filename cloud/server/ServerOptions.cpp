#include "cloud/server/ServerOptions.h"

#include <CLI/CLI.hpp>

#include "cloud/DataFolder.h"

namespace vornik::cloud {

bool IsLoopbackAddress(const std::string& address) {
  return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

std::optional<std::string> CheckListenPolicy(const ServerOptions& options) {
  const bool tls = !options.tlsCert.empty() || !options.tlsKey.empty();
  if (tls && (options.tlsCert.empty() || options.tlsKey.empty())) {
    return "TLS needs both --tls-cert and --tls-key";
  }
  if (!tls && !options.allowPlainHttp && !IsLoopbackAddress(options.listen)) {
    return "listening on " + options.listen +
           " needs TLS (--tls-cert and --tls-key); give --allow-plain-http to serve plain HTTP there anyway";
  }
  return std::nullopt;
}

namespace {

void AddPolicyFlags(CLI::App& app, ServerOptions& options, std::string& hashLevel, int& sessionHours,
                    int& windowSeconds) {
  app.add_option("--hash-limits", hashLevel, "Argon2id cost: interactive, moderate or minimum (tests only)")
      ->check(CLI::IsMember({"interactive", "moderate", "minimum"}));
  app.add_option("--hash-running", options.service.hashRunning, "password hashes that may run at once");
  app.add_option("--hash-waiting", options.service.hashWaiting, "sign-ins that may wait for a hashing turn");
  app.add_option("--session-hours", sessionHours, "lifetime of a session token")->check(CLI::Range(1, 24 * 365));
  app.add_option("--max-failures-per-address", options.service.maxFailuresPerAddress,
                 "failed sign-ins per address in one window");
  app.add_option("--max-failures-per-client", options.service.maxFailuresPerClient,
                 "failed sign-ins per client in one window");
  app.add_option("--failure-window-seconds", windowSeconds, "length of the rate-limit window")
      ->check(CLI::Range(1, 7 * 24 * 3600));
  app.add_option("--max-objects-per-entity", options.service.maxObjectsPerEntity, "objects one account may hold");
}

}  // namespace

ParsedOptions ParseServerOptions(int argc, const char* const* argv) {
  ServerOptions options;
  CLI::App app{"vornik-server: accounts, page objects and leaderboards of the Vornik Dashboard"};
  std::string hashLevel = "interactive";
  int sessionHours = 24;
  int windowSeconds = 15 * 60;
  app.add_option("--db", options.database, "sqlite:PATH or postgresql://... (default: sqlite in the data folder)")
      ->envname("VORNIK_SERVER_DB");
  app.add_option("--listen", options.listen, "address to listen on")->envname("VORNIK_SERVER_LISTEN");
  app.add_option("--port", options.port, "TCP port; 0 picks a free one")
      ->envname("VORNIK_SERVER_PORT")
      ->check(CLI::Range(0, 65535));
  app.add_option("--threads", options.threads, "request threads (one per open connection)")->check(CLI::Range(1, 1024));
  app.add_option("--db-connections", options.store.connections, "database connections (readers for SQLite)");
  app.add_option("--busy-timeout-ms", options.store.busyTimeoutMs, "SQLite busy timeout");
  app.add_option("--max-db-pages", options.store.sqliteMaxPages,
                 "SQLite only: database pages (4 KiB by default) the file may grow to; "
                 "writes past that answer 503 (0: no cap)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--tls-cert", options.tlsCert, "PEM certificate chain");
  app.add_option("--tls-key", options.tlsKey, "PEM private key");
  app.add_flag("--allow-plain-http", options.allowPlainHttp, "serve plain HTTP on a non-loopback address");
  app.add_option("--client-address-header", options.clientAddressHeader,
                 "header naming the client address, set by a trusted proxy (last entry counts)");
  AddPolicyFlags(app, options, hashLevel, sessionHours, windowSeconds);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error, std::cout, std::cerr);
    return {std::nullopt, "", code};
  }
  options.service.hashLimits = hashLevel == "minimum"    ? PasswordHashLimits::Minimum()
                               : hashLevel == "moderate" ? PasswordHashLimits::Moderate()
                                                         : PasswordHashLimits::Interactive();
  options.service.sessionLifetimeMs = static_cast<std::int64_t>(sessionHours) * 3600 * 1000;
  options.service.failureWindowMs = static_cast<std::int64_t>(windowSeconds) * 1000;
  if (auto refusal = CheckListenPolicy(options)) {
    return {std::nullopt, "vornik-server: " + *refusal, 2};
  }
  if (options.database.empty()) {
    options.database = "sqlite:" + UserDataFolder() + "/server.sqlite";
  }
  if (options.store.sqliteMaxPages > 0 && options.database.rfind("sqlite:", 0) != 0) {
    return {std::nullopt, "vornik-server: --max-db-pages applies to SQLite databases only", 2};
  }
  return {options, "", 0};
}

}  // namespace vornik::cloud

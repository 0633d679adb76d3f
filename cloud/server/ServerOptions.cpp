#include "cloud/server/ServerOptions.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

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

std::size_t ReadThreadsOf(const ServerOptions& options) {
  if (options.readThreads > 0) {
    return static_cast<std::size_t>(options.readThreads);
  }
  return ParseStoreLocation(options.database).kind == StoreLocation::Kind::Sqlite ? 2 : options.store.connections;
}

namespace {

// The command line's view of the settings that are not stored as they are typed.
struct TypedSettings {
  std::string hashLevel = "interactive";
  int sessionHours = 24;
  int windowSeconds = 15 * 60;
  int slowDownMaxSeconds = 60;
};

template <class T>
void AddRanged(CLI::App& app, const std::string& name, T& value, const std::string& help, T low, T high) {
  app.add_option(name, value, help)->check(CLI::Range(low, high));
}

void AddServingFlags(CLI::App& app, ServerOptions& options) {
  app.add_option("--db", options.database, "sqlite:PATH or postgresql://... (default: sqlite in the data folder)")
      ->envname("VORNIK_SERVER_DB");
  app.add_option("--listen", options.listen, "address to listen on")->envname("VORNIK_SERVER_LISTEN");
  app.add_option("--port", options.port, "TCP port; 0 picks a free one")
      ->envname("VORNIK_SERVER_PORT")
      ->check(CLI::Range(0, 65535));
  AddRanged(app, "--io-threads", options.ioThreads, "threads that hold the connections", 1, 64);
  AddRanged(app, "--threads", options.threads, "threads that run database work other than reads", 1, 1024);
  AddRanged(app, "--read-threads", options.readThreads,
            "threads that read objects and leaderboards (0: 2 with SQLite, --db-connections with PostgreSQL)", 0,
            1024);
  AddRanged(app, "--max-connections", options.maxConnections,
            "open connections; past that a new one is answered 503 and closed", 1, 1'000'000);
  AddRanged(app, "--keep-alive-seconds", options.keepAliveSeconds,
            "a kept-alive connection that sends no new request is closed after this long", 1, 3600);
  AddRanged(app, "--header-timeout-seconds", options.headerTimeoutSeconds,
            "time from a request's first byte to the end of its header", 1, 3600);
  AddRanged(app, "--request-timeout-seconds", options.requestTimeoutSeconds,
            "time from a request's first byte to the end of its body", 1, 3600);
  AddRanged<std::size_t>(app, "--db-connections", options.store.connections,
                         "database connections (readers for SQLite)", 1, 256);
  AddRanged(app, "--db-wait-seconds", options.dbWaitSeconds,
            "how long to wait at start for PostgreSQL to answer (0: exit at once)", 0, 24 * 3600);
  AddRanged(app, "--busy-timeout-ms", options.store.busyTimeoutMs, "SQLite busy timeout", 1, 3'600'000);
  AddRanged<std::int64_t>(app, "--max-db-pages", options.store.sqliteMaxPages,
                          "SQLite only: database pages (4 KiB by default) the file may grow to; "
                          "writes past that answer 503 (0: no cap)",
                          0, 4'294'967'294LL);
  app.add_option("--tls-cert", options.tlsCert, "PEM certificate chain");
  app.add_option("--tls-key", options.tlsKey, "PEM private key");
  app.add_flag("--allow-plain-http", options.allowPlainHttp, "serve plain HTTP on a non-loopback address");
  app.add_option("--client-address-header", options.clientAddressHeader,
                 "header naming the client address, set by a trusted proxy (last entry counts)");
}

void AddPolicyFlags(CLI::App& app, ServiceSettings& service, TypedSettings& typed) {
  app.add_option("--hash-limits", typed.hashLevel, "Argon2id cost: interactive, moderate or minimum (tests only)")
      ->check(CLI::IsMember({"interactive", "moderate", "minimum"}));
  AddRanged<std::size_t>(app, "--hash-running", service.hashRunning, "password hashes that may run at once", 1, 64);
  AddRanged<std::size_t>(app, "--hash-waiting", service.hashWaiting, "sign-ins that may wait for a hashing turn", 0,
                         10'000);
  AddRanged(app, "--session-hours", typed.sessionHours, "lifetime of a session token", 1, 24 * 365);
  AddRanged(app, "--max-failures-per-address", service.maxFailuresPerAddress,
            "failed sign-ins for one address from one client in one window", 1, 1'000);
  AddRanged(app, "--max-failures-per-client", service.maxFailuresPerClient,
            "failed sign-ins from one client in one window", 1, 100'000);
  AddRanged(app, "--failure-window-seconds", typed.windowSeconds, "length of the rate-limit window", 1, 7 * 24 * 3600);
  AddRanged(app, "--slow-down-after", service.slowDownAfterFailures,
            "failed sign-ins for one address from all clients in one window before each further one waits", 1,
            100'000);
  AddRanged(app, "--slow-down-max-seconds", typed.slowDownMaxSeconds,
            "longest wait between sign-ins for an address past --slow-down-after", 1, 24 * 3600);
  AddRanged<std::size_t>(app, "--max-objects-per-entity", service.maxObjectsPerEntity, "objects one account may hold",
                         1, 1'000'000);
  AddRanged<std::size_t>(app, "--max-characters-per-account", service.maxCharactersPerAccount,
                         "character ids one account may own (its own id included)", 1, 100'000);
  AddRanged<std::size_t>(app, "--max-statistics-per-account", service.maxStatisticNamesPerAccount,
                         "statistic names one account's characters may hold", 1, 100'000);
  AddRanged<std::size_t>(app, "--max-sessions-per-account", service.maxSessionsPerAccount,
                         "live sessions per account; a new one revokes the oldest", 1, 100'000);
}

std::optional<std::string> CheckCombinations(ServerOptions& options) {
  if (auto refusal = CheckListenPolicy(options)) {
    return refusal;
  }
  if (options.database.empty()) {
    options.database = "sqlite:" + UserDataFolder(StderrLog()) + "/server.sqlite";
  }
  try {
    ParseStoreLocation(options.database);
  } catch (const std::invalid_argument& bad) {
    return std::string("--db: ") + bad.what();
  }
  if (options.store.sqliteMaxPages > 0 && options.database.rfind("sqlite:", 0) != 0) {
    return "--max-db-pages applies to SQLite databases only";
  }
  return std::nullopt;
}

}  // namespace

ParsedOptions ParseServerOptions(int argc, const char* const* argv) {
  ServerOptions options;
  TypedSettings typed;
  CLI::App app{"vornik-server: accounts, page objects and leaderboards of the Vornik Dashboard", "vornik-server"};
  app.option_defaults()->always_capture_default();
  AddServingFlags(app, options);
  AddPolicyFlags(app, options.service, typed);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, app.help(), kExitSuccess};
  } catch (const CLI::ParseError& error) {
    return {std::nullopt, std::string("vornik-server: ") + error.what() + " (see --help)", kExitBadUsage};
  }
  options.service.hashLimits = typed.hashLevel == "minimum"    ? PasswordHashLimits::Minimum()
                               : typed.hashLevel == "moderate" ? PasswordHashLimits::Moderate()
                                                               : PasswordHashLimits::Interactive();
  options.service.sessionLifetimeMs = static_cast<std::int64_t>(typed.sessionHours) * 3600 * 1000;
  options.service.failureWindowMs = static_cast<std::int64_t>(typed.windowSeconds) * 1000;
  options.service.slowDownMaxMs = static_cast<std::int64_t>(typed.slowDownMaxSeconds) * 1000;
  if (auto refusal = CheckCombinations(options)) {
    return {std::nullopt, "vornik-server: " + *refusal, kExitBadUsage};
  }
  return {options, "", kExitSuccess};
}

}  // namespace vornik::cloud

/*
 * Turns the command line into a ServerOptions, or into a message and an exit code.
 * ParseServerOptions binds the flags to variables, lets CLI11 parse them and check their ranges,
 * converts typed units into those the service keeps, and last checks the settings that depend on
 * each other. The metrics placement and the thread counts are not stored: PlaceMetrics,
 * ReadThreadsOf and StoreThreadsOf work them out from the options on each call. They expect
 * options that have passed the parse, since that is where an empty database setting gets its
 * default.
 */
#include "cloud/server/ServerOptions.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

#include "cloud/DataFolder.h"

namespace vornik::cloud {

// Compares the text and resolves nothing, so a host name other than localhost counts as off
// loopback even if it leads to this machine. IPv6 must come without brackets: "::1" matches,
// "[::1]" does not.
bool IsLoopbackAddress(const std::string& address) {
  return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

Expected<void> CheckListenPolicy(const ServerOptions& options) {
  // One of the two settings is enough to count as a wish for TLS, so a forgotten key is reported
  // as such and does not fall through to the plain-HTTP rule.
  const bool tls = !options.tlsCert.empty() || !options.tlsKey.empty();
  if (tls && (options.tlsCert.empty() || options.tlsKey.empty())) {
    return Fail("TLS needs both --tls-cert and --tls-key");
  }
  if (!tls && !options.allowPlainHttp && !IsLoopbackAddress(options.listen)) {
    return Fail("listening on " + options.listen +
                " needs TLS (--tls-cert and --tls-key); give --allow-plain-http to serve plain HTTP there anyway");
  }
  return {};
}

Expected<MetricsPlacement> PlaceMetrics(const ServerOptions& options) {
  const std::string& value = options.metricsListen;
  MetricsPlacement placement;
  if (value.empty()) {
    placement.onMain = IsLoopbackAddress(options.listen);
    return placement;
  }
  if (value == "main" || value == "off") {
    placement.onMain = value == "main";
    return placement;
  }
  // The last colon splits address from port, since an IPv6 address has colons of its own:
  // "[::1]:9100" gives "[::1]" and "9100". A value without a colon leaves both parts empty and is
  // refused below.
  const auto colon = value.rfind(':');
  std::string address = colon == std::string::npos ? "" : value.substr(0, colon);
  const std::string port = colon == std::string::npos ? "" : value.substr(colon + 1);
  // The brackets only separate address and port; they come off here because the loopback test
  // below knows the bare form.
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  }
  // At most five digits keep std::stoi from throwing on an empty, non-numeric or overflowing port.
  // 99999 passes this test and is then refused by the range check, which must stay behind the
  // digits test in the condition.
  const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
  if (address.empty() || !digits || std::stoi(port) > 65535) {
    return Fail("--metrics-listen takes ADDR:PORT, main or off, not " + value);
  }
  // TLS on the main listener does not help here, because this listener speaks plain HTTP in any
  // case; only --allow-plain-http lifts the rule.
  if (!IsLoopbackAddress(address) && !options.allowPlainHttp) {
    return Fail("--metrics-listen " + value +
                " is off loopback; the metrics are plain HTTP, so give --allow-plain-http to serve them there anyway");
  }
  // onMain keeps its default of false, so the metrics are not served in two places.
  placement.ownListener = true;
  placement.address = address;
  placement.port = std::stoi(port);
  return placement;
}

std::size_t ReadThreadsOf(const ServerOptions& options) {
  if (options.readThreads > 0) {
    return static_cast<std::size_t>(options.readThreads);
  }
  const auto location = ParseStoreLocation(options.database);
  // A database setting that does not parse is treated like PostgreSQL here; CheckCombinations
  // refuses such a setting at the start.
  return location && location->kind == StoreLocation::Kind::Sqlite ? 2 : options.store.connections;
}

std::size_t StoreThreadsOf(const ServerOptions& options) {
  if (options.threads > 0) {
    return static_cast<std::size_t>(options.threads);
  }
  const auto location = ParseStoreLocation(options.database);
  return location && location->kind == StoreLocation::Kind::Sqlite ? 2 : 32;
}

namespace {

// The command line's view of the settings that are not stored as they are typed.
struct TypedSettings {
  // These initial values are the defaults of their flags, in the unit the user types.
  // ParseServerOptions converts them after the parse: the window of 15 * 60 = 900 seconds is kept
  // as 900,000 milliseconds.
  std::string hashLevel = "interactive";
  int sessionHours = 24;
  int rememberedSessionDays = 30;
  int tombstoneDays = 30;
  int windowSeconds = 15 * 60;
  int slowDownMaxSeconds = 60;
};

// Binds a flag to value by reference, so value must outlive the parse, and its content at this
// moment is the default. Both bounds are allowed values. T has to be the same for value, low and
// high, which is why callers with std::size_t or std::int64_t fields name it: their plain literals
// would be deduced as int.
template <class T>
void AddRanged(CLI::App& app, const std::string& name, T& value, const std::string& help, T low, T high) {
  app.add_option(name, value, help)->check(CLI::Range(low, high));
}

void AddServingFlags(CLI::App& app, ServerOptions& options) {
  // An environment variable named with envname is read only when the flag is absent, so the
  // command line wins over it.
  app.add_option("--db", options.database, "sqlite:PATH or postgresql://... (default: sqlite in the data folder)")
      ->envname("VORNIK_SERVER_DB");
  app.add_option("--listen", options.listen, "address to listen on")->envname("VORNIK_SERVER_LISTEN");
  app.add_option("--port", options.port, "TCP port; 0 picks a free one")
      ->envname("VORNIK_SERVER_PORT")
      ->check(CLI::Range(0, 65535));
  AddRanged(app, "--io-threads", options.ioThreads, "threads that hold the connections", 1, 64);
  AddRanged(app, "--threads", options.threads,
            "threads that run database work other than reads: stores, statistics, health "
            "(0: 2 with SQLite, 32 with PostgreSQL)",
            0, 1024);
  AddRanged(app, "--read-threads", options.readThreads,
            "threads that read objects and leaderboards (0: 2 with SQLite, --db-connections with PostgreSQL)", 0, 1024);
  AddRanged(app, "--max-connections", options.maxConnections,
            "open connections; past that a new one is answered 503 and closed", 1, 1'000'000);
  AddRanged(app, "--max-connections-per-client", options.maxConnectionsPerClient,
            "open connections of one peer address (0: a tenth of --max-connections); "
            "none with --client-address-header",
            0, 1'000'000);
  AddRanged(app, "--answer-budget", options.answerBudgetMiB,
            "MiB of answers all clients together may hold unread; one client holds at most an eighth", 32, 1'048'576);
  AddRanged(app, "--write-timeout-seconds", options.writeTimeoutSeconds,
            "time for a client to take each 64 KiB piece of an answer", 1, 3600);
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
  // The upper bound is too large for a 32-bit int, hence the 64-bit type and the LL suffix.
  AddRanged<std::int64_t>(app, "--max-db-pages", options.store.sqliteMaxPages,
                          "SQLite only: database pages (4 KiB by default) the file may grow to; "
                          "writes past that answer 503 (0: no cap)",
                          0, 4'294'967'294LL);
  // The two TLS settings are taken as typed; that they come as a pair is checked by
  // CheckListenPolicy after the parse, when both are known.
  app.add_option("--tls-cert", options.tlsCert, "PEM certificate chain");
  app.add_option("--tls-key", options.tlsKey, "PEM private key");
  app.add_flag("--allow-plain-http", options.allowPlainHttp, "serve plain HTTP on a non-loopback address");
  app.add_option("--client-address-header", options.clientAddressHeader,
                 "header naming the client address, set by a trusted proxy (last entry counts)");
}

void AddOperationFlags(CLI::App& app, ServerOptions& options, std::string& logFormat) {
  // The value gets no check during the parse, as it may have several forms; CheckCombinations has
  // PlaceMetrics judge it.
  app.add_option("--metrics-listen", options.metricsListen,
                 "where GET /metrics is answered: ADDR:PORT (a listener of its own), main or off "
                 "(default: the main listener when it is loopback)")
      ->envname("VORNIK_SERVER_METRICS_LISTEN");
  AddRanged(app, "--drain-seconds", options.drainSeconds,
            "after SIGTERM, how long /v1/health answers 503 draining before new connections are refused", 0, 3600);
  AddRanged(app, "--stop-seconds", options.stopSeconds,
            "then how long requests in flight may take to finish before the server stops", 0, 3600);
  // Goes into a string of the caller, which is turned into a LogFormat once the parse has
  // succeeded.
  app.add_option("--log-format", logFormat, "request lines as readable text or one JSON object each")
      ->check(CLI::IsMember({"readable", "json"}));
}

// Counts are written straight into the service settings. The hash level and the durations go to
// typed, because the service keeps them in another form and they are converted after the parse.
void AddPolicyFlags(CLI::App& app, ServiceSettings& service, TypedSettings& typed) {
  app.add_option("--hash-limits", typed.hashLevel, "Argon2id cost: interactive, moderate or minimum (tests only)")
      ->check(CLI::IsMember({"interactive", "moderate", "minimum"}));
  AddRanged<std::size_t>(app, "--hash-running", service.hashRunning, "password hashes that may run at once", 1, 64);
  AddRanged<std::size_t>(app, "--hash-waiting", service.hashWaiting, "sign-ins that may wait for a hashing turn", 0,
                         10'000);
  AddRanged<std::size_t>(app, "--register-hash-running", service.registerHashRunning,
                         "password hashes of registrations that may run at once (a pool of their own)", 1, 64);
  AddRanged<std::size_t>(app, "--register-hash-waiting", service.registerHashWaiting,
                         "registrations that may wait for a hashing turn", 0, 10'000);
  AddRanged(app, "--register-per-minute", service.registerPerMinute, "registrations from all clients in one minute", 1,
            1'000'000);
  AddRanged(app, "--register-per-client-per-minute", service.registerPerClientPerMinute,
            "registrations from one client in one minute", 1, 1'000'000);
  AddRanged(app, "--session-hours", typed.sessionHours, "lifetime of a session token", 1, 24 * 365);
  AddRanged(app, "--remembered-session-days", typed.rememberedSessionDays,
            "lifetime of a remembered session from its last use", 1, 3650);
  AddRanged(app, "--max-failures-per-address", service.maxFailuresPerAddress,
            "failed sign-ins for one address from one client in one window", 1, 1'000);
  AddRanged(app, "--max-failures-per-client", service.maxFailuresPerClient,
            "failed sign-ins from one client in one window", 1, 100'000);
  AddRanged(app, "--failure-window-seconds", typed.windowSeconds, "length of the rate-limit window", 1, 7 * 24 * 3600);
  AddRanged(app, "--slow-down-after", service.slowDownAfterFailures,
            "failed sign-ins for one address from all clients in one window before each further one waits", 1, 100'000);
  AddRanged(app, "--slow-down-max-seconds", typed.slowDownMaxSeconds,
            "longest wait between sign-ins for an address past --slow-down-after", 1, 24 * 3600);
  AddRanged<std::size_t>(app, "--max-objects-per-entity", service.maxObjectsPerEntity, "objects one account may hold",
                         1, 1'000'000);
  AddRanged(app, "--tombstone-days", typed.tombstoneDays,
            "how long a deleted object's tombstone refuses stores based on a version before the deletion", 1, 10 * 365);
  AddRanged<std::size_t>(app, "--max-characters-per-account", service.maxCharactersPerAccount,
                         "character ids one account may own (its own id included)", 1, 100'000);
  AddRanged<std::size_t>(app, "--max-statistics-per-account", service.maxStatisticNamesPerAccount,
                         "statistic names one account's characters may hold", 1, 100'000);
  AddRanged<std::size_t>(app, "--max-sessions-per-account", service.maxSessionsPerAccount,
                         "live sessions per account; a new one revokes the oldest", 1, 100'000);
}

// Checks what the range of a single flag cannot express. It also changes options: an empty
// database setting is replaced by the default file, and this has to happen before the location is
// parsed and the page cap is compared with it.
Expected<void> CheckCombinations(ServerOptions& options) {
  TRY(CheckListenPolicy(options));
  if (options.database.empty()) {
    // The data folder is looked up only when no database was named, so a server started with --db
    // does not depend on having one.
    const auto folder = UserDataFolder(StderrLog());
    if (!folder) {
      return Fail("no data folder for the database: " + folder.Error().message);
    }
    options.database = "sqlite:" + folder.Value() + "/server.sqlite";
  }
  if (auto location = ParseStoreLocation(options.database); !location) {
    return Fail("--db: " + location.Error().message);
  }
  // Runs after the default is filled in, so --max-db-pages without --db is accepted.
  if (options.store.sqliteMaxPages > 0 && options.database.rfind("sqlite:", 0) != 0) {
    return Fail("--max-db-pages applies to SQLite databases only");
  }
  // Only a refusal matters here; the placement itself is not kept in the options.
  TRY(PlaceMetrics(options));
  return {};
}

}  // namespace

ParsedOptions ParseServerOptions(int argc, const char* const* argv) {
  // The flags hold references to these three variables, so they must live until the parse is done.
  ServerOptions options;
  TypedSettings typed;
  std::string logFormat = "readable";
  CLI::App app{"vornik-server: accounts, page objects and leaderboards of the Vornik Dashboard", "vornik-server"};
  // Has to come before the flags are added, since an option takes these defaults over when it is
  // created. It makes the help text show each variable's initial value as the default.
  app.option_defaults()->always_capture_default();
  app.footer("vornik-server backup --help: a consistent copy of a live SQLite database, and its check");
  AddServingFlags(app, options);
  AddPolicyFlags(app, options.service, typed);
  AddOperationFlags(app, options, logFormat);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, app.help(), ExitSuccess};
  } catch (const CLI::ParseError& error) {
    return {std::nullopt, std::string("vornik-server: ") + error.what() + " (see --help)", ExitBadUsage};
  }
  // The parse has let only three names through, so the last branch stands for "interactive".
  options.service.hashLimits = typed.hashLevel == "minimum"    ? PasswordHashLimits::Minimum()
                               : typed.hashLevel == "moderate" ? PasswordHashLimits::Moderate()
                                                               : PasswordHashLimits::Interactive();
  options.service.sessionLifetimeMs = static_cast<std::int64_t>(typed.sessionHours) * 3600 * 1000;
  // The cast comes before the multiplication because the product does not fit a 32-bit int: the
  // default of 30 days is already 2,592,000,000 milliseconds, above the limit of 2,147,483,647.
  options.service.rememberedSessionLifetimeMs =
      static_cast<std::int64_t>(typed.rememberedSessionDays) * 24 * 3600 * 1000;
  options.service.tombstoneLifetimeMs = static_cast<std::int64_t>(typed.tombstoneDays) * 24 * 3600 * 1000;
  options.service.failureWindowMs = static_cast<std::int64_t>(typed.windowSeconds) * 1000;
  options.service.slowDownMaxMs = static_cast<std::int64_t>(typed.slowDownMaxSeconds) * 1000;
  options.logFormat = logFormat == "json" ? LogFormat::Json : LogFormat::Readable;
  // Must run before the options are returned, as it may still fill in the database.
  if (const auto checked = CheckCombinations(options); !checked) {
    return {std::nullopt, "vornik-server: " + checked.Error().message, ExitBadUsage};
  }
  return {options, "", ExitSuccess};
}

}  // namespace vornik::cloud

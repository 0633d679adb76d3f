#include "cloud/server/BackupCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <stdexcept>
#include <string>

#include "cloud/server/ServerOptions.h"
#include "cloud/SqliteBackup.h"
#include "cloud/StoreFactory.h"

namespace vornik::cloud {
namespace {

int Copy(const std::string& database, const std::string& target, int busyTimeoutMs) {
  const auto parsed = ParseStoreLocation(database);
  if (!parsed) {
    std::cerr << "vornik-server backup: --db: " << parsed.Error().message << "\n";
    return ExitBadUsage;
  }
  const StoreLocation& location = parsed.Value();
  if (location.kind != StoreLocation::Kind::Sqlite) {
    std::cerr << "vornik-server backup: a PostgreSQL database is backed up with pg_dump (see docs/api.md)\n";
    return ExitBadUsage;
  }
  const auto result = BackUpSqlite(location.target, target, busyTimeoutMs);
  if (!result) {
    std::cerr << "vornik-server backup: " << result.Error().message << "\n";
    return ExitFailure;
  }
  std::cout << "backup written: " << target << " (" << result->pages << " pages, schema version "
            << result->schemaVersion << ")\n";
  return ExitSuccess;
}

int Check(const std::string& file) {
  const auto check = CheckSqliteBackup(file);
  (check.ok ? std::cout : std::cerr) << (check.ok ? "" : "vornik-server backup: ") << file << ": " << check.detail
                                     << "\n";
  return check.ok ? ExitSuccess : ExitFailure;
}

}  // namespace

int RunBackupCommand(int argc, const char* const* argv) {
  CLI::App app{"vornik-server backup: a consistent copy of a live SQLite database, or a check of one",
               "vornik-server backup"};
  app.option_defaults()->always_capture_default();
  std::string database;
  std::string target;
  std::string check;
  int busyTimeoutMs = 5000;
  app.add_option("--db", database, "sqlite:PATH of the database to copy (the server may be running)")
      ->envname("VORNIK_SERVER_DB");
  app.add_option("--to", target, "the copy's file; written whole or not at all, mode 0600");
  app.add_option("--check", check, "verify a copy: integrity check and schema version");
  app.add_option("--busy-timeout-ms", busyTimeoutMs, "how long to wait for a lock of the database")
      ->check(CLI::Range(1, 3'600'000));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help() << "\n";
    return ExitSuccess;
  } catch (const CLI::ParseError& error) {
    std::cerr << "vornik-server backup: " << error.what() << " (see backup --help)\n";
    return ExitBadUsage;
  }
  if (!check.empty()) {
    if (!target.empty()) {
      std::cerr << "vornik-server backup: --check takes no --to\n";
      return ExitBadUsage;
    }
    return Check(check);
  }
  if (database.empty() || target.empty()) {
    std::cerr << "vornik-server backup: give --db sqlite:PATH and --to FILE, or --check FILE (see backup --help)\n";
    return ExitBadUsage;
  }
  return Copy(database, target, busyTimeoutMs);
}

}  // namespace vornik::cloud

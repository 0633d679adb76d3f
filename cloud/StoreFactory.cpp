/*
 * Turns the text of a database location into a typed one and opens the matching store behind the
 * Store interface. OpenStore only switches on the kind and hands the target on as it stands, so
 * any rewriting of a PostgreSQL URI has to happen in the parser before it.
 */
#include "cloud/StoreFactory.h"

#include <stdexcept>
#include <utility>

#include "cloud/PostgresStore.h"
#include "cloud/PostgresUrl.h"
#include "cloud/SqliteStore.h"

namespace vornik::cloud {

StoreLocation ParseStoreLocation(const std::string& text) {
  const std::string sqlitePrefix = "sqlite:";
  // A search from position 0 backwards can match only at the start, so this tests a prefix.
  if (text.rfind(sqlitePrefix, 0) == 0) {
    const std::string path = text.substr(sqlitePrefix.size());
    if (path.empty()) {
      throw std::invalid_argument("the database location sqlite: needs a file path");
    }
    return {StoreLocation::Kind::Sqlite, path};
  }
  if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
    return {StoreLocation::Kind::Postgres, WithVerifiedTls(text)};
  }
  throw std::invalid_argument("the database location must be sqlite:PATH or postgresql://...");
}

std::unique_ptr<Store> OpenStore(const StoreLocation& location, const StoreTuning& tuning, ServiceLog log) {
  if (location.kind == StoreLocation::Kind::Postgres) {
    return std::make_unique<PostgresStore>(PostgresStoreOptions{location.target, tuning.connections});
  }
  // The options are filled by position, so this order must follow the fields of
  // SqliteStoreOptions.
  return std::make_unique<SqliteStore>(
      SqliteStoreOptions{location.target, tuning.busyTimeoutMs, tuning.connections, tuning.sqliteMaxPages,
                         std::move(log)});
}

}  // namespace vornik::cloud

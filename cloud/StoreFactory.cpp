#include "cloud/StoreFactory.h"

#include <utility>

#include "cloud/PostgresStore.h"
#include "cloud/PostgresUrl.h"
#include "cloud/SqliteStore.h"

namespace vornik::cloud {

Expected<StoreLocation> ParseStoreLocation(const std::string& text) {
  const std::string sqlitePrefix = "sqlite:";
  if (text.rfind(sqlitePrefix, 0) == 0) {
    const std::string path = text.substr(sqlitePrefix.size());
    if (path.empty()) {
      return Fail("the database location sqlite: needs a file path");
    }
    return StoreLocation{StoreLocation::Kind::Sqlite, path};
  }
  if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
    return StoreLocation{StoreLocation::Kind::Postgres, WithVerifiedTls(text)};
  }
  return Fail("the database location must be sqlite:PATH or postgresql://...");
}

StoreResult<std::unique_ptr<Store>> OpenStore(const StoreLocation& location, const StoreTuning& tuning,
                                              ServiceLog log) {
  if (location.kind == StoreLocation::Kind::Postgres) {
    return TRY(PostgresStore::Open(PostgresStoreOptions{location.target, tuning.connections}));
  }
  return TRY(SqliteStore::Open(SqliteStoreOptions{location.target, tuning.busyTimeoutMs, tuning.connections,
                                                  tuning.sqliteMaxPages, std::move(log)}));
}

}  // namespace vornik::cloud

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cloud/ServiceLog.h"
#include "cloud/Store.h"

namespace vornik::cloud {

struct StoreLocation {
  enum class Kind { Sqlite, Postgres };
  Kind kind = Kind::Sqlite;
  std::string target;  // file path or PostgreSQL connection URI
};

// Reads a database location: "sqlite:PATH" or "postgresql://..." / "postgres://...";
// anything else is refused with a clear message.
Expected<StoreLocation> ParseStoreLocation(const std::string& text);

struct StoreTuning {
  std::size_t connections = 8;  // reader connections (SQLite) or pool size (PostgreSQL)
  int busyTimeoutMs = 5000;
  std::int64_t sqliteMaxPages = 0;  // cap on the SQLite file's size in pages; 0: none
};

// `log` takes the store's warnings.
StoreResult<std::unique_ptr<Store>> OpenStore(const StoreLocation& location, const StoreTuning& tuning,
                                              ServiceLog log = {});

}  // namespace vornik::cloud

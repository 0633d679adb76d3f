#pragma once

#include <string>

#include "common/Expected.h"

namespace vornik::cloud {

// A consistent copy of a SQLite database that a server may be writing at the same time.
//
// SQLite's online backup copies every page in one step, inside one read transaction of
// the source, so the copy is the database as it was at one moment: every write committed
// before the step began is in it, none is half in it, and writers go on meanwhile (WAL).
// The copy is written to a temporary file beside `target` (mode 0600), made a single
// self-contained file (no -wal beside it), synced, and renamed over `target`, so `target`
// is either the old file or the whole new copy. Fails with the reason.
struct SqliteBackupResult {
  long long pages = 0;
  int schemaVersion = 0;
};
Expected<SqliteBackupResult> BackUpSqlite(const std::string& source, const std::string& target, int busyTimeoutMs);

// Checks a copy: SQLite's integrity check passes and its schema version is one this build
// can open (the current one, or an older one that opening migrates).
struct SqliteBackupCheck {
  bool ok = false;
  std::string detail;  // why not, or what was found
  int schemaVersion = 0;
};
SqliteBackupCheck CheckSqliteBackup(const std::string& file);

}  // namespace vornik::cloud

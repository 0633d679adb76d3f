#include "cloud/SqliteBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "cloud/SqliteSchema.h"

namespace vornik::cloud {
namespace {

// A connection closed when it goes out of scope.
class Database {
 public:
  static Expected<Database> Open(const std::string& path, int flags, int busyTimeoutMs) {
    Database db;
    const int opened = sqlite3_open_v2(path.c_str(), &db.db_, flags, nullptr);
    if (opened != SQLITE_OK) {
      return Fail("cannot open " + path + ": " + (db.db_ != nullptr ? sqlite3_errmsg(db.db_) : sqlite3_errstr(opened)));
    }
    sqlite3_busy_timeout(db.db_, busyTimeoutMs);
    return db;
  }
  Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Database& operator=(Database&&) = delete;
  ~Database() { sqlite3_close(db_); }
  sqlite3* Handle() const { return db_; }

  // The first column of every row of a statement without parameters.
  Expected<std::vector<std::string>> Column(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      return Fail(sql + ": " + sqlite3_errmsg(db_));
    }
    std::vector<std::string> values;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
      return Fail(sql + ": " + sqlite3_errmsg(db_));
    }
    return values;
  }

 private:
  Database() = default;
  sqlite3* db_ = nullptr;
};

Expected<int> SchemaVersionOf(const Database& db) {
  const auto rows = TRY(db.Column("PRAGMA user_version"));
  return rows.empty() ? 0 : std::stoi(rows.front());
}

Expected<void> SyncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    const int error = errno;
    if (fd >= 0) {
      close(fd);
    }
    return Fail("cannot sync " + path + ": " + std::strerror(error), error);
  }
  close(fd);
  return {};
}

// The temporary file beside a target, removed unless it was renamed.
class TemporaryCopy {
 public:
  static Expected<TemporaryCopy> Beside(const std::string& target) {
    std::string pattern = target + ".tmp-XXXXXX";
    const int fd = mkstemp(pattern.data());  // mode 0600, whatever the umask
    if (fd < 0) {
      const int error = errno;
      return Fail("cannot create a file beside " + target + ": " + std::strerror(error), error);
    }
    close(fd);
    return TemporaryCopy(std::move(pattern));
  }
  TemporaryCopy(TemporaryCopy&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryCopy& operator=(TemporaryCopy&&) = delete;
  ~TemporaryCopy() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
      std::filesystem::remove(path_ + "-journal", ignored);
    }
  }
  const std::string& Path() const { return path_; }
  Expected<void> RenameTo(const std::string& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) {
      const int error = errno;
      return Fail("cannot move the copy to " + target + ": " + std::strerror(error), error);
    }
    path_.clear();
    return {};
  }

 private:
  explicit TemporaryCopy(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

// Copies every page of `from` into the database at `into` in one step, and makes it a
// single file; answers the pages copied and the copy's schema version.
Expected<SqliteBackupResult> CopyPages(const Database& from, const std::string& into, int busyTimeoutMs) {
  const Database to = TRY(Database::Open(into, SQLITE_OPEN_READWRITE, busyTimeoutMs));
  sqlite3_backup* backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
  if (backup == nullptr) {
    return Fail(std::string("cannot start the backup: ") + sqlite3_errmsg(to.Handle()));
  }
  SqliteBackupResult result;
  // -1: all pages in one step, so the copy is one snapshot of the source.
  const int step = sqlite3_backup_step(backup, -1);
  result.pages = sqlite3_backup_pagecount(backup);
  sqlite3_backup_finish(backup);
  if (step != SQLITE_DONE) {
    return Fail(std::string("the backup failed: ") + sqlite3_errstr(step));
  }
  // The copy carries the source's WAL mode; as a file at rest it is one file.
  TRY(to.Column("PRAGMA journal_mode=DELETE"));
  result.schemaVersion = TRY(SchemaVersionOf(to));
  return result;
}

// Why `file` is no copy this build can serve from, or nothing; sets the schema version.
Expected<void> CheckCopy(const std::string& file, SqliteBackupCheck& check) {
  const Database db = TRY(Database::Open(file, SQLITE_OPEN_READONLY, 5000));
  const auto problems = TRY(db.Column("PRAGMA integrity_check"));
  if (problems.size() != 1 || problems.front() != "ok") {
    return Fail("the integrity check fails: " + (problems.empty() ? std::string("no answer") : problems.front()));
  }
  check.schemaVersion = TRY(SchemaVersionOf(db));
  const int current = static_cast<int>(SqliteMigrations().size());
  if (check.schemaVersion > current) {
    return Fail("schema version " + std::to_string(check.schemaVersion) + " is newer than this build's " +
                std::to_string(current));
  }
  if (check.schemaVersion == 0 || TRY(db.Column("SELECT name FROM sqlite_master WHERE name = 'accounts'")).empty()) {
    return Fail("this is not a vornik-server database");
  }
  return {};
}

}  // namespace

Expected<SqliteBackupResult> BackUpSqlite(const std::string& source, const std::string& target, int busyTimeoutMs) {
  std::error_code ec;
  if (!std::filesystem::exists(source, ec)) {
    return Fail("there is no database at " + source);
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (SameFile(source + suffix, target)) {
      return Fail("the copy cannot go to the database's own file " + target);
    }
  }
  // Read-only: the copy never writes to the live database (the server's -wal and -shm
  // are shared with it as with any reader).
  const Database from = TRY(Database::Open(source, SQLITE_OPEN_READONLY, busyTimeoutMs));
  TemporaryCopy copy = TRY(TemporaryCopy::Beside(target));
  const SqliteBackupResult result = TRY(CopyPages(from, copy.Path(), busyTimeoutMs));
  TRY(SyncPath(copy.Path(), O_RDONLY));
  TRY(copy.RenameTo(target));
  const std::string folder = std::filesystem::path(target).parent_path().string();
  TRY(SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY));
  return result;
}

SqliteBackupCheck CheckSqliteBackup(const std::string& file) {
  SqliteBackupCheck check;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    check.detail = "there is no file " + file;
    return check;
  }
  if (auto checked = CheckCopy(file, check); !checked) {
    check.detail = checked.Error().message;
    return check;
  }
  check.ok = true;
  const int current = static_cast<int>(SqliteMigrations().size());
  check.detail = "integrity ok, schema version " + std::to_string(check.schemaVersion) +
                 (check.schemaVersion < current ? " (older; the server migrates it when it opens it)" : "");
  return check;
}

}  // namespace vornik::cloud

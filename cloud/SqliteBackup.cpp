#include "cloud/SqliteBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "cloud/SqliteSchema.h"

namespace vornik::cloud {
namespace {

// A connection closed when it goes out of scope.
class Database {
 public:
  Database(const std::string& path, int flags, int busyTimeoutMs) {
    const int opened = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (opened != SQLITE_OK) {
      const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      db_ = nullptr;
      throw std::runtime_error("cannot open " + path + ": " + reason);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  sqlite3* Handle() const { return db_; }

  // The first column of every row of a statement without parameters.
  std::vector<std::string> Column(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    std::vector<std::string> values;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

int SchemaVersionOf(const Database& db) {
  const auto rows = db.Column("PRAGMA user_version");
  return rows.empty() ? 0 : std::stoi(rows.front());
}

void SyncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) {
      close(fd);
    }
    throw std::runtime_error("cannot sync " + path + ": " + reason);
  }
  close(fd);
}

// The temporary file beside `target`, removed unless it was renamed.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(const std::string& target) {
    std::string pattern = target + ".tmp-XXXXXX";
    const int fd = mkstemp(pattern.data());  // mode 0600, whatever the umask
    if (fd < 0) {
      throw std::runtime_error("cannot create a file beside " + target + ": " + std::strerror(errno));
    }
    close(fd);
    path_ = pattern;
  }
  ~TemporaryCopy() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
      std::filesystem::remove(path_ + "-journal", ignored);
    }
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  const std::string& Path() const { return path_; }
  void RenameTo(const std::string& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) {
      throw std::runtime_error("cannot move the copy to " + target + ": " + std::strerror(errno));
    }
    path_.clear();
  }

 private:
  std::string path_;
};

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

}  // namespace

SqliteBackupResult BackUpSqlite(const std::string& source, const std::string& target, int busyTimeoutMs) {
  if (!std::filesystem::exists(source)) {
    throw std::runtime_error("there is no database at " + source);
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (SameFile(source + suffix, target)) {
      throw std::runtime_error("the copy cannot go to the database's own file " + target);
    }
  }
  // Read-only: the copy never writes to the live database (the server's -wal and -shm
  // are shared with it as with any reader).
  const Database from(source, SQLITE_OPEN_READONLY, busyTimeoutMs);
  TemporaryCopy copy(target);
  SqliteBackupResult result;
  {
    const Database to(copy.Path(), SQLITE_OPEN_READWRITE, busyTimeoutMs);
    sqlite3_backup* backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
    if (backup == nullptr) {
      throw std::runtime_error(std::string("cannot start the backup: ") + sqlite3_errmsg(to.Handle()));
    }
    // -1: all pages in one step, so the copy is one snapshot of the source.
    const int step = sqlite3_backup_step(backup, -1);
    result.pages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) {
      throw std::runtime_error(std::string("the backup failed: ") + sqlite3_errstr(step));
    }
    // The copy carries the source's WAL mode; as a file at rest it is one file.
    to.Column("PRAGMA journal_mode=DELETE");
    result.schemaVersion = SchemaVersionOf(to);
  }
  SyncPath(copy.Path(), O_RDONLY);
  copy.RenameTo(target);
  const std::string folder = std::filesystem::path(target).parent_path().string();
  SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
  return result;
}

SqliteBackupCheck CheckSqliteBackup(const std::string& file) {
  SqliteBackupCheck check;
  if (!std::filesystem::is_regular_file(file)) {
    check.detail = "there is no file " + file;
    return check;
  }
  try {
    const Database db(file, SQLITE_OPEN_READONLY, 5000);
    const auto problems = db.Column("PRAGMA integrity_check");
    if (problems.size() != 1 || problems.front() != "ok") {
      check.detail = "the integrity check fails: " + (problems.empty() ? std::string("no answer") : problems.front());
      return check;
    }
    check.schemaVersion = SchemaVersionOf(db);
    const int current = static_cast<int>(SqliteMigrations().size());
    if (check.schemaVersion > current) {
      check.detail = "schema version " + std::to_string(check.schemaVersion) +
                     " is newer than this build's " + std::to_string(current);
      return check;
    }
    if (check.schemaVersion == 0 || db.Column("SELECT name FROM sqlite_master WHERE name = 'accounts'").empty()) {
      check.detail = "this is not a vornik-server database";
      return check;
    }
  } catch (const std::exception& failure) {
    check.detail = failure.what();
    return check;
  }
  check.ok = true;
  const int current = static_cast<int>(SqliteMigrations().size());
  check.detail = "integrity ok, schema version " + std::to_string(check.schemaVersion) +
                 (check.schemaVersion < current ? " (older; the server migrates it when it opens it)" : "");
  return check;
}

}  // namespace vornik::cloud

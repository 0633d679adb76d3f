#include "platform/history/HistoryDatabase.h"

#include <unistd.h>

#include <system_error>

#include "platform/files/PrivateFiles.h"

namespace vornik::history {
namespace {

constexpr int SchemaVersion = 1;

constexpr const char* CreateSchema =
    "CREATE TABLE IF NOT EXISTS readings("
    " id INTEGER PRIMARY KEY, serial TEXT NOT NULL, first_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL,"
    " fuel REAL NOT NULL, speed REAL NOT NULL, position_1 REAL NOT NULL, position_2 REAL NOT NULL,"
    " temperature REAL NOT NULL, km REAL NOT NULL, average_speed REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS readings_by_serial ON readings(serial, first_ms);";
// Made at every open, so that a file made before it has it too.
constexpr const char* CreateEndIndex = "CREATE INDEX IF NOT EXISTS readings_by_end ON readings(last_ms);";

constexpr const char* Columns = "first_ms, last_ms, fuel, speed, position_1, position_2, temperature, km, average_speed";

void Finalize(sqlite3_stmt*& statement) {
  sqlite3_finalize(statement);
  statement = nullptr;
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

HistoryRow RowAt(sqlite3_stmt* s, int first) {
  HistoryRow row;
  row.firstMs = sqlite3_column_int64(s, first);
  row.lastMs = sqlite3_column_int64(s, first + 1);
  float* values[] = {&row.reading.fuel,        &row.reading.speed, &row.reading.position1,   &row.reading.position2,
                     &row.reading.temperature, &row.reading.km,    &row.reading.averageSpeed};
  for (int k = 0; k < 7; ++k) *values[k] = static_cast<float>(sqlite3_column_double(s, first + 2 + k));
  return row;
}

// Runs a statement that answers no rows and resets it.
int StepOnce(sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return code;
}

}  // namespace

HistoryDatabase::~HistoryDatabase() { Close(); }

bool HistoryDatabase::IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string HistoryDatabase::Error(const char* what) const {
  return std::string(what) + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "no database");
}

std::string HistoryDatabase::Exec(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  std::string error;
  if (code != SQLITE_OK) {
    lastWasDamage_ = IsDamage(code) || IsDamage(sqlite3_extended_errcode(db_));
    error = message != nullptr ? message : sqlite3_errstr(code);
  }
  sqlite3_free(message);
  return error;
}

sqlite3_stmt* HistoryDatabase::Prepare(const char* sql, std::string& error) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    lastWasDamage_ = IsDamage(sqlite3_extended_errcode(db_));
    if (error.empty()) error = Error("cannot prepare a statement");
  }
  return statement;
}

std::string HistoryDatabase::Open(const std::filesystem::path& path, Mode mode, bool& damaged) {
  damaged = false;
  Close();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::Create) {
    // SQLite would make the file 0644 less the umask; its -wal and -shm files take the
    // mode of the database file, so the file is made 0600 first.
    if (auto made = files::CreatePrivateFolders(path.parent_path()); !made) return made.Error().message;
    const auto fd = files::OpenPrivateFile(path, files::OpenFor::Append);
    if (!fd) return fd.Error().message;
    ::close(*fd);
  } else {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return "there is no history file " + path.string();
  }
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string error = Error(("cannot open " + path.string()).c_str());
    Close();
    return error;
  }
  sqlite3_busy_timeout(db_, 5000);
  lastWasDamage_ = false;
  std::string error = Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  int version = 0;
  if (error.empty()) {
    sqlite3_stmt* statement = Prepare("PRAGMA user_version", error);
    if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  if (error.empty() && version > SchemaVersion) {
    error = "the history file " + path.string() + " is of a newer version (" + std::to_string(version) + ")";
  }
  if (error.empty() && version < SchemaVersion) {
    error = Exec(CreateSchema);
    if (error.empty()) error = Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
  }
  if (error.empty()) error = Exec(CreateEndIndex);
  if (error.empty()) {
    auto& s = statements_;
    const std::string columns = Columns;
    s.lastRow = Prepare(("SELECT id, " + columns + " FROM readings WHERE serial=?1 ORDER BY first_ms DESC, id DESC LIMIT 1").c_str(), error);
    s.insert = Prepare(("INSERT INTO readings(serial, " + columns + ") VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)").c_str(), error);
    s.extend = Prepare("UPDATE readings SET last_ms=?2 WHERE id=?1", error);
    s.dropBefore = Prepare("DELETE FROM readings WHERE last_ms<?1", error);
    s.remove = Prepare("DELETE FROM readings WHERE serial=?1", error);
    s.readFrom = Prepare(("SELECT " + columns + " FROM readings WHERE serial=?1 AND first_ms>=?2 AND first_ms<=?3 ORDER BY first_ms, id").c_str(), error);
    s.readBefore = Prepare(("SELECT " + columns + " FROM readings WHERE serial=?1 AND first_ms<?2 ORDER BY first_ms DESC, id DESC LIMIT 1").c_str(), error);
    s.readAll = Prepare(("SELECT " + columns + " FROM readings WHERE serial=?1 ORDER BY first_ms, id").c_str(), error);
  }
  if (!error.empty()) {
    damaged = lastWasDamage_;
    Close();
  }
  return error;
}

void HistoryDatabase::Close() {
  auto& s = statements_;
  for (sqlite3_stmt** statement : {&s.lastRow, &s.insert, &s.extend, &s.dropBefore, &s.remove, &s.readFrom,
                                   &s.readBefore, &s.readAll}) {
    Finalize(*statement);
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::string HistoryDatabase::Begin() { return Exec("BEGIN IMMEDIATE"); }
std::string HistoryDatabase::Commit() { return Exec("COMMIT"); }
void HistoryDatabase::Rollback() { Exec("ROLLBACK"); }

std::optional<std::pair<std::int64_t, HistoryRow>> HistoryDatabase::LastRow(const std::string& serial,
                                                                             std::string& error) {
  sqlite3_stmt* s = statements_.lastRow;
  BindText(s, 1, serial);
  std::optional<std::pair<std::int64_t, HistoryRow>> found;
  const int code = sqlite3_step(s);
  if (code == SQLITE_ROW) {
    found.emplace(sqlite3_column_int64(s, 0), RowAt(s, 1));
  } else if (code != SQLITE_DONE) {
    error = Error("cannot read the last reading");
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return found;
}

std::int64_t HistoryDatabase::Insert(const std::string& serial, const HistoryRow& row, std::string& error) {
  sqlite3_stmt* s = statements_.insert;
  BindText(s, 1, serial);
  sqlite3_bind_int64(s, 2, row.firstMs);
  sqlite3_bind_int64(s, 3, row.lastMs);
  const CarReading& r = row.reading;
  int index = 4;
  for (float value : {r.fuel, r.speed, r.position1, r.position2, r.temperature, r.km, r.averageSpeed}) {
    sqlite3_bind_double(s, index++, value);
  }
  if (StepOnce(s) != SQLITE_DONE) {
    error = Error("cannot keep a reading");
    return 0;
  }
  return sqlite3_last_insert_rowid(db_);
}

std::string HistoryDatabase::ExtendTo(std::int64_t id, std::int64_t lastMs) {
  sqlite3_stmt* s = statements_.extend;
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_int64(s, 2, lastMs);
  return StepOnce(s) == SQLITE_DONE ? std::string() : Error("cannot extend a reading");
}

std::string HistoryDatabase::DropEndedBefore(std::int64_t cutoffMs) {
  sqlite3_stmt* s = statements_.dropBefore;
  sqlite3_bind_int64(s, 1, cutoffMs);
  return StepOnce(s) == SQLITE_DONE ? std::string() : Error("cannot drop old readings");
}

std::string HistoryDatabase::RemoveSerial(const std::string& serial) {
  sqlite3_stmt* s = statements_.remove;
  BindText(s, 1, serial);
  return StepOnce(s) == SQLITE_DONE ? std::string() : Error("cannot remove the readings");
}

std::string HistoryDatabase::ReadRows(sqlite3_stmt* s, std::vector<HistoryRow>& rows) {
  int code = SQLITE_ROW;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) rows.push_back(RowAt(s, 0));
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return code == SQLITE_DONE ? std::string() : Error("cannot read the readings");
}

std::string HistoryDatabase::Read(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                                  std::vector<HistoryRow>& rows) {
  // The one row that began before the window may reach into it.
  sqlite3_stmt* before = statements_.readBefore;
  BindText(before, 1, serial);
  sqlite3_bind_int64(before, 2, fromMs);
  if (std::string error = ReadRows(before, rows); !error.empty()) return error;
  if (!rows.empty() && rows.back().lastMs < fromMs) rows.pop_back();
  sqlite3_stmt* s = statements_.readFrom;
  BindText(s, 1, serial);
  sqlite3_bind_int64(s, 2, fromMs);
  sqlite3_bind_int64(s, 3, toMs);
  return ReadRows(s, rows);
}

std::string HistoryDatabase::ReadAll(const std::string& serial, std::vector<HistoryRow>& rows) {
  sqlite3_stmt* s = statements_.readAll;
  BindText(s, 1, serial);
  return ReadRows(s, rows);
}

std::filesystem::path MoveAside(const std::filesystem::path& path) {
  std::error_code error;
  for (int k = 1; k < 1000; ++k) {
    std::filesystem::path target = path;
    target += k == 1 ? std::string(".bad") : ".bad." + std::to_string(k);
    if (std::filesystem::exists(target, error)) continue;
    std::filesystem::rename(path, target, error);
    if (error) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = path;
      side += suffix;
      std::filesystem::path sideTarget = target;
      sideTarget += suffix;
      if (std::filesystem::exists(side, error)) std::filesystem::rename(side, sideTarget, error);
    }
    return target;
  }
  return {};
}

}  // namespace vornik::history

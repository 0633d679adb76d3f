/*
 * Keeps rows of readings in one SQLite file, using statements that are prepared once at open and
 * reused until Close. Open sets up the schema before it prepares those statements, and closes
 * again if either step fails, so the caller holds a complete connection or none. The row methods
 * bind, step and reset, because a statement left unreset could keep a lock and could not be bound
 * again. Transactions are left to the caller through Begin, Commit and Rollback. SQLite failures
 * come back as Expected values with its message, and IsDamage then tells whether MoveAside is the
 * remedy.
 */
#include "platform/history/HistoryDatabase.h"

#include <unistd.h>

#include <system_error>

#include "platform/files/PrivateFiles.h"

namespace vornik::history {
namespace {

// Stored in the file's user_version. A new file reads 0 and so gets the schema, while a number
// above this one makes Migrate refuse the file.
constexpr int SchemaVersion = 1;

constexpr const char* CreateSchema =
    "CREATE TABLE IF NOT EXISTS readings("
    " id INTEGER PRIMARY KEY, serial TEXT NOT NULL, first_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL,"
    " fuel REAL NOT NULL, speed REAL NOT NULL, position_1 REAL NOT NULL, position_2 REAL NOT NULL,"
    " temperature REAL NOT NULL, km REAL NOT NULL, average_speed REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS readings_by_serial ON readings(serial, first_ms);";
// Made at every open, so that a file made before it has it too.
constexpr const char* CreateEndIndex = "CREATE INDEX IF NOT EXISTS readings_by_end ON readings(last_ms);";

// This order is a contract: RowAt reads the values by position and Insert binds them by position,
// so a change here must be made in both.
constexpr const char* Columns =
    "first_ms, last_ms, fuel, speed, position_1, position_2, temperature, km, average_speed";

// Takes the pointer by reference and nulls it, so a second Close finds nothing to free;
// sqlite3_finalize accepts null.
void Finalize(sqlite3_stmt*& statement) {
  sqlite3_finalize(statement);
  statement = nullptr;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// `first` is the result column that holds first_ms: 0 for plain reads, 1 where the id comes before
// it. With 1, fuel is column 3 (1 + 2 + 0) and average_speed column 9 (1 + 2 + 6).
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
  // The step's code is held because the reset must follow whatever the outcome; the reset lets the
  // statement be bound again.
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return code;
}

}  // namespace

HistoryDatabase::~HistoryDatabase() { Close(); }

bool HistoryDatabase::IsDamage(int code) {
  // Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Reads the connection's latest error, so it must be called before unrelated work on db_ replaces
// that error.
Unexpected<Error> HistoryDatabase::Failure(const std::string& what) const {
  if (db_ == nullptr) return Fail(what + ": no database");
  return Fail(what + ": " + sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
}

// Runs one or more statements separated by semicolons and stops at the first that fails.
Expected<void> HistoryDatabase::Exec(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code == SQLITE_OK) return {};
  // The message belongs to SQLite's allocator, so it is copied before sqlite3_free; that call
  // accepts null.
  const std::string text = message != nullptr ? message : sqlite3_errstr(code);
  sqlite3_free(message);
  return Fail(text, IsDamage(code) ? code : sqlite3_extended_errcode(db_));
}

// The caller owns the statement and must finalize it. The persistent flag tells SQLite that it
// will be kept and reused for long.
Expected<sqlite3_stmt*> HistoryDatabase::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    return Failure("cannot prepare a statement");
  }
  return statement;
}

Expected<void> HistoryDatabase::Open(const std::filesystem::path& path, Mode mode) {
  Close();
  // Without SQLITE_OPEN_CREATE SQLite makes no file itself, so the file must exist by the time of
  // sqlite3_open_v2. NOMUTEX leaves out the connection's own lock, which is why one thread at a
  // time may use it.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::Create) {
    // SQLite would make the file 0644 less the umask; its -wal and -shm files take the
    // mode of the database file, so the file is made 0600 first.
    // Their errno is no SQLite code: a failure here says nothing of damage.
    if (auto made = files::CreatePrivateFolders(path.parent_path()); !made) return Fail(made.Error().message);
    // An empty file is a valid new database to SQLite. The descriptor has to be closed before
    // SQLite opens the file, since closing any descriptor of a file drops the POSIX locks the
    // process holds on it.
    const auto fd = files::OpenPrivateFile(path, files::OpenFor::Append);
    if (!fd) return Fail(fd.Error().message);
    ::close(*fd);
  } else {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return Fail("there is no history file " + path.string());
  }
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and the message lives in it,
    // so it is read before Close.
    auto failure = Failure("cannot open " + path.string());
    Close();
    return failure;
  }
  // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  // SQLite reads the file lazily, so one that is no database commonly fails here and not in
  // sqlite3_open_v2.
  auto opened = Migrate(path);
  if (opened) opened = PrepareStatements();
  if (!opened) Close();
  return opened;
}

Expected<void> HistoryDatabase::Migrate(const std::filesystem::path& path) {
  TRY(Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"));
  sqlite3_stmt* statement = TRY(Prepare("PRAGMA user_version"));
  const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  // This statement is not in statements_, so Close would not finalize it.
  sqlite3_finalize(statement);
  if (version > SchemaVersion) {
    return Fail("the history file " + path.string() + " is of a newer version (" + std::to_string(version) + ")");
  }
  if (version < SchemaVersion) {
    // The version is written after the table exists. If the process stops between the two, the
    // next open reads 0 and repeats the step, which IF NOT EXISTS makes harmless.
    TRY(Exec(CreateSchema));
    TRY(Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str()));
  }
  return Exec(CreateEndIndex);
}

// If one of these fails, those already prepared stay in statements_, where the Close in Open
// finalizes them.
Expected<void> HistoryDatabase::PrepareStatements() {
  auto& s = statements_;
  const std::string columns = Columns;
  s.lastRow =
      TRY(Prepare("SELECT id, " + columns + " FROM readings WHERE serial=?1 ORDER BY first_ms DESC, id DESC LIMIT 1"));
  s.insert = TRY(Prepare("INSERT INTO readings(serial, " + columns + ") VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)"));
  s.extend = TRY(Prepare("UPDATE readings SET last_ms=?2 WHERE id=?1"));
  s.dropBefore = TRY(Prepare("DELETE FROM readings WHERE last_ms<?1"));
  s.remove = TRY(Prepare("DELETE FROM readings WHERE serial=?1"));
  s.readFrom = TRY(Prepare("SELECT " + columns +
                           " FROM readings WHERE serial=?1 AND first_ms>=?2 AND first_ms<=?3 ORDER BY first_ms, id"));
  // Its strict `<` complements the `>=` of readFrom, so a row that begins exactly at fromMs is
  // returned once.
  s.readBefore = TRY(Prepare("SELECT " + columns +
                             " FROM readings WHERE serial=?1 AND first_ms<?2 ORDER BY first_ms DESC, id DESC LIMIT 1"));
  s.readAll = TRY(Prepare("SELECT " + columns + " FROM readings WHERE serial=?1 ORDER BY first_ms, id"));
  return {};
}

void HistoryDatabase::Close() {
  auto& s = statements_;
  for (sqlite3_stmt** statement :
       {&s.lastRow, &s.insert, &s.extend, &s.dropBefore, &s.remove, &s.readFrom, &s.readBefore, &s.readAll}) {
    Finalize(*statement);
  }
  // Does nothing for a null connection, so Close may run before any Open and more than once.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// IMMEDIATE takes the write lock at once, so a wait for another writer happens here and not
// halfway through the batch.
Expected<void> HistoryDatabase::Begin() { return Exec("BEGIN IMMEDIATE"); }
Expected<void> HistoryDatabase::Commit() { return Exec("COMMIT"); }
// The result is dropped because SQLite may already have rolled back by itself, and then ROLLBACK
// fails with nothing left to undo.
void HistoryDatabase::Rollback() { static_cast<void>(Exec("ROLLBACK")); }

Expected<std::optional<std::pair<std::int64_t, HistoryRow>>> HistoryDatabase::LastRow(const std::string& serial) {
  sqlite3_stmt* s = statements_.lastRow;
  BindText(s, 1, serial);
  std::optional<std::pair<std::int64_t, HistoryRow>> found;
  const int code = sqlite3_step(s);
  if (code == SQLITE_ROW) found.emplace(sqlite3_column_int64(s, 0), RowAt(s, 1));
  Expected<std::optional<std::pair<std::int64_t, HistoryRow>>> answer = found;
  // SQLITE_DONE means the serial has no row and leaves the answer empty, which is no failure. The
  // message is taken before the reset.
  if (code != SQLITE_ROW && code != SQLITE_DONE) answer = Failure("cannot read the last reading");
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return answer;
}

Expected<std::int64_t> HistoryDatabase::Insert(const std::string& serial, const HistoryRow& row) {
  sqlite3_stmt* s = statements_.insert;
  BindText(s, 1, serial);
  sqlite3_bind_int64(s, 2, row.firstMs);
  sqlite3_bind_int64(s, 3, row.lastMs);
  const CarReading& r = row.reading;
  // Parameters 1 to 3 are the serial and the two times; the seven values fill 4 to 10 in the order
  // of Columns.
  int index = 4;
  for (float value : {r.fuel, r.speed, r.position1, r.position2, r.temperature, r.km, r.averageSpeed}) {
    sqlite3_bind_double(s, index++, value);
  }
  if (StepOnce(s) != SQLITE_DONE) return Failure("cannot keep a reading");
  // An INTEGER PRIMARY KEY is the rowid itself, so this is the new row's id.
  return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_));
}

Expected<void> HistoryDatabase::ExtendTo(std::int64_t id, std::int64_t lastMs) {
  sqlite3_stmt* s = statements_.extend;
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_int64(s, 2, lastMs);
  // An id that matches no row changes nothing and still succeeds.
  if (StepOnce(s) != SQLITE_DONE) return Failure("cannot extend a reading");
  return {};
}

// The comparison is strict: a row that ended exactly at cutoffMs stays.
Expected<void> HistoryDatabase::DropEndedBefore(std::int64_t cutoffMs) {
  sqlite3_stmt* s = statements_.dropBefore;
  sqlite3_bind_int64(s, 1, cutoffMs);
  if (StepOnce(s) != SQLITE_DONE) return Failure("cannot drop old readings");
  return {};
}

Expected<void> HistoryDatabase::RemoveSerial(const std::string& serial) {
  sqlite3_stmt* s = statements_.remove;
  BindText(s, 1, serial);
  if (StepOnce(s) != SQLITE_DONE) return Failure("cannot remove the readings");
  return {};
}

// Appends to `rows` from a statement already bound, whose first column must be first_ms. Rows read
// before a failure stay in the vector.
Expected<void> HistoryDatabase::ReadRows(sqlite3_stmt* s, std::vector<HistoryRow>& rows) {
  int code = SQLITE_ROW;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) rows.push_back(RowAt(s, 0));
  Expected<void> read;
  if (code != SQLITE_DONE) read = Failure("cannot read the readings");
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return read;
}

Expected<std::vector<HistoryRow>> HistoryDatabase::Read(const std::string& serial, std::int64_t fromMs,
                                                        std::int64_t toMs) {
  std::vector<HistoryRow> rows;
  // The one row that began before the window may reach into it.
  sqlite3_stmt* before = statements_.readBefore;
  BindText(before, 1, serial);
  sqlite3_bind_int64(before, 2, fromMs);
  TRY(ReadRows(before, rows));
  // With fromMs 1000, a row from 800 to 1200 stays and one from 800 to 900 is taken out. Reading
  // it first keeps the result oldest first.
  if (!rows.empty() && rows.back().lastMs < fromMs) rows.pop_back();
  sqlite3_stmt* s = statements_.readFrom;
  BindText(s, 1, serial);
  sqlite3_bind_int64(s, 2, fromMs);
  sqlite3_bind_int64(s, 3, toMs);
  TRY(ReadRows(s, rows));
  return rows;
}

Expected<std::vector<HistoryRow>> HistoryDatabase::ReadAll(const std::string& serial) {
  std::vector<HistoryRow> rows;
  sqlite3_stmt* s = statements_.readAll;
  BindText(s, 1, serial);
  TRY(ReadRows(s, rows));
  return rows;
}

std::filesystem::path MoveAside(const std::filesystem::path& path) {
  std::error_code error;
  // Tries at most 999 names, then gives up with an empty path.
  for (int k = 1; k < 1000; ++k) {
    std::filesystem::path target = path;
    target += k == 1 ? std::string(".bad") : ".bad." + std::to_string(k);
    if (std::filesystem::exists(target, error)) continue;
    std::filesystem::rename(path, target, error);
    if (error) return {};
    // The side files must follow: a -wal left under the old name would lie beside a new database
    // made at `path`. A failure here is ignored, as the main file has already moved.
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

/*
 * Wraps one SQLite handle, turning its result codes into StoreFailure exceptions and keeping
 * prepared statements by their text for reuse. Query and ForEachRow both take a statement from
 * that cache, bind parameters by position, step it to the end and reset it on the way out; Query
 * copies the rows, ForEachRow lends views of them. The handle is opened without SQLite's own mutex
 * and the cache has no lock, so a connection serves one thread at a time.
 */
#include "cloud/SqliteConnection.h"

#include <sqlite3.h>

#include "cloud/StoreFailure.h"

namespace vornik::cloud {
namespace {

// SQLite counts every allocation it makes under one process-wide mutex unless told not
// to, and the server's readers then queue on that mutex with every query. Nothing here
// reads the counts. The setting must come before SQLite's first use; it does, at load.
[[maybe_unused]] const bool AllocationCountsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, int busyTimeoutMs) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed.
    // Without one, the text comes from the code alone, and closing null does nothing.
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreFailure(StoreError::Kind::Unavailable, "cannot open SQLite database " + path + ": " + message);
  }
  // Query tells a broken UNIQUE constraint from other constraint failures by the extended code;
  // the plain code is the same for all of them.
  sqlite3_extended_result_codes(db_, 1);
  // The busy timeout comes first so that the journal-mode switch below already waits for
  // a writer of another process instead of failing at once.
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  try {
    ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  } catch (...) {
    // A file that is not a database opens but fails here; the destructor does not run
    // for a constructor that throws, so the handle is closed now.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  // Statements go before the handle: sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  for (auto& [sql, statement] : statements_) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(db_);
}

void SqliteConnection::Fail(const std::string& what, int code) const {
  const std::string message = "SQLite " + what + " failed: " + sqlite3_errstr(code) + " (" + sqlite3_errmsg(db_) + ")";
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266 (0x10A), and
  // the mask leaves 10, SQLITE_IOERR.
  if ((code & 0xFF) == SQLITE_FULL) throw StoreFailure(StoreError::Kind::Full, message);
  throw StoreFailure(StoreError::Kind::Unavailable, message);
}

sqlite3_stmt* SqliteConnection::Prepare(std::string_view sql) {
  // The map compares without building a string. The text is the whole key, so changing values
  // belong in parameters: a number written into the SQL would add a statement that stays until the
  // connection closes.
  if (auto found = statements_.find(sql); found != statements_.end()) {
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  const int code =
      sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  // A failed prepare leaves the statement null, so there is nothing to finalize and nothing enters
  // the cache.
  if (code != SQLITE_OK) {
    Fail("prepare", code);
  }
  statements_.emplace(std::string(sql), statement);
  return statement;
}

std::vector<SqliteConnection::Row> SqliteConnection::Query(std::string_view sql, const std::vector<Value>& params,
                                                           bool* uniqueViolation) {
  sqlite3_stmt* statement = Prepare(sql);
  // Runs on return and on throw alike. A cached statement left in mid-step would keep its read
  // transaction open and refuse the next bindings.
  struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{statement};
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite counts parameters from 1, so params[0] is bound to ?1.
    const int index = static_cast<int>(i + 1);
    int code = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
      code = sqlite3_bind_int64(statement, index, *number);
    } else if (const auto* text = std::get_if<std::string>(&params[i])) {
      code = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
      code = sqlite3_bind_null(statement, index);
    }
    if (code != SQLITE_OK) {
      Fail("bind", code);
    }
  }
  std::vector<Row> rows;
  for (;;) {
    const int code = sqlite3_step(statement);
    if (code == SQLITE_DONE) {
      break;
    }
    if (code != SQLITE_ROW) {
      // By default SQLite undoes just the failed statement here, so the caller can go on in the
      // same transaction.
      const bool unique = code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
      if (unique && uniqueViolation != nullptr) {
        *uniqueViolation = true;
        return rows;
      }
      Fail("step", code);
    }
    Row row;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
          break;
        case SQLITE_NULL:
          row.emplace_back(std::monostate{});
          break;
        // Other types are read as text too. The length is asked for after the conversion to text,
        // and keeps any zero byte inside the value.
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  if (uniqueViolation != nullptr) {
    *uniqueViolation = false;
  }
  return rows;
}

void SqliteConnection::Execute(std::string_view sql, const std::vector<Value>& params) { Query(sql, params); }

bool SqliteConnection::RowView::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteConnection::RowView::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view SqliteConnection::RowView::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text == nullptr ? std::string_view()
                         : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

// The callback must not run the same SQL text on this connection: it would get this very statement
// from the cache and restart it in the middle of the loop.
void SqliteConnection::ForEachRow(std::string_view sql, std::initializer_list<ValueView> params,
                                  const std::function<void(const RowView&)>& row) {
  sqlite3_stmt* statement = Prepare(sql);
  struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);  // the texts were bound without a copy
    }
  } reset{statement};
  int index = 0;
  for (const auto& param : params) {
    ++index;
    int code = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&param)) {
      code = sqlite3_bind_int64(statement, index, *number);
    } else if (const auto* text = std::get_if<std::string_view>(&param)) {
      code = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else {
      code = sqlite3_bind_null(statement, index);
    }
    if (code != SQLITE_OK) {
      Fail("bind", code);
    }
  }
  const RowView view(statement);
  for (;;) {
    const int code = sqlite3_step(statement);
    if (code == SQLITE_DONE) {
      return;
    }
    if (code != SQLITE_ROW) {
      Fail("step", code);
    }
    row(view);
  }
}

void SqliteConnection::ExecuteScript(const std::string& sql) {
  char* error = nullptr;
  const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (code != SQLITE_OK) {
    std::string message = error != nullptr ? error : sqlite3_errstr(code);
    sqlite3_free(error);
    throw StoreFailure(StoreError::Kind::Unavailable, "SQLite script failed: " + message);
  }
}

int SqliteConnection::Changes() const { return sqlite3_changes(db_); }

// BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN waits for the first statement, and a
// reader's snapshot dates from its first read.
void SqliteConnection::Begin(bool immediate) { Execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN"); }

void SqliteConnection::Commit() { Execute("COMMIT"); }

void SqliteConnection::Rollback() noexcept {
  // SQLite ends the transaction by itself after some errors, and a second ROLLBACK would then
  // fail. The result is ignored, since nothing may be thrown here.
  if (sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// A NULL or text value reads as 0; an index past the row's end throws std::out_of_range.
std::int64_t AsInt(const SqliteConnection::Row& row, std::size_t index) {
  if (const auto* number = std::get_if<std::int64_t>(&row.at(index))) {
    return *number;
  }
  return 0;
}

std::string AsText(const SqliteConnection::Row& row, std::size_t index) {
  if (const auto* text = std::get_if<std::string>(&row.at(index))) {
    return *text;
  }
  return {};
}

}  // namespace vornik::cloud

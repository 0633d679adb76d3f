#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Expected.h"
#include "platform/history/CarHistory.h"

namespace vornik::history {

// The SQLite file of the car's history and the statements on it. Used by one thread at a
// time (the store's worker, or the command-line export). A failure's code is SQLite's
// extended result code when SQLite failed (IsDamage tells a file that is no usable
// database), else 0.
//
//   readings(id, serial, first_ms, last_ms, fuel, speed, position_1, position_2,
//            temperature, km, average_speed), indexed by (serial, first_ms) and by last_ms
class HistoryDatabase {
 public:
  HistoryDatabase() = default;
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  enum class Mode { Create, ExistingOnly };
  // Opens (Create: and makes, 0600, with its folders) the file in WAL mode with the
  // table. A file that is not a database or is damaged fails with a code that IsDamage
  // knows, so the caller can move it aside.
  Expected<void> Open(const std::filesystem::path& path, Mode mode);
  bool IsOpen() const { return db_ != nullptr; }
  void Close();

  Expected<void> Begin();
  Expected<void> Commit();
  void Rollback();

  // The page's newest row with its id, if any.
  Expected<std::optional<std::pair<std::int64_t, HistoryRow>>> LastRow(const std::string& serial);
  // A new row; answers its id.
  Expected<std::int64_t> Insert(const std::string& serial, const HistoryRow& row);
  Expected<void> ExtendTo(std::int64_t id, std::int64_t lastMs);
  // Drops every row that ended before `cutoffMs`, of whatever page.
  Expected<void> DropEndedBefore(std::int64_t cutoffMs);
  Expected<void> RemoveSerial(const std::string& serial);
  // Rows reaching into [fromMs, toMs], oldest first.
  Expected<std::vector<HistoryRow>> Read(const std::string& serial, std::int64_t fromMs, std::int64_t toMs);
  Expected<std::vector<HistoryRow>> ReadAll(const std::string& serial);

  // Whether an SQLite result code says the file is not a usable database.
  static bool IsDamage(int code);

 private:
  Expected<sqlite3_stmt*> Prepare(const std::string& sql);
  Expected<void> Exec(const char* sql);
  Expected<void> Migrate(const std::filesystem::path& path);
  Expected<void> PrepareStatements();
  Unexpected<vornik::Error> Failure(const std::string& what) const;
  Expected<void> ReadRows(sqlite3_stmt* statement, std::vector<HistoryRow>& rows);

  sqlite3* db_ = nullptr;
  struct Statements {
    sqlite3_stmt* lastRow = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* extend = nullptr;
    sqlite3_stmt* dropBefore = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* readFrom = nullptr;
    sqlite3_stmt* readBefore = nullptr;
    sqlite3_stmt* readAll = nullptr;
  } statements_;
};

// Moves a damaged history file (and its -wal and -shm files) aside to the first free name
// of PATH.bad, PATH.bad.2, ...; answers the new name, or empty when it could not move it.
std::filesystem::path MoveAside(const std::filesystem::path& path);

}  // namespace vornik::history

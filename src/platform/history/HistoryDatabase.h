#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/history/CarHistory.h"

namespace vornik::history {

// The SQLite file of the car's history and the statements on it. Used by one thread at a
// time (the store's worker, or the command-line export). Every call answers an error
// text, empty when it worked.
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
  // table. A file that is not a database or is damaged answers an error and sets
  // `damaged`, so the caller can move it aside.
  std::string Open(const std::filesystem::path& path, Mode mode, bool& damaged);
  bool IsOpen() const { return db_ != nullptr; }
  void Close();

  std::string Begin();
  std::string Commit();
  void Rollback();

  // The page's newest row, if any.
  std::optional<std::pair<std::int64_t, HistoryRow>> LastRow(const std::string& serial, std::string& error);
  // A new row; answers its id (0 on failure).
  std::int64_t Insert(const std::string& serial, const HistoryRow& row, std::string& error);
  std::string ExtendTo(std::int64_t id, std::int64_t lastMs);
  // Drops every row that ended before `cutoffMs`, of whatever page.
  std::string DropEndedBefore(std::int64_t cutoffMs);
  std::string RemoveSerial(const std::string& serial);
  // Rows reaching into [fromMs, toMs], oldest first.
  std::string Read(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::vector<HistoryRow>& rows);
  std::string ReadAll(const std::string& serial, std::vector<HistoryRow>& rows);

  // Whether an SQLite result code says the file is not a usable database.
  static bool IsDamage(int code);

 private:
  sqlite3_stmt* Prepare(const char* sql, std::string& error);
  std::string Exec(const char* sql);
  std::string Error(const char* what) const;
  std::string ReadRows(sqlite3_stmt* statement, std::vector<HistoryRow>& rows);

  sqlite3* db_ = nullptr;
  bool lastWasDamage_ = false;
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

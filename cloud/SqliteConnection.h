#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vornik::cloud {

// One SQLite connection with its prepared statements. Values always go in as bound
// parameters. Every failure throws a StoreFailure with SQLite's message, except a
// broken UNIQUE constraint, which Run reports to the caller.
class SqliteConnection {
 public:
  SqliteConnection(const std::string& path, int busyTimeoutMs);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  using Value = std::variant<std::monostate, std::int64_t, std::string>;
  using Row = std::vector<Value>;

  // Runs a statement; answers its rows. `uniqueViolation`, when given, is set instead of
  // throwing when the statement breaks a UNIQUE or PRIMARY KEY constraint.
  std::vector<Row> Query(std::string_view sql, const std::vector<Value>& params = {}, bool* uniqueViolation = nullptr);
  void Execute(std::string_view sql, const std::vector<Value>& params = {});

  // A parameter that is only looked at while its statement runs: nothing is copied.
  using ValueView = std::variant<std::monostate, std::int64_t, std::string_view>;
  // One row while its statement runs; its texts are valid only inside the callback.
  class RowView {
   public:
    explicit RowView(sqlite3_stmt* statement) : statement_(statement) {}
    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string_view Text(int column) const;  // empty for NULL

   private:
    sqlite3_stmt* statement_;
  };
  // Runs a reading statement and hands each row to `row` as it comes, without making a
  // copy of the parameters or of the rows (the hot reads use it).
  void ForEachRow(std::string_view sql, std::initializer_list<ValueView> params,
                  const std::function<void(const RowView&)>& row);
  // Runs text that may hold several statements, without parameters (schema scripts).
  void ExecuteScript(const std::string& sql);
  // Number of rows the last statement changed.
  int Changes() const;

  void Begin(bool immediate);
  void Commit();
  void Rollback() noexcept;
  bool InTransaction() const;

 private:
  sqlite3_stmt* Prepare(std::string_view sql);
  [[noreturn]] void Fail(const std::string& what, int code) const;

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

// Reads column `index` of a row as an int or a text.
std::int64_t AsInt(const SqliteConnection::Row& row, std::size_t index);
std::string AsText(const SqliteConnection::Row& row, std::size_t index);

}  // namespace vornik::cloud

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace vornik::cloud {

// One libpq connection. Statements are prepared once per connection and always run with
// their values as parameters. A failure throws a StoreFailure; a broken connection is
// noticed and re-opened by the next Ensure().
class PostgresConnection {
 public:
  using Param = std::optional<std::string>;
  using Row = std::vector<std::string>;

  explicit PostgresConnection(std::string uri);
  ~PostgresConnection();
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  // Opens the connection when it is not open, has broken, or was closed by the server
  // while it sat idle (so that the first request after a database restart does not fail
  // on a dead connection); throws when that fails.
  void Ensure();

  struct Outcome {
    std::vector<Row> rows;
    long changed = 0;  // rows inserted, updated or deleted
    bool uniqueViolation = false;
  };
  // `allowUnique`: report a broken UNIQUE constraint in the outcome instead of throwing.
  Outcome Run(std::string_view sql, const std::vector<Param>& params = {}, bool allowUnique = false);
  // Runs parameterless text, possibly several statements (transaction control, schema).
  void Simple(const std::string& sql);
  // Commits the open transaction on this very connection (never a re-opened one). Throws
  // a StoreFailure of kind OutcomeUnknown when the connection breaks before the server's
  // answer arrives, Unavailable when the server refused the commit (then nothing was applied).
  void Commit();
  void Rollback() noexcept;

 private:
  void Open();
  bool ClosedByServer() const;
  const std::string& Prepared(std::string_view sql);
  [[noreturn]] void Fail(const std::string& what, const std::string& detail);

  std::string uri_;
  pg_conn* connection_ = nullptr;
  std::map<std::string, std::string, std::less<>> statements_;
};

}  // namespace vornik::cloud

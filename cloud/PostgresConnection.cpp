#include "cloud/PostgresConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include "cloud/StoreFailure.h"

namespace vornik::cloud {
namespace {

struct ResultHolder {
  PGresult* result;
  ~ResultHolder() { PQclear(result); }
};

// libpq's messages may run over several lines (a continuation starts with a tab); the
// log takes one line per event, so every run of white space becomes one space and the
// ends are trimmed.
std::string OneLine(const char* text) {
  std::string line;
  bool space = false;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    if (*c == ' ' || *c == '\n' || *c == '\t' || *c == '\r') {
      space = true;
      continue;
    }
    if (space && !line.empty()) line += ' ';
    space = false;
    line += *c;
  }
  return line;
}

}  // namespace

PostgresConnection::PostgresConnection(std::string uri) : uri_(std::move(uri)) {}

PostgresConnection::~PostgresConnection() { PQfinish(connection_); }

void PostgresConnection::Fail(const std::string& what, const std::string& detail) {
  throw StoreFailure(StoreError::Kind::Unavailable, "PostgreSQL " + what + " failed: " + detail);
}

void PostgresConnection::Open() {
  PQfinish(connection_);
  connection_ = nullptr;
  statements_.clear();
  // Defaults first; values given in the URI override them.
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"5", "vornik-server", uri_.c_str(), nullptr};
  connection_ = PQconnectdbParams(keys, values, 1);
  if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
    const std::string detail = connection_ != nullptr ? OneLine(PQerrorMessage(connection_)) : "out of memory";
    PQfinish(connection_);
    connection_ = nullptr;
    Fail("connect", detail);
  }
}

bool PostgresConnection::ClosedByServer() const {
  // Between units of work this store's connections expect nothing from the server; it
  // speaks unasked only to say goodbye (shutdown, restart, a terminated backend), and
  // libpq notices the closed socket only when a statement is sent on it.
  if (PQtransactionStatus(connection_) != PQTRANS_IDLE) {
    return false;
  }
  pollfd socket{PQsocket(connection_), POLLIN, 0};
  return poll(&socket, 1, 0) > 0;
}

void PostgresConnection::Ensure() {
  if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK || ClosedByServer()) {
    Open();
  }
}

const std::string& PostgresConnection::Prepared(std::string_view sql) {
  if (auto found = statements_.find(sql); found != statements_.end()) {
    return found->second;
  }
  const std::string name = "vornik_" + std::to_string(statements_.size());
  ResultHolder holder{PQprepare(connection_, name.c_str(), std::string(sql).c_str(), 0, nullptr)};
  if (PQresultStatus(holder.result) != PGRES_COMMAND_OK) {
    Fail("prepare", OneLine(PQerrorMessage(connection_)));
  }
  return statements_.emplace(std::string(sql), name).first->second;
}

PostgresConnection::Outcome PostgresConnection::Run(std::string_view sql, const std::vector<Param>& params,
                                                    bool allowUnique) {
  Ensure();
  const std::string& name = Prepared(sql);
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) {
    values.push_back(param ? param->c_str() : nullptr);
  }
  ResultHolder holder{
      PQexecPrepared(connection_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0)};
  const auto status = PQresultStatus(holder.result);
  Outcome outcome;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(holder.result, PG_DIAG_SQLSTATE);
    if (allowUnique && state != nullptr && std::string_view(state) == "23505") {
      outcome.uniqueViolation = true;
      return outcome;
    }
    Fail("statement", OneLine(PQerrorMessage(connection_)));
  }
  const int rows = PQntuples(holder.result);
  const int columns = PQnfields(holder.result);
  for (int r = 0; r < rows; ++r) {
    Row row;
    for (int c = 0; c < columns; ++c) {
      row.emplace_back(PQgetvalue(holder.result, r, c), static_cast<std::size_t>(PQgetlength(holder.result, r, c)));
    }
    outcome.rows.push_back(std::move(row));
  }
  const char* changed = PQcmdTuples(holder.result);
  outcome.changed = (changed != nullptr && *changed != '\0') ? std::stol(changed) : 0;
  return outcome;
}

void PostgresConnection::Simple(const std::string& sql) {
  Ensure();
  ResultHolder holder{PQexec(connection_, sql.c_str())};
  const auto status = PQresultStatus(holder.result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Fail("statement", OneLine(PQerrorMessage(connection_)));
  }
}

void PostgresConnection::Commit() {
  if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
    Fail("COMMIT", "the connection is closed");
  }
  ResultHolder holder{PQexec(connection_, "COMMIT")};
  if (PQresultStatus(holder.result) == PGRES_COMMAND_OK) {
    return;
  }
  if (PQstatus(connection_) != CONNECTION_OK) {
    // The COMMIT may have reached the server and been carried out before the connection
    // went; the answer that would tell is lost.
    throw StoreFailure(StoreError::Kind::OutcomeUnknown, "PostgreSQL COMMIT: the connection broke before the answer: " +
                                                             OneLine(PQerrorMessage(connection_)));
  }
  Fail("COMMIT", OneLine(PQerrorMessage(connection_)));
}

void PostgresConnection::Rollback() noexcept {
  if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK &&
      PQtransactionStatus(connection_) != PQTRANS_IDLE) {
    PQclear(PQexec(connection_, "ROLLBACK"));
  }
}

}  // namespace vornik::cloud

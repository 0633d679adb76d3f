#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vornik::cloud::testing {

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A real vornik-server process on a loopback port the server picks itself (--port 0);
// its standard error (the request log) goes to a file.
class TestServerProcess {
 public:
  // `args` come after the program name; "--listen 127.0.0.1" and "--port PORT" are
  // added (0: the server picks a free port), and "--drain-seconds 0" unless `args` name
  // it, so that SIGTERM stops the server without the wait a balancer needs.
  TestServerProcess(std::vector<std::string> args, std::string logPath, int port = 0);
  ~TestServerProcess();
  TestServerProcess(const TestServerProcess&) = delete;
  TestServerProcess& operator=(const TestServerProcess&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Sends the signal and waits for the process to end; answers its exit code (128 +
  // the signal when a signal ended it).
  int Kill(int signal);
  void Signal(int signal);  // sends the signal, waits for nothing
  int Wait();               // waits for the end; the exit code as Kill answers it
  bool Running();           // false once the process has ended (it is then reaped)
  std::string Log() const;
  // The log once it holds `text`, or as it is when `limit` has passed: the server writes
  // its request and service lines in batches, a little after the answers.
  std::string LogOnceItHas(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) const;
  // The most memory the process has held resident so far (VmHWM), in KiB; 0 if unknown.
  long PeakResidentKiB() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

// Raises this process's soft limit of open descriptors to at least `wanted` (as far as
// the hard limit allows), for tests that hold many connections; answers the new limit.
long RaiseDescriptorLimit(long wanted);

// One TCP connection to 127.0.0.1 spoken to byte by byte, for framing, deadline and
// connection checks that an HTTP client library would smooth over.
struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};
class RawConnection {
 public:
  explicit RawConnection(int port);  // throws when it cannot connect
  // From a loopback address of its own (127.0.0.2, ...), so that the server sees
  // another client.
  RawConnection(int port, const std::string& sourceAddress);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False when the server no longer takes bytes (closed or reset).
  bool Send(std::string_view bytes);
  // Reads one answer (status line, header, Content-Length body); nothing when the
  // connection ends or `timeout` passes first.
  std::optional<RawResponse> Read(std::chrono::milliseconds timeout);
  // True when the server closes the connection within `timeout` (any answer bytes still
  // unread are dropped).
  bool ClosedWithin(std::chrono::milliseconds timeout);
  // True when an answer's first bytes can be read now.
  bool Readable();

 private:
  bool Fill(std::chrono::steady_clock::time_point deadline);
  int fd_ = -1;
  std::string pending_;
};

// A loopback port that was free a moment ago (for a server that must come back on the
// port it had).
int FreeLoopbackPort();

// Runs vornik-server with `args` and answers its exit code, for flags it must refuse.
int RunServerToExit(const std::vector<std::string>& args, std::string* errorOutput);

// The PostgreSQL server that ./test starts, from VORNIK_TEST_POSTGRES; empty when unset.
std::string PostgresBaseUrl();
// The reason PostgreSQL tests cannot run, for a clear failure; empty when they can.
std::string PostgresUnavailableReason();
// A predicate formatter whose failure message is `reason` alone, so that the reason is
// the first line of the failure: ASSERT_POSTGRES_STARTED() begins every test that needs
// the PostgreSQL server ./test starts.
::testing::AssertionResult PostgresStarted(const char* expression, const std::string& reason);
#define ASSERT_POSTGRES_STARTED() \
  ASSERT_PRED_FORMAT1(::vornik::cloud::testing::PostgresStarted, ::vornik::cloud::testing::PostgresUnavailableReason())

// A database of its own on the test PostgreSQL server, dropped at the end.
class PostgresTestDatabase {
 public:
  PostgresTestDatabase();
  ~PostgresTestDatabase();
  PostgresTestDatabase(const PostgresTestDatabase&) = delete;
  PostgresTestDatabase& operator=(const PostgresTestDatabase&) = delete;
  const std::string& Url() const { return url_; }

 private:
  std::string name_;
  std::string url_;
};

// A PostgreSQL server of one test's own (tests/cloud/postgres-instance), which the test
// may stop and start again; removed at the end. Throws with the script's reason when it
// cannot be started (PostgreSQL not installed, initdb failed).
class PrivatePostgres {
 public:
  explicit PrivatePostgres(std::string dir);
  ~PrivatePostgres();
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;
  const std::string& Url() const { return url_; }  // the instance's `postgres` database
  void Stop();                                     // fast shutdown: every client connection is closed
  void Start();                                    // the same data again

 private:
  std::string dir_;
  std::string url_;
};

// Plain JSON POST through cpp-httplib, for wire-level checks.
struct WireAnswer {
  int status = 0;  // 0 when the request failed
  nlohmann::json body;
  std::string retryAfter;
};
WireAnswer PostJson(int port, const std::string& path, const std::string& body, const std::string& token = "");

// A session over the wire: its token and the account's entity.
struct WireSession {
  std::string token;
  nlohmann::json entity;
};
// Signs an existing account in at the server. Throws when the sign-in fails.
WireSession SignInOnWire(int port, const std::string& email, const std::string& password = "correct horse");
// An account made over the wire: registered, then signed in. Throws when either fails.
WireSession SignUpOnWire(int port, const std::string& email, const std::string& password = "correct horse");
// The body of /v1/objects/store with one entry.
nlohmann::json StoreOneBody(const nlohmann::json& entity, const std::string& name, const std::string& data);

}  // namespace vornik::cloud::testing

/*
 * Runs real processes and sockets for the cloud tests: it forks the server binary, learns its port
 * from the first line of the server's standard output, and then talks to it over loopback, through
 * cpp-httplib or through a raw TCP socket that keeps unread bytes between calls. Once waitpid has
 * collected the server, pid_ goes back to -1, so later calls neither signal nor wait for a stale
 * process id. PostgreSQL comes from the base URL in the environment, with a randomly named
 * database per object, or from a script that starts a private instance in a given folder. Setup
 * failures are thrown as std::runtime_error.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <libpq-fe.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vornik::cloud::testing {
namespace {

// Eight random bytes become 16 lower-case hex digits, and the 17th character holds the closing
// zero. Hex digits alone let the result stand unquoted in a file name or an SQL identifier.
// sodium_init answers 1 when it has run before, so only a negative value is a failure.
std::string RandomSuffix() {
  if (sodium_init() < 0) {
    throw std::runtime_error("libsodium");
  }
  char text[17];
  unsigned char bytes[8];
  randombytes_buf(bytes, sizeof bytes);
  sodium_bin2hex(text, sizeof text, bytes, sizeof bytes);
  return text;
}

// The pointers lead into the strings of `args`, which must stay alive and unchanged until execv.
// The callers build the array before fork, so the child has no memory to allocate for it.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(VORNIK_SERVER_PATH));
  for (const auto& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

// Reads the first line the server prints, "vornik-server listening on http://host:PORT".
int ReadPort(int fd) {
  std::string line;
  char c = 0;
  // One byte at a time, so that nothing after the newline is taken from the pipe. The cap of 512
  // ends the loop for output without a newline; a server that exits early closes the pipe, read
  // answers 0 and the port becomes 0.
  while (line.size() < 512) {
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0 || c == '\n') {
      break;
    }
    line.push_back(c);
  }
  const auto colon = line.rfind(':');
  if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
    return 0;
  }
  return std::atoi(line.c_str() + colon + 1);
}

// Runs tests/cloud/postgres-instance; answers its standard output, throws with its
// standard error when it fails.
std::string RunPostgresInstance(const std::string& command, const std::string& dir) {
  // Beside the folder, not in it: "/tmp/x/pg" gives "/tmp/x/pg.err", which can be written before
  // the script has made the folder.
  const std::string errPath = dir + ".err";
  const std::string line =
      std::string("'") + VORNIK_POSTGRES_INSTANCE_PATH + "' " + command + " '" + dir + "' 2>'" + errPath + "'";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run postgres-instance");
  }
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    output += buffer;
  }
  const int status = pclose(pipe);
  // pclose has waited for the script, so the error text is complete here. The file is removed
  // before the throw below, so a failure leaves none behind.
  std::ifstream errFile(errPath);
  std::stringstream errText;
  errText << errFile.rdbuf();
  std::remove(errPath.c_str());
  if (status != 0) {
    throw std::runtime_error("postgres-instance " + command + " failed: " + errText.str());
  }
  // PrivatePostgres keeps this text as its URL, so the line end the script prints must go.
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
    output.pop_back();
  }
  return output;
}

void RunSql(const std::string& url, const std::string& sql) {
  PGconn* connection = PQconnectdb(url.c_str());
  if (PQstatus(connection) != CONNECTION_OK) {
    // Copied first, because the message belongs to the connection and PQfinish frees it.
    const std::string message = PQerrorMessage(connection);
    PQfinish(connection);
    throw std::runtime_error("cannot reach the test PostgreSQL: " + message);
  }
  PGresult* result = PQexec(connection, sql.c_str());
  // Only statements that return no rows count as done. Each one goes out in a PQexec of its own,
  // outside a transaction block, as CREATE DATABASE and DROP DATABASE demand.
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  const std::string message = PQerrorMessage(connection);
  PQclear(result);
  PQfinish(connection);
  if (!ok) {
    throw std::runtime_error("test PostgreSQL: " + message);
  }
}

}  // namespace

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() / ("vornik-test-" + RandomSuffix());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload with an error code reports a failed removal without throwing, which in a
  // destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestServerProcess::TestServerProcess(std::vector<std::string> args, std::string logPath, int port)
    : logPath_(std::move(logPath)) {
  // Tests sign up many accounts from one address at once; a test of the registration
  // limits gives its own.
  for (const char* flag : {"--register-per-minute", "--register-per-client-per-minute"}) {
    // The search compares whole arguments, so a test gives the flag and its value as two strings,
    // "--drain-seconds" and "5"; a joined "--drain-seconds=5" would not be found and the default
    // would be added as well.
    if (std::find(args.begin(), args.end(), flag) == args.end()) {
      args.insert(args.end(), {flag, "1000000"});
    }
  }
  args.insert(args.end(), {"--listen", "127.0.0.1", "--port", std::to_string(port)});
  // A test's server stops at once on SIGTERM unless the test is about the graceful stop.
  if (std::find(args.begin(), args.end(), "--drain-seconds") == args.end()) {
    args.insert(args.end(), {"--drain-seconds", "0"});
  }
  int out[2];
  if (pipe(out) != 0) {
    throw std::runtime_error("pipe failed");
  }
  auto argv = Argv(args);
  pid_ = fork();
  if (pid_ == 0) {
    // Standard output goes into the pipe for ReadPort and standard error into the log. The log is
    // opened for appending, so a second server given the same path adds to what the first one
    // wrote.
    dup2(out[1], STDOUT_FILENO);
    const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(log, STDERR_FILENO);
    close(out[0]);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output that
    // the child copied from the test program.
    _exit(127);
  }
  // The parent must give up its copy of the write end; while it is open, ReadPort would never see
  // the end of the stream from a server that died before printing.
  close(out[1]);
  port_ = ReadPort(out[0]);
  close(out[0]);
  if (port_ <= 0) {
    // A constructor that throws gets no destructor call, so the child is ended and collected here.
    // Kill also waits, so the log is read after the last write to it.
    Kill(SIGKILL);
    throw std::runtime_error("vornik-server did not start; its log:\n" + Log());
  }
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose, and getsockname tells which port it chose. The socket never
  // listens and is closed before the return, so that a server can bind the port.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) close(fd);
  if (port == 0) throw std::runtime_error("no free loopback port");
  return port;
}

TestServerProcess::~TestServerProcess() {
  if (pid_ > 0) {
    Kill(SIGTERM);
  }
}

// Answers -1 when the process was collected before, which no exit code of Wait can be.
int TestServerProcess::Kill(int signal) {
  if (pid_ <= 0) {
    return -1;
  }
  kill(pid_, signal);
  return Wait();
}

void TestServerProcess::Signal(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
  }
}

int TestServerProcess::Wait() {
  if (pid_ <= 0) {
    return -1;
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // Once collected, the id may be given to another process, so it must not be signalled again. For
  // the answer, a process ended by SIGKILL (9) gives 128 + 9 = 137.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool TestServerProcess::Running() {
  if (pid_ <= 0) {
    return false;
  }
  int status = 0;
  // With WNOHANG, waitpid answers 0 while the process runs. The exit status is dropped here, so
  // after a false answer Wait can only give -1; a test that wants the code calls Wait or Kill
  // instead.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

std::string TestServerProcess::Log() const {
  std::ifstream file(logPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TestServerProcess::LogOnceItHas(const std::string& text, std::chrono::seconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string log = Log();
  // Reads the whole file again every 5 ms. Running out of time is not reported, so the caller
  // still has to look for `text` in the answer.
  while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    log = Log();
  }
  return log;
}

long TestServerProcess::PeakResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // Skips the six characters of "VmHWM:"; atol then passes over the blanks and stops at the
      // unit, so "VmHWM:   20480 kB" gives 20480.
      return std::atol(line.c_str() + 6);
    }
  }
  return 0;
}

long RaiseDescriptorLimit(long wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // With a hard limit of 4096, a wish for 10000 becomes 4096. A soft limit already above the
  // target is left as it is.
  const rlim_t target = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(wanted));
  if (limit.rlim_cur < target) {
    limit.rlim_cur = target;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return static_cast<long>(limit.rlim_cur);
}

RawConnection::RawConnection(int port) : RawConnection(port, "") {}

RawConnection::RawConnection(int port, const std::string& sourceAddress) {
  // SOCK_CLOEXEC keeps the socket out of servers started later; a copy held there would keep the
  // connection open after this object closed it.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    throw std::runtime_error("socket failed");
  }
  if (!sourceAddress.empty()) {
    // The port is chosen at connect, for the whole address pair, so that many short
    // connections from one source do not run out of ports.
    const int yes = 1;
    setsockopt(fd_, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) != 1 ||
        bind(fd_, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
      // The destructor does not run for a constructor that throws, so each failure path from here
      // on closes the socket itself.
      close(fd_);
      throw std::runtime_error("cannot bind to " + sourceAddress);
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
  const int yes = 1;
  // Small writes leave at once and are not held back to be joined with later ones, which keeps the
  // timing of piecemeal sends in the test's hands.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

RawConnection::~RawConnection() { close(fd_); }

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error answer where SIGPIPE would end the test program.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool RawConnection::Readable() {
  pollfd one{fd_, POLLIN, 0};
  return !pending_.empty() || (poll(&one, 1, 0) == 1 && (one.revents & POLLIN) != 0);
}

// Appends what arrives before the deadline to `pending_`; false at the end of the stream,
// on a reset or at the deadline.
bool RawConnection::Fill(std::chrono::steady_clock::time_point deadline) {
  // Worked out again on each call from the fixed deadline, so a server that trickles bytes cannot
  // stretch the time a Read may take.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd one{fd_, POLLIN, 0};
  if (left.count() <= 0 || poll(&one, 1, static_cast<int>(left.count())) != 1) {
    return false;
  }
  char buffer[16384];
  const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
  if (got <= 0) {
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// One deadline covers head and body. Bytes leave pending_ only with a complete answer, so after a
// timeout the next Read goes on with what has arrived, and the start of a following answer stays
// for the next call.
std::optional<RawResponse> RawConnection::Read(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t end = 0;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill(deadline)) {
      return std::nullopt;
    }
  }
  RawResponse response;
  std::istringstream head(pending_.substr(0, end));
  std::string line;
  std::getline(head, line);
  // The shortest accepted line is "HTTP/1.1 200", 12 characters, with the status at index 9.
  if (line.rfind("HTTP/1.", 0) != 0 || line.size() < 12) {
    return std::nullopt;
  }
  response.status = std::atoi(line.c_str() + 9);
  while (std::getline(head, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    std::string name = line.substr(0, colon);
    for (char& c : name) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string value = line.substr(colon + 1);
    // getline leaves the carriage return on a line, so the end is trimmed as well. For a value of
    // blanks alone the search gives npos, and erase then clears it.
    value.erase(0, value.find_first_not_of(' '));
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
      value.pop_back();
    }
    response.headers[name] = value;
  }
  // An answer without Content-Length is taken to have an empty body; chunked bodies are not
  // decoded.
  const std::size_t length =
      response.headers.count("content-length") ? std::stoul(response.headers["content-length"]) : 0;
  while (pending_.size() < end + 4 + length) {
    if (!Fill(deadline)) {
      return std::nullopt;
    }
  }
  response.body = pending_.substr(end + 4, length);
  pending_.erase(0, end + 4 + length);
  return response;
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pending_.clear();
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd one{fd_, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // At least 1 ms, because the time left may have sunk below zero since the loop's check, and
    // poll takes a negative timeout as waiting for ever.
    if (poll(&one, 1, static_cast<int>(std::max<long>(1, left.count()))) != 1) {
      continue;
    }
    char buffer[16384];
    // An orderly close (0) and a reset (-1) both count as closed.
    if (recv(fd_, buffer, sizeof buffer, 0) <= 0) {
      return true;
    }
  }
  return false;
}

// Adds no flags of its own and waits without a time limit, so `args` must be such that the server
// exits by itself. Both output streams share one file, read before `dir` removes it. Death by a
// signal gives -1, unlike TestServerProcess::Wait.
int RunServerToExit(const std::vector<std::string>& args, std::string* errorOutput) {
  TempDir dir;
  const std::string errPath = dir.File("stderr");
  auto argv = Argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    dup2(err, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (errorOutput != nullptr) {
    std::ifstream file(errPath);
    std::stringstream text;
    text << file.rdbuf();
    *errorOutput = text.str();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PostgresBaseUrl() {
  const char* url = std::getenv("VORNIK_TEST_POSTGRES");
  return url != nullptr ? url : "";
}

std::string PostgresUnavailableReason() {
  // Looked at before the base URL, because it names the cause while a missing URL only shows the
  // effect.
  const char* reason = std::getenv("VORNIK_TEST_POSTGRES_ERROR");
  if (reason != nullptr && reason[0] != '\0') {
    return std::string(
               "PostgreSQL was not started for the tests: scripts/with-postgres, through which ./test runs "
               "them, could not start its throw-away server: ") +
           reason;
  }
  if (PostgresBaseUrl().empty()) {
    return "PostgreSQL was not started for the tests: ./test runs them through scripts/with-postgres, which starts a "
           "throw-away PostgreSQL server and sets VORNIK_TEST_POSTGRES; run ./test, or e.g. "
           "scripts/with-postgres ctest --preset default";
  }
  return "";
}

::testing::AssertionResult PostgresStarted(const char*, const std::string& reason) {
  if (reason.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << reason;
}

PostgresTestDatabase::PostgresTestDatabase() {
  const std::string base = PostgresBaseUrl();
  if (base.empty()) {
    throw std::runtime_error(PostgresUnavailableReason());
  }
  name_ = "vornik_test_" + RandomSuffix();
  // Sent through the `postgres` database, since the new one does not exist yet; the destructor
  // goes the same way, as a session cannot drop the database it is connected to.
  RunSql(base + "/postgres", "CREATE DATABASE " + name_);
  url_ = base + "/" + name_;
}

PostgresTestDatabase::~PostgresTestDatabase() {
  try {
    // FORCE ends sessions that are still open on the database, which would otherwise make the drop
    // fail.
    RunSql(PostgresBaseUrl() + "/postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception&) {
    // The server's temp folder goes away with ./test anyway.
  }
}

PrivatePostgres::PrivatePostgres(std::string dir) : dir_(std::move(dir)) { url_ = RunPostgresInstance("start", dir_); }

PrivatePostgres::~PrivatePostgres() {
  try {
    RunPostgresInstance("remove", dir_);
  } catch (const std::exception&) {
    // Nothing more to do; the folder is under the test's temp folder.
  }
}

void PrivatePostgres::Stop() { RunPostgresInstance("stop", dir_); }

// The script's answer is dropped and url_ stays as the constructor set it, so Url() relies on the
// instance coming back at the same address.
void PrivatePostgres::Start() { RunPostgresInstance("start", dir_); }

WireAnswer PostJson(int port, const std::string& path, const std::string& body, const std::string& token) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  httplib::Headers headers;
  if (!token.empty()) {
    headers.emplace("Authorization", "Bearer " + token);
  }
  auto result = client.Post(path, headers, body, "application/json");
  WireAnswer answer;
  if (!result) {
    return answer;
  }
  answer.status = result->status;
  // With exceptions off, a body that is not JSON becomes a discarded value, and the caller can
  // still check the status.
  answer.body = nlohmann::json::parse(result->body, nullptr, false);
  answer.retryAfter = result->get_header_value("Retry-After");
  return answer;
}

WireSession SignInOnWire(int port, const std::string& email, const std::string& password) {
  const nlohmann::json credentials{{"email", email}, {"password", password}};
  const auto signedIn = PostJson(port, "/v1/sign-in", credentials.dump());
  if (signedIn.status != 200) {
    throw std::runtime_error("sign-in " + email + " answered " + std::to_string(signedIn.status) + " " +
                             signedIn.body.dump());
  }
  // A missing token becomes an empty string and a missing entity an empty object; neither throws
  // here.
  return {signedIn.body.value("sessionToken", ""), signedIn.body.value("entity", nlohmann::json::object())};
}

WireSession SignUpOnWire(int port, const std::string& email, const std::string& password) {
  const nlohmann::json credentials{{"email", email}, {"password", password}};
  const auto registered = PostJson(port, "/v1/register", credentials.dump());
  if (registered.status != 201) {
    throw std::runtime_error("register " + email + " answered " + std::to_string(registered.status) + " " +
                             registered.body.dump());
  }
  // The session comes from a second request; of the registration only the status 201 is used.
  return SignInOnWire(port, email, password);
}

nlohmann::json StoreOneBody(const nlohmann::json& entity, const std::string& name, const std::string& data) {
  // json::array makes `entries` a list holding one object. `data` goes in as a string, so JSON
  // text in it is escaped, not nested.
  return {{"entity", entity}, {"entries", nlohmann::json::array({{{"name", name}, {"data", data}}})}};
}

}  // namespace vornik::cloud::testing

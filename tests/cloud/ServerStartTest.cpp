// vornik-server started before its PostgreSQL database: it waits for it, one log line a
// try, up to --db-wait-seconds, and gives up with exit code 1 and a clear line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A PostgreSQL URL whose socket folder has no server in it.
std::string NobodyListening(const TempDir& dir) {
  std::string encoded;
  for (char c : dir.Path().string()) {
    encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  }
  return "postgresql://vornik@" + encoded + ":5432/postgres";
}

TEST(ServerStart, WaitsForAPostgresThatComesUpLater) {
  TempDir dir;
  std::unique_ptr<PrivatePostgres> postgres;
  try {
    postgres = std::make_unique<PrivatePostgres>(dir.File("pg"));
    postgres->Stop();
  } catch (const std::exception& e) {
    FAIL() << "this test starts a PostgreSQL server of its own: " << e.what();
  }
  // PostgreSQL comes up once the server has logged its second try, so the server has
  // waited whatever the machine's pace (the log is read until then, bounded at 60 s).
  const std::string logPath = dir.File("log");
  std::string startFailure;
  std::thread later([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadFile(logPath).find("waiting for the database: try 2 failed") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    try {
      postgres->Start();
    } catch (const std::exception& e) {
      startFailure = e.what();
    }
  });
  std::unique_ptr<TestServerProcess> server;
  std::string serverFailure;
  try {
    // The constructor returns once the server listens, which is after the store opened.
    server = std::make_unique<TestServerProcess>(
        std::vector<std::string>{"--db", postgres->Url(), "--hash-limits", "minimum"}, logPath);
  } catch (const std::exception& e) {
    serverFailure = e.what();
  }
  later.join();
  ASSERT_EQ(startFailure, "");
  ASSERT_NE(server, nullptr) << serverFailure;

  const std::string log = server->Log();
  EXPECT_GE(CountOf(log, "waiting for the database: try "), 2u) << log;
  EXPECT_NE(log.find("waiting for the database: try 1 failed: PostgreSQL connect failed: "), std::string::npos) << log;
  EXPECT_NE(log.find("; next try in 0.5 s"), std::string::npos) << log;
  const auto s = SignUpOnWire(server->Port(), "late@example.org");
  const auto stored = PostJson(server->Port(), "/v1/objects/store", StoreOneBody(s.entity, "P1", "{}").dump(), s.token);
  EXPECT_EQ(stored.status, 200) << stored.body.dump();
}

TEST(ServerStart, GivesUpWithExitCodeOneAfterTheWait) {
  struct Case {
    std::string label;
    std::string waitSeconds;
    std::size_t waitLines;
    std::string lastLine;
  };
  const std::vector<Case> cases = {
      {"no wait", "0", 0, "vornik-server: cannot reach the database (not waiting: --db-wait-seconds 0): "},
      // Tries at 0, 0.5, 1.5 and 3 s (the last pause shortened to the limit), so that up
      // to 1.5 s of a busy machine's delays before the third try change nothing.
      {"three seconds", "3", 3, "vornik-server: the database did not answer within 3 s (4 tries): "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string output;
    EXPECT_EQ(
        RunServerToExit({"--db", NobodyListening(dir), "--db-wait-seconds", c.waitSeconds, "--port", "0"}, &output), 1)
        << c.label << ": " << output;
    EXPECT_EQ(CountOf(output, "waiting for the database: try "), c.waitLines) << c.label << ": " << output;
    const auto last = output.find(c.lastLine);
    ASSERT_NE(last, std::string::npos) << c.label << ": " << output;
    EXPECT_NE(output.find("PostgreSQL connect failed", last), std::string::npos) << c.label << ": " << output;
    EXPECT_EQ(output.find("listening on"), std::string::npos) << c.label;
  }
}

TEST(ServerStart, AStopSignalEndsTheWait) {
  TempDir dir;
  const std::string errPath = dir.File("stderr");
  const std::vector<std::string> args{VORNIK_SERVER_PATH, "--db", NobodyListening(dir), "--db-wait-seconds", "600",
                                      "--port",           "0"};
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    dup2(err, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  auto Output = [&errPath] { return ReadFile(errPath); };
  // Stop it once it is in its waiting (its second try logged; bounded at 60 s).
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       Output().find("waiting for the database: try 2") == std::string::npos &&
       std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool waiting = Output().find("waiting for the database: try 2") != std::string::npos;
  kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  // The wait is 600 s; ending within 60 s is ending because of the signal.
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       ended == 0 && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = waitpid(pid, &status, WNOHANG);
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(waiting) << "vornik-server never logged its second try:\n" << Output();
  ASSERT_NE(ended, 0) << "vornik-server went on waiting after SIGTERM:\n" << Output();
  ASSERT_TRUE(WIFEXITED(status)) << Output();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
  EXPECT_NE(Output().find("vornik-server: stopped while waiting for the database"), std::string::npos) << Output();
}

}  // namespace
}  // namespace vornik::cloud::testing

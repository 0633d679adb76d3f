// Runs the real vornik-sim program on a free loopback port and talks to it with the
// app's own HTTP client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/CurlHttpClient.h"
#include "vehicle/CarDataParser.h"

extern char** environ;

namespace vornik::sim {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// vornik-sim started with --port 0; the port comes from its first line on stdout and
// its stderr goes to a file the test can read.
class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> extraArgs) {
    logPath_ = std::filesystem::temp_directory_path() /
               ("vornik-sim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".log");
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {VORNIK_SIM_PATH, "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VORNIK_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    stdout_ = out[0];
    if (pid_ > 0) port_ = ReadPort();
  }
  ~SimProcess() {
    Stop();
    if (stdout_ >= 0) ::close(stdout_);
    std::filesystem::remove(logPath_);
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Ends the program with SIGTERM; returns its exit status (-1 when it had to be killed).
  int Stop() {
    if (pid_ <= 0) return exitStatus_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitStatus_;
      }
      std::this_thread::sleep_for(10ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return exitStatus_ = -1;
  }

  std::string Log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  // Reads "vornik-sim listening on http://HOST:PORT"; waits at most 20 s.
  int ReadPort() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t colon = line.rfind(':');
    if (line.find("listening on http://") == std::string::npos || colon == std::string::npos) return -1;
    return std::atoi(line.c_str() + colon + 1);
  }

  static inline int counter_ = 0;
  pid_t pid_ = -1;
  int stdout_ = -1;
  int port_ = -1;
  int exitStatus_ = -1;
  std::filesystem::path logPath_;
};

http::Response Get(http::HttpClient& client, const std::string& url) {
  http::Request request;
  request.url = url;
  auto pending = client.Send(request);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!pending->IsDone() && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(pending->IsDone());
  return pending->Result();
}

TEST(SimProcess, FrozenCarServesTheStartDocumentAnd404Elsewhere) {
  SimProcess sim({"--frozen"});
  ASSERT_GT(sim.Port(), 0) << sim.Log();
  auto client = std::make_unique<http::CurlHttpClient>();

  for (int i = 0; i < 2; ++i) {
    const http::Response response = Get(*client, sim.Url("/zelvana"));
    ASSERT_EQ(response.status, 200) << response.error;
    const vehicle::CarDataParse parse = vehicle::ParseCarData(response.body, {});
    ASSERT_TRUE(parse.complete) << parse.error;
    EXPECT_EQ(parse.values.FuelAmount_01, 450);
    EXPECT_EQ(parse.values.CurrentSpeed_02, 87);
    EXPECT_EQ(parse.values.GPSLocation_03_1, 48);
    EXPECT_EQ(parse.values.GPSLocation_03_2, 11);
    EXPECT_EQ(parse.values.Temperature_04, 21);
    EXPECT_EQ(parse.values.KMOverall_05, 86033);
    EXPECT_EQ(parse.values.AverageSpeed_06, 64);
  }
  for (const char* path : {"/", "/zelvana/x", "/Zelvana", "/tankstelle_liste"}) {
    SCOPED_TRACE(path);
    const http::Response response = Get(*client, sim.Url(path));
    EXPECT_EQ(response.status, 404);
    EXPECT_TRUE(response.IsHttpError());
  }

  client.reset();  // closes the kept-alive connection, so the program stops at once
  EXPECT_EQ(sim.Stop(), 0);
  const std::string log = sim.Log();
  EXPECT_THAT(log, HasSubstr("127.0.0.1 GET /zelvana 200"));
  EXPECT_THAT(log, HasSubstr("127.0.0.1 GET /Zelvana 404"));
  // One line per request.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6);
}

TEST(SimProcess, LiveCarDocumentsAlwaysParse) {
  SimProcess sim({"--seed", "42"});
  ASSERT_GT(sim.Port(), 0) << sim.Log();
  auto client = std::make_unique<http::CurlHttpClient>();
  for (int i = 0; i < 3; ++i) {
    const http::Response response = Get(*client, sim.Url("/zelvana"));
    ASSERT_EQ(response.status, 200) << response.error;
    const vehicle::CarDataParse parse = vehicle::ParseCarData(response.body, {});
    EXPECT_TRUE(parse.complete) << parse.error << " in " << response.body;
    std::this_thread::sleep_for(50ms);
  }
  client.reset();
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimProcess, RefusesABadPort) {
  const std::string command = std::string(VORNIK_SIM_PATH) + " --port 70000 >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vornik::sim

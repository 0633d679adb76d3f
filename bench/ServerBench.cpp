// Load on a real vornik-server over loopback: 16 keep-alive connections, SQLite store.
//   store:    one 600-byte object per request (each connection its own account)
//   read-all: all objects of an account that holds 5
// Reports requests per second and latency percentiles as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Steady = std::chrono::steady_clock;

constexpr int kConnections = 16;
constexpr auto kRunTime = std::chrono::seconds(4);

// vornik-server on a temporary SQLite file, on a port it picks itself.
class BenchServer {
 public:
  BenchServer() {
    folder_ = std::filesystem::temp_directory_path() / ("vornik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const std::string db = "sqlite:" + (folder_ / "bench.sqlite").string();
    std::vector<std::string> args = {VORNIK_SERVER_PATH, "--db", db, "--listen", "127.0.0.1", "--port", "0",
                                     "--threads", "32", "--hash-limits", "minimum"};
    std::vector<char*> argv;
    for (auto& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
      throw std::runtime_error("pipe");
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int log = open((folder_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
      line.push_back(c);
    }
    close(out[0]);
    port_ = std::atoi(line.c_str() + line.rfind(':') + 1);
    if (port_ <= 0) {
      throw std::runtime_error("vornik-server did not start");
    }
  }
  ~BenchServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(folder_);
  }
  int Port() const { return port_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Account {
  std::string token;
  json entity;
};

std::unique_ptr<httplib::Client> Connect(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  return client;
}

Account SignUp(httplib::Client& client, int index) {
  const json credentials{{"email", "bench" + std::to_string(index) + "@example.org"}, {"password", "bench password"}};
  client.Post("/v1/register", credentials.dump(), "application/json");
  auto answer = client.Post("/v1/sign-in", credentials.dump(), "application/json");
  if (!answer || answer->status != 200) {
    throw std::runtime_error("sign-in failed");
  }
  const json body = json::parse(answer->body);
  return {body["sessionToken"], body["entity"]};
}

std::string StoreBody(const Account& account, const std::string& name) {
  const std::string data = json{{"pad", std::string(590, 'x')}}.dump();  // 600 bytes of JSON text
  return json{{"entity", account.entity}, {"entries", json::array({json{{"name", name}, {"data", data}}})}}.dump();
}

enum class Load { Store, ReadAll };

void RunLoad(benchmark::State& state, Load load) {
  static BenchServer server;
  std::vector<std::unique_ptr<httplib::Client>> clients;
  std::vector<Account> accounts;
  for (int c = 0; c < kConnections; ++c) {
    clients.push_back(Connect(server.Port()));
    accounts.push_back(SignUp(*clients.back(), c));
    for (int k = 0; k < 5; ++k) {
      clients.back()->Post("/v1/objects/store", {{"Authorization", "Bearer " + accounts.back().token}},
                           StoreBody(accounts.back(), "SN" + std::to_string(k)), "application/json");
    }
  }
  for (auto _ : state) {
    std::vector<std::vector<double>> latencies(kConnections);
    std::atomic<int> failures{0};
    const auto start = Steady::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < kConnections; ++c) {
      threads.emplace_back([&, c] {
        const httplib::Headers headers{{"Authorization", "Bearer " + accounts[c].token}};
        const std::string storeBody = StoreBody(accounts[c], "SN0");
        const std::string readBody = json{{"entity", accounts[c].entity}}.dump();
        const std::string path = load == Load::Store ? "/v1/objects/store" : "/v1/objects/read";
        const std::string& body = load == Load::Store ? storeBody : readBody;
        while (Steady::now() - start < kRunTime) {
          const auto before = Steady::now();
          auto answer = clients[c]->Post(path.c_str(), headers, body, "application/json");
          latencies[c].push_back(std::chrono::duration<double, std::milli>(Steady::now() - before).count());
          if (!answer || answer->status != 200) {
            ++failures;
          }
        }
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    state.SetIterationTime(seconds);
    std::vector<double> all;
    for (const auto& list : latencies) {
      all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * (all.size() - 1))]; };
    state.counters["requests"] = static_cast<double>(all.size());
    state.counters["req_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
    state.counters["failures"] = failures.load();
  }
}

}  // namespace

BENCHMARK_CAPTURE(RunLoad, Store600Bytes16Connections, Load::Store)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLoad, ReadAll5Objects16Connections, Load::ReadAll)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

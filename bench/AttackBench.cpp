// The cheap attacks on vornik-server as load cases, each beside a normal client on a
// loopback address of its own (127.0.0.3) that stores a page, signs in and reads its
// pages in a loop for the whole case. Counters: the normal client's share of successful
// answers and its p99 latency, and the server's peak resident memory (VmHWM).
//
//   case      | the attacker (127.0.0.2, or six forwarded addresses for guess)
//   ----------|-------------------------------------------------------------------------
//   quiet     | nobody: the normal client's reference
//   trickle   | 1,300 connections announcing bodies of the largest size or 60 bytes, to
//             | unknown routes, tokenless stores and sign-in, a byte a second each
//   hoard     | 1,000 connections held, each asking for the answer of an account at its
//             | caps (16 MB) and reading none of it
//   explode   | 40 bodies at once, again and again, of 1.3 MB each built to explode
//             | when parsed ([{},{},…] and brackets nested 688K deep), with a good token
//   register  | 16 threads registering accounts as fast as the server answers
//   guess     | wrong passwords for the normal client's address from six rotating
//             | clients at 50 a second; the normal client signs in with its device mark
//
// Then the CPU time the server spends per read and per store of 64 keep-alive
// connections (one account each, 5 objects of 600 bytes), for this build's server and,
// when VORNIK_BENCH_REFERENCE_SERVER names another vornik-server (e.g. one built from an
// earlier commit), for that one in the same run:
//   build/release/bench/attack_bench --benchmark_counters_tabular=true
// VORNIK_BENCH_SECONDS (default 4) sets each case's length.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"

namespace {

using nlohmann::json;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

const auto CaseTime = std::chrono::seconds(
    std::clamp(std::getenv("VORNIK_BENCH_SECONDS") ? std::atoi(std::getenv("VORNIK_BENCH_SECONDS")) : 4, 1, 120));
const std::string Attacker = "127.0.0.2";
const std::string Normal = "127.0.0.3";

// A vornik-server on a port it picks with its database in `folder`, the cases of one
// folder appending to its server.log; SIGTERM at the end.
class Server : public vornik::bench::ServerProcess {
 public:
  Server(const std::string& program, std::vector<std::string> args, const std::filesystem::path& folder)
      : ServerProcess(program, WithDatabase(std::move(args), folder), folder / "server.log",
                      vornik::bench::ServerLog::Appended) {}

  long PeakResidentKiB() const { return StatusKib("VmHWM:"); }

 private:
  static std::vector<std::string> WithDatabase(std::vector<std::string> args, const std::filesystem::path& folder) {
    args.insert(args.end(), {"--db", "sqlite:" + (folder / "db.sqlite").string(), "--hash-limits", "minimum"});
    return args;
  }
};

// One blocking TCP connection from a loopback address of its own.
class Connection {
 public:
  Connection(int port, const std::string& source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd_, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    // A connection that is not from its own address would be counted as another client's.
    const bool bound = bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = bound && connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  }
  ~Connection() { close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Send(const std::string& bytes) {
    std::size_t at = 0;
    while (ok_ && at < bytes.size()) {
      const ssize_t sent = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      ok_ = sent > 0;
      at += sent > 0 ? static_cast<std::size_t>(sent) : 0;
    }
    return ok_;
  }
  // The status of the next answer (its body read and dropped); 0 when none came.
  int Status(std::string* body = nullptr) {
    std::size_t end = 0;
    while (ok_ && (end = pending_.find("\r\n\r\n")) == std::string::npos) {
      ok_ = Fill();
    }
    if (!ok_) {
      return 0;
    }
    const int status = std::atoi(pending_.c_str() + 9);
    std::string head = pending_.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto length = head.find("content-length: ");
    const std::size_t size = length == std::string::npos ? 0 : std::stoul(head.substr(length + 16));
    while (ok_ && pending_.size() < end + 4 + size) {
      ok_ = Fill();
    }
    if (!ok_) {
      return 0;
    }
    if (body != nullptr) {
      *body = pending_.substr(end + 4, size);
    }
    pending_.erase(0, end + 4 + size);
    return status;
  }
  bool Ok() const { return ok_; }

 private:
  bool Fill() {
    pollfd wait{fd_, POLLIN, 0};
    if (poll(&wait, 1, 30'000) <= 0) {
      return false;
    }
    char chunk[65536];
    const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) {
      return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  int fd_ = -1;
  bool ok_ = false;
  std::string pending_;
};

std::string Post(const std::string& path, const std::string& body, const std::string& token = "",
                 const std::string& forwarded = "") {
  std::string request = "POST " + path + " HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n";
  if (!token.empty()) {
    request += "Authorization: Bearer " + token + "\r\n";
  }
  if (!forwarded.empty()) {
    request += "X-Forwarded-For: " + forwarded + "\r\n";
  }
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Account {
  std::string email;
  std::string token;
  json entity;
  std::string mark;
};

Account SignUp(int port, const std::string& email, const std::string& source = "127.0.0.1") {
  Connection connection(port, source);
  const std::string credentials = json{{"email", email}, {"password", "correct horse"}}.dump();
  connection.Send(Post("/v1/register", credentials));
  connection.Status();
  std::string body;
  connection.Send(Post("/v1/sign-in", credentials));
  if (connection.Status(&body) != 200) {
    throw std::runtime_error("sign-in of " + email + " failed: " + body);
  }
  const json answer = json::parse(body);
  return {email, answer.value("sessionToken", ""), answer["entity"], answer.value("deviceMark", "")};
}

std::string StoreBody(const json& entity, const std::string& name, const std::string& data) {
  return json{{"entity", entity}, {"entries", json::array({json{{"name", name}, {"data", data}}})}}.dump();
}

// The normal client's loop: store, sign in (with its device mark), read; each answer's
// latency and whether it succeeded.
struct NormalLoad {
  std::vector<double> latenciesMs;
  int tried = 0;
  int served = 0;

  // Each sign-in's session is the one used next: an account keeps only its newest ones.
  void Run(int port, Account account, Steady::time_point until) {
    const std::string signIn =
        json{{"email", account.email}, {"password", "correct horse"}, {"deviceMark", account.mark}}.dump();
    const std::string read = json{{"entity", account.entity}}.dump();
    for (int i = 0; Steady::now() < until; ++i) {
      Time(port,
           Post("/v1/objects/store", StoreBody(account.entity, "P" + std::to_string(i % 5), "{}"), account.token));
      std::string body;
      if (Time(port, Post("/v1/sign-in", signIn, "", Normal), &body) == 200) {
        account.token = json::parse(body, nullptr, false).value("sessionToken", account.token);
      }
      Time(port, Post("/v1/objects/read", read, account.token));
    }
  }
  int Time(int port, const std::string& request, std::string* body = nullptr) {
    const auto start = Steady::now();
    Connection connection(port, Normal);
    connection.Send(request);
    const int status = connection.Status(body);
    latenciesMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    ++tried;
    served += status == 200 ? 1 : 0;
    return status;
  }
  double P99() {
    if (latenciesMs.empty()) {
      return 0;
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    return latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
  }
};

// Starts the attack; it runs on threads of its own until `done`.
using Attack = std::function<std::vector<std::thread>(int port, std::atomic<bool>& done)>;

std::vector<std::thread> Trickle(int port, std::atomic<bool>& done) {
  std::vector<std::thread> threads;
  threads.emplace_back([port, &done] {
    const std::string large = std::to_string(2'691'424);
    const std::vector<std::string> heads{
        "POST /v1/sign-in HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Length: " + large +
            "\r\n\r\n",
        "POST /nowhere HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Length: " + large + "\r\n\r\n",
        "POST /v1/objects/store HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Length: " + large +
            "\r\n\r\n",
        "POST /v1/register HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Length: 60\r\n\r\n"};
    std::vector<std::unique_ptr<Connection>> held(1300);
    while (!done) {
      for (std::size_t i = 0; i < held.size() && !done; ++i) {
        if (!held[i] || !held[i]->Send(" ")) {
          held[i] = std::make_unique<Connection>(port, Attacker);
          held[i]->Send(heads[i % heads.size()]);
        }
      }
      std::this_thread::sleep_for(1s);
    }
  });
  return threads;
}

std::vector<std::thread> Hoard(int port, std::atomic<bool>& done) {
  const Account rich = SignUp(port, "rich@example.org");
  std::string quotes = "\"";
  for (int i = 0; i < 40'951; ++i) {
    quotes += "\\\"";
  }
  quotes += "\"";
  for (int first = 0; first < 100; first += 16) {
    json entries = json::array();
    for (int i = first; i < std::min(first + 16, 100); ++i) {
      entries.push_back({{"name", "N" + std::to_string(i)}, {"data", quotes}});
    }
    Connection connection(port, "127.0.0.1");
    connection.Send(Post("/v1/objects/store", json{{"entity", rich.entity}, {"entries", entries}}.dump(), rich.token));
    connection.Status();
  }
  std::vector<std::thread> threads;
  // The sockets are held (until the server closes them) and never read.
  threads.emplace_back([port, &done, rich] {
    const std::string read = Post("/v1/objects/read", json{{"entity", rich.entity}}.dump(), rich.token);
    std::vector<std::unique_ptr<Connection>> hoarding;
    for (int i = 0; i < 1000 && !done; ++i) {
      hoarding.push_back(std::make_unique<Connection>(port, Attacker));
      hoarding.back()->Send(read);
    }
    while (!done) {
      std::this_thread::sleep_for(10ms);
    }
  });
  return threads;
}

std::vector<std::thread> Explode(int port, std::atomic<bool>& done) {
  const Account attacker = SignUp(port, "exploder@example.org");
  std::vector<std::thread> threads;
  for (int t = 0; t < 40; ++t) {
    threads.emplace_back([port, &done, attacker, t] {
      std::string body(1'376'254, '[');
      if (t % 2 == 0) {
        body = "[{}";
        while (body.size() + 4 < 1'376'254) {
          body += ",{}";
        }
        body += "]";
      }
      const std::string request = Post("/v1/objects/store", body, attacker.token);
      while (!done) {
        Connection connection(port, t % 2 == 0 ? Attacker : "127.0.0.4");
        connection.Send(request);
        connection.Status();
      }
    });
  }
  return threads;
}

std::vector<std::thread> RegisterFlood(int port, std::atomic<bool>& done) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([port, &done, t] {
      auto connection = std::make_unique<Connection>(port, Attacker);
      for (int i = 0; !done; ++i) {
        const json account{{"email", "f" + std::to_string(t) + "-" + std::to_string(i) + "@example.org"},
                           {"password", "1234567"}};
        if (!connection->Send(Post("/v1/register", account.dump())) || connection->Status() == 0) {
          connection = std::make_unique<Connection>(port, Attacker);
        }
      }
    });
  }
  return threads;
}

std::vector<std::thread> Guess(int port, std::atomic<bool>& done) {
  std::vector<std::thread> threads;
  threads.emplace_back([port, &done] {
    const std::string guess = json{{"email", "normal@example.org"}, {"password", "a guess"}}.dump();
    auto connection = std::make_unique<Connection>(port, Attacker);
    for (int i = 0; !done; ++i) {
      if (!connection->Send(Post("/v1/sign-in", guess, "", "203.0.113." + std::to_string(1 + i % 6))) ||
          connection->Status() == 0) {
        connection = std::make_unique<Connection>(port, Attacker);
      }
      std::this_thread::sleep_for(20ms);
    }
  });
  return threads;
}

std::filesystem::path FreshFolder(const std::string& name) {
  auto folder =
      std::filesystem::temp_directory_path() / ("vornik-attack-bench-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void RaiseDescriptorLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

void RunAttack(benchmark::State& state, const std::string& name, const Attack& attack) {
  RaiseDescriptorLimit();
  const auto folder = FreshFolder(name);
  for (auto _ : state) {
    // For the guesser the forwarded header names its rotating clients (and the normal
    // client); elsewhere the peer addresses count, each with its shares.
    Server server(VORNIK_SERVER_PATH,
                  name == "guess" ? std::vector<std::string>{"--client-address-header", "X-Forwarded-For"}
                                  : std::vector<std::string>{},
                  folder);
    const Account normal = SignUp(server.Port(), "normal@example.org", Normal);
    std::atomic<bool> done{false};
    std::vector<std::thread> threads = attack ? attack(server.Port(), done) : std::vector<std::thread>{};
    NormalLoad load;
    load.Run(server.Port(), normal, Steady::now() + CaseTime);
    done = true;
    for (auto& thread : threads) {
      thread.join();
    }
    state.counters["served_pct"] = 100.0 * load.served / std::max(1, load.tried);
    state.counters["p99_ms"] = load.P99();
    state.counters["requests"] = load.tried;
    state.counters["peak_rss_mib"] = static_cast<double>(server.PeakResidentKiB()) / 1024.0;
  }
  std::filesystem::remove_all(folder);
}

// 64 keep-alive connections, one account each; reads or stores as fast as answered.
void RunCpu(benchmark::State& state, const std::string& program, const std::vector<std::string>& args, bool reads) {
  RaiseDescriptorLimit();
  const auto folder = FreshFolder(reads ? "read" : "store");
  for (auto _ : state) {
    Server server(program, args, folder);
    std::vector<Account> accounts;
    for (int i = 0; i < 64; ++i) {
      accounts.push_back(SignUp(server.Port(), "cpu" + std::to_string(i) + "@example.org"));
      for (int object = 0; object < 5; ++object) {
        Connection connection(server.Port(), "127.0.0.1");
        connection.Send(
            Post("/v1/objects/store",
                 StoreBody(accounts.back().entity, "O" + std::to_string(object), "\"" + std::string(598, 'x') + "\""),
                 accounts.back().token));
        connection.Status();
      }
    }
    std::atomic<long> answered{0};
    const double cpuBefore = server.CpuSeconds();
    const auto until = Steady::now() + CaseTime;
    std::vector<std::thread> threads;
    for (const auto& account : accounts) {
      threads.emplace_back([&, account] {
        Connection connection(server.Port(), "127.0.0.1");
        const std::string request =
            reads ? Post("/v1/objects/read", json{{"entity", account.entity}}.dump(), account.token)
                  : Post("/v1/objects/store", StoreBody(account.entity, "O0", "\"" + std::string(598, 'y') + "\""),
                         account.token);
        while (Steady::now() < until && connection.Send(request) && connection.Status() == 200) {
          ++answered;
        }
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
    const double cpu = server.CpuSeconds() - cpuBefore;
    state.counters["answers"] = static_cast<double>(answered);
    state.counters["cpu_us_per_answer"] = answered > 0 ? cpu * 1e6 / static_cast<double>(answered) : 0;
  }
  std::filesystem::remove_all(folder);
}

void Register() {
  const std::vector<std::pair<std::string, Attack>> attacks{
      {"quiet", nullptr},   {"trickle", Trickle},        {"hoard", Hoard},
      {"explode", Explode}, {"register", RegisterFlood}, {"guess", Guess}};
  for (const auto& [name, attack] : attacks) {
    benchmark::RegisterBenchmark(
        ("Attack/" + name).c_str(),
        [name = name, attack = attack](benchmark::State& state) { RunAttack(state, name, attack); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  // This build's server registers the 64 accounts of one address past its per-minute
  // limit; a reference from before that limit knows no such flag.
  struct Program {
    std::string label;
    std::string path;
    std::vector<std::string> args;
  };
  std::vector<Program> servers{
      {"this", VORNIK_SERVER_PATH, {"--register-per-client-per-minute", "1000", "--register-per-minute", "1000"}}};
  if (const char* reference = std::getenv("VORNIK_BENCH_REFERENCE_SERVER")) {
    servers.push_back({"reference", reference, {}});
  }
  for (const bool reads : {true, false}) {
    for (const auto& server : servers) {
      benchmark::RegisterBenchmark(
          ("Cpu64/" + std::string(reads ? "read/" : "store/") + server.label).c_str(),
          [server, reads](benchmark::State& state) { RunCpu(state, server.path, server.args, reads); })
          ->Iterations(1)
          ->Unit(benchmark::kSecond)
          ->UseRealTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Load on real servers over loopback, the event-driven vornik-server and, in the same run
// and on a copy of the same database, the previous cpp-httplib front end
// (LegacyHttplibServer.cpp, built only here). Both are seeded with 10,000 accounts, each
// holding 5 objects of 600 bytes; connection c then works for account c:
//   Read:  all 5 objects of the account, again and again
//   Store: one 600-byte object of the account replaced, again and again
// at 16, 64, 256 and 1,024 keep-alive connections, 3 s each, one request in flight per
// connection. Counters: requests per second, each connection's count of answers (the
// fewest, the median, the most, and how many got none), latency percentiles, and the
// server's CPU time (user + system, from /proc) per answered request. Idle: 10,000
// connections that each read once and then wait; the server's memory (RunIdle).
//   build/release/bench/server_bench --benchmark_counters_tabular=true
// VORNIK_BENCH_ACCOUNTS=1024 seeds fewer accounts for a quick look; VORNIK_BENCH_SERVER_ARGS
// ("--threads 96") passes flags to vornik-server, to compare its tunings;
// VORNIK_BENCH_SECONDS=8 runs each case longer, e.g. to profile the server meanwhile.
// VORNIK_BENCH_BASELINE_SERVER=PATH adds a third front end, another build of vornik-server
// (say, of the commit before a change) on its own copy of the database, with the same
// flags (it seeds the database, which the newer builds migrate when they open it); with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true the
// two builds take turns in one run, so that the machine's load weighs on both alike.
// StoreOnBase/connections:64 runs Store and Store with each store based on the version
// the previous one answered (as the app stores) in turns, three of each: the server's
// CPU per store of each, and on_base_to_without, their ratio.
// Check/connections:64 runs Read and the check a following device makes once per
// car-data interval in turns, three of each: POST /v1/objects/changes with the account's
// change mark, unchanged (each connection sends back the mark its previous answer gave);
// the server's CPU per request of each, and check_to_read, their ratio.
// Scrape/connections:64 reads GET /metrics again and again over one kept-alive connection
// while 64 connections read: the CPU time of the server's metrics thread (its own
// listener, --metrics-listen) per scrape, and as a ratio to the server's CPU per read
// measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ServerProcess.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using nlohmann::json;
using Steady = std::chrono::steady_clock;

// VORNIK_BENCH_ACCOUNTS seeds fewer accounts for a quick look (at least 1,024).
const int Accounts =
    std::max(1024, std::getenv("VORNIK_BENCH_ACCOUNTS") ? std::atoi(std::getenv("VORNIK_BENCH_ACCOUNTS")) : 10'000);
constexpr int ObjectsPerAccount = 5;
// VORNIK_BENCH_SECONDS lengthens each run (1 to 60 s), e.g. to profile the server.
const auto RunTime = std::chrono::seconds(
    std::clamp(std::getenv("VORNIK_BENCH_SECONDS") ? std::atoi(std::getenv("VORNIK_BENCH_SECONDS")) : 3, 1, 60));
constexpr int ClientThreads = 4;

// A server program on a port it picks itself, with the measures the cases read.
class MeasuredServer : public vornik::bench::ServerProcess {
 public:
  using ServerProcess::ServerProcess;

  int MetricsPort() const { return metricsPort_; }
  void SetMetricsPort(int port) { metricsPort_ = port; }

  // Time on the CPU of the process's thread called `name` so far (schedstat, in
  // nanoseconds), or -1 when there is no such thread.
  double ThreadCpuMicros(const std::string& name) const {
    const std::string tasks = "/proc/" + std::to_string(Pid()) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
      std::ifstream comm(task.path() / "comm");
      std::string found;
      std::getline(comm, found);
      if (found == name) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanos = -1;
        schedstat >> nanos;
        return nanos / 1000;
      }
    }
    return -1;
  }

  // Resident memory, in KiB (VmRSS).
  double RssKib() const { return static_cast<double>(StatusKib("VmRSS:")); }

  // User plus system CPU time the process has used so far, in microseconds.
  double CpuMicros() const { return CpuSeconds() * 1e6; }

 private:
  int metricsPort_ = 0;
};

// A loopback port that was free a moment ago, for the metrics listener.
int FreeLoopbackPort() {
  asio::io_context context;
  tcp::acceptor probe(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return probe.local_endpoint().port();
}

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

Request JsonPost(const std::string& path, const std::string& body, const std::string& token = "") {
  Request request{http::verb::post, path, 11};
  request.set(http::field::host, "127.0.0.1");
  request.set(http::field::content_type, "application/json");
  if (!token.empty()) {
    request.set(http::field::authorization, "Bearer " + token);
  }
  request.body() = body;
  request.prepare_payload();
  return request;
}

// One keep-alive connection that sends what `next` gives it, one request at a time, and
// hands each answer to `answered`; it ends when `next` gives nothing, its run closes, or
// the connection fails.
class Driver : public std::enable_shared_from_this<Driver> {
 public:
  using Next = std::function<bool(Request&)>;
  using Answered = std::function<void(const Response&, double ms)>;

  Driver(asio::io_context& context, Next next, Answered answered)
      : stream_(context), next_(std::move(next)), answered_(std::move(answered)) {}

  void Connect(const tcp::endpoint& server, std::atomic<int>& connected) {
    stream_.async_connect(server, [self = shared_from_this(), &connected](beast::error_code ec) {
      if (!ec) {
        self->stream_.socket().set_option(tcp::no_delay(true));
        self->connected_ = true;
      }
      ++connected;
    });
  }

  void Begin(const std::atomic<bool>& open, std::atomic<int>& finished) {
    open_ = &open;
    finished_ = &finished;
    if (!connected_) {
      return Finish();
    }
    Send();
  }

 private:
  void Finish() { ++*finished_; }

  void Send() {
    if (!*open_ || !next_(request_)) {
      return Finish();
    }
    sent_ = Steady::now();
    http::async_write(stream_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        return self->Finish();
      }
      self->response_ = {};
      http::async_read(self->stream_, self->buffer_, self->response_, [self](beast::error_code readError, std::size_t) {
        if (readError) {
          return self->Finish();
        }
        self->answered_(self->response_,
                        std::chrono::duration<double, std::milli>(Steady::now() - self->sent_).count());
        self->Send();
      });
    });
  }

  beast::tcp_stream stream_;
  Next next_;
  Answered answered_;
  Request request_;
  Response response_;
  beast::flat_buffer buffer_;
  Steady::time_point sent_;
  bool connected_ = false;
  const std::atomic<bool>* open_ = nullptr;

 public:
  // Closes the connection; its handlers still queued then end with an error.
  void Close() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

 private:
  std::atomic<int>* finished_ = nullptr;
};

// Runs drivers over a few client threads: every connection is opened first, then all
// begin at once, and the run ends when each is done or `limit` has passed; what is still
// in flight then is dropped with its connection.
class LoadRun {
 public:
  explicit LoadRun(int port) : server_(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)) {
    for (int i = 0; i < ClientThreads; ++i) {
      contexts_.push_back(std::make_unique<asio::io_context>(1));
    }
  }

  void Add(Driver::Next next, Driver::Answered answered) {
    auto& context = *contexts_[drivers_.size() % contexts_.size()];
    drivers_.push_back(std::make_shared<Driver>(context, std::move(next), std::move(answered)));
  }

  // Answers the seconds from the start to the end of the run; `atStart` runs when every
  // connection is open, just before the first request, and `atEnd` when the run is over,
  // before the connections are closed.
  double Run(std::chrono::steady_clock::duration limit, const std::function<void()>& atStart = {},
             const std::function<void()>& atEnd = {}) {
    using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
    std::vector<Guard> guards;
    std::vector<std::thread> threads;
    for (auto& context : contexts_) {
      guards.push_back(asio::make_work_guard(*context));
      threads.emplace_back([&context] { context->run(); });
    }
    std::atomic<int> connected{0};
    for (std::size_t i = 0; i < drivers_.size(); ++i) {
      auto& context = *contexts_[i % contexts_.size()];
      asio::post(context, [this, i, &connected] { drivers_[i]->Connect(server_, connected); });
    }
    const auto connecting = Steady::now();
    while (connected < static_cast<int>(drivers_.size()) && Steady::now() - connecting < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (atStart) {
      atStart();
    }
    std::atomic<bool> open{true};
    std::atomic<int> finished{0};
    const auto start = Steady::now();
    for (std::size_t i = 0; i < drivers_.size(); ++i) {
      asio::post(*contexts_[i % contexts_.size()], [this, i, &open, &finished] { drivers_[i]->Begin(open, finished); });
    }
    while (finished < static_cast<int>(drivers_.size()) && Steady::now() - start < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    open = false;
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    if (atEnd) {
      atEnd();
    }
    for (auto& context : contexts_) {
      context->stop();
    }
    for (auto& thread : threads) {
      thread.join();
    }
    // The handlers still queued hold their drivers: close every connection and let the
    // handlers end, so that each driver goes before the context it lives on.
    guards.clear();
    for (auto& driver : drivers_) {
      driver->Close();
    }
    drivers_.clear();
    for (auto& context : contexts_) {
      context->restart();
      context->run();
    }
    contexts_.clear();
    return seconds;
  }

 private:
  tcp::endpoint server_;
  std::vector<std::unique_ptr<asio::io_context>> contexts_;
  std::vector<std::shared_ptr<Driver>> drivers_;
};

struct Account {
  std::string token;
  json entity;
};

std::string ObjectData() { return json{{"pad", std::string(590, 'x')}}.dump(); }

// `baseVersion` 0: entries without a base version.
std::string StoreBody(const Account& account, int objects, std::int64_t baseVersion = 0) {
  json entries = json::array();
  for (int k = 0; k < objects; ++k) {
    entries.push_back({{"name", "SN" + std::to_string(k)}, {"data", ObjectData()}});
    if (baseVersion > 0) entries.back()["baseVersion"] = baseVersion;
  }
  return json{{"entity", account.entity}, {"entries", entries}}.dump();
}

// Registers every account, signs each in and stores its objects, over 64 connections.
std::vector<Account> Seed(int port) {
  std::vector<Account> accounts(Accounts);
  std::atomic<int> failures{0};
  LoadRun run(port);
  constexpr int seeders = 64;
  for (int seeder = 0; seeder < seeders; ++seeder) {
    auto step = std::make_shared<int>(0);
    auto account = std::make_shared<int>(seeder);
    auto next = [&accounts, step, account](Request& request) {
      if (*account >= Accounts) {
        return false;
      }
      const json credentials{{"email", "bench" + std::to_string(*account) + "@example.org"},
                             {"password", "bench password"}};
      request = *step == 0   ? JsonPost("/v1/register", credentials.dump())
                : *step == 1 ? JsonPost("/v1/sign-in", credentials.dump())
                             : JsonPost("/v1/objects/store", StoreBody(accounts[*account], ObjectsPerAccount),
                                        accounts[*account].token);
      return true;
    };
    auto answered = [&accounts, &failures, step, account](const Response& response, double) {
      const bool ok = response.result_int() == (*step == 0 ? 201 : 200);
      if (!ok && response.result_int() == 503) {
        return;  // busy: the same step again
      }
      failures += ok ? 0 : 1;
      if (*step == 1 && ok) {
        const json body = json::parse(response.body());
        accounts[*account] = {body["sessionToken"], body["entity"]};
      }
      if (++*step == 3) {
        *step = 0;
        *account += seeders;
      }
    };
    run.Add(next, answered);
  }
  run.Run(std::chrono::minutes(5));
  if (failures > 0) {
    throw std::runtime_error("seeding failed " + std::to_string(failures.load()) + " times");
  }
  return accounts;
}

// The two front ends on one seeded database (copied, so each has the same accounts and
// tokens), started once for the whole run.
struct Servers {
  std::filesystem::path folder;
  std::vector<Account> accounts;
  std::unique_ptr<MeasuredServer> eventDriven;
  std::unique_ptr<MeasuredServer> legacy;
  std::unique_ptr<MeasuredServer> baseline;  // VORNIK_BENCH_BASELINE_SERVER, when set

  Servers() {
    folder = std::filesystem::temp_directory_path() / ("vornik-server-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto db = folder / "event.sqlite";
    // --drain-seconds 0: the bench's servers stop at once, no balancer waits for them.
    const std::vector<std::string> seeding = {"--db",
                                              "sqlite:" + db.string(),
                                              "--hash-limits",
                                              "minimum",
                                              "--hash-running",
                                              "8",
                                              "--hash-waiting",
                                              "4096",
                                              "--drain-seconds",
                                              "0",
                                              "--register-hash-running",
                                              "8",
                                              "--register-hash-waiting",
                                              "4096",
                                              "--register-per-minute",
                                              "1000000",
                                              "--register-per-client-per-minute",
                                              "1000000"};
    {
      // A baseline seeds when there is one: it may be older and refuse a newer schema,
      // while this build migrates the copy it opens.
      const char* other = std::getenv("VORNIK_BENCH_BASELINE_SERVER");
      MeasuredServer seeder(other != nullptr ? other : VORNIK_SERVER_PATH, seeding, folder / "seed.log");
      accounts = Seed(seeder.Port());
    }
    for (const char* copy : {"legacy", "baseline"}) {
      for (const char* suffix : {"", "-wal", "-shm"}) {
        const auto from = folder / (std::string("event.sqlite") + suffix);
        if (std::filesystem::exists(from)) {
          std::filesystem::copy_file(from, folder / (std::string(copy) + ".sqlite" + suffix));
        }
      }
    }
    const int metricsPort = FreeLoopbackPort();
    // Room and time for the idle connections of RunIdle.
    std::vector<std::string> eventArgs{"--db",
                                       "sqlite:" + db.string(),
                                       "--hash-limits",
                                       "minimum",
                                       "--drain-seconds",
                                       "0",
                                       "--metrics-listen",
                                       "127.0.0.1:" + std::to_string(metricsPort),
                                       "--max-connections",
                                       "20000",
                                       "--max-connections-per-client",
                                       "20000",
                                       "--keep-alive-seconds",
                                       "120"};
    // VORNIK_BENCH_SERVER_ARGS: more flags for vornik-server, to compare its tunings.
    std::istringstream extra(std::getenv("VORNIK_BENCH_SERVER_ARGS") ? std::getenv("VORNIK_BENCH_SERVER_ARGS") : "");
    for (std::string arg; extra >> arg;) {
      eventArgs.push_back(arg);
    }
    eventDriven = std::make_unique<MeasuredServer>(VORNIK_SERVER_PATH, eventArgs, folder / "event.log");
    eventDriven->SetMetricsPort(metricsPort);
    if (const char* other = std::getenv("VORNIK_BENCH_BASELINE_SERVER")) {
      // The same flags on its own database, without a metrics listener of its own.
      std::vector<std::string> baselineArgs = eventArgs;
      baselineArgs[1] = "sqlite:" + (folder / "baseline.sqlite").string();
      const auto metrics = std::find(baselineArgs.begin(), baselineArgs.end(), "--metrics-listen");
      baselineArgs.erase(metrics, metrics + 2);
      baseline = std::make_unique<MeasuredServer>(other, baselineArgs, folder / "baseline.log");
    }
    legacy = std::make_unique<MeasuredServer>(
        VORNIK_LEGACY_SERVER_PATH,
        std::vector<std::string>{"--db", "sqlite:" + (folder / "legacy.sqlite").string(), "--hash-limits", "minimum"},
        folder / "legacy.log");
  }
  ~Servers() {
    eventDriven.reset();
    legacy.reset();
    baseline.reset();
    std::filesystem::remove_all(folder);
  }
};

Servers& TheServers() {
  static Servers servers;
  return servers;
}

// StoreOnBase: the Store load with each store based on the version the previous one
// answered (the connection's first store has none), as the app stores. Check: the change
// check since the mark the previous one answered (the first one's since 0).
enum class Load { Read, Store, StoreOnBase, Check };
enum class FrontEnd { EventDriven, Legacy, Baseline };

double Quantile(const std::vector<double>& sorted, double q) {
  return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// What one load run came to: its time, the server's CPU meanwhile, each answer's latency
// (sorted) and each connection's count of answers.
struct LoadFigures {
  double seconds = 0;
  double cpu = 0;
  std::vector<double> latencies;
  std::vector<int> answered;
  int failures = 0;
  std::map<int, int> failedStatuses;
};

LoadFigures MeasureLoad(const MeasuredServer& server, const std::vector<Account>& accounts, Load load,
                        int connections) {
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
  LoadFigures figures;
  figures.answered.assign(static_cast<std::size_t>(connections), 0);
  std::atomic<int> failures{0};
  std::mutex statusMutex;
  LoadRun run(server.Port());
  for (int c = 0; c < connections; ++c) {
    const Account& account = accounts[static_cast<std::size_t>(c)];
    const Request read = JsonPost("/v1/objects/read", json{{"entity", account.entity}}.dump(), account.token);
    latencies[static_cast<std::size_t>(c)].reserve(200'000);
    // Store and StoreOnBase make each request and read each answer alike; only the base
    // version differs, so the server's CPU per store compares the two.
    auto version = std::make_shared<std::int64_t>(0);
    run.Add(
        [read, load, version, &account](Request& request) {
          if (load == Load::Read) {
            request = read;
          } else if (load == Load::Check) {
            request = JsonPost("/v1/objects/changes", json{{"entity", account.entity}, {"since", *version}}.dump(),
                               account.token);
          } else {
            const std::int64_t base = load == Load::StoreOnBase ? *version : 0;
            request = JsonPost("/v1/objects/store", StoreBody(account, 1, base), account.token);
          }
          return true;
        },
        [&, c, version](const Response& response, double ms) {
          if (load == Load::Check && response.result_int() == 200) {
            *version = json::parse(response.body())["mark"].get<std::int64_t>();
          } else if (load != Load::Read && response.result_int() == 200) {
            *version = json::parse(response.body())["results"][0]["version"].get<std::int64_t>();
          }
          if (response.result_int() != 200) {
            ++failures;
            std::lock_guard lock(statusMutex);
            ++figures.failedStatuses[response.result_int()];
            return;
          }
          ++figures.answered[static_cast<std::size_t>(c)];
          latencies[static_cast<std::size_t>(c)].push_back(ms);
        });
  }
  double cpuBefore = 0;
  figures.seconds = run.Run(RunTime, [&] { cpuBefore = server.CpuMicros(); });
  figures.cpu = server.CpuMicros() - cpuBefore;
  figures.failures = failures.load();
  for (const auto& list : latencies) figures.latencies.insert(figures.latencies.end(), list.begin(), list.end());
  std::sort(figures.latencies.begin(), figures.latencies.end());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // connections of this run wind down
  return figures;
}

std::string FailureLabel(const std::map<int, int>& failedStatuses) {
  std::string label;
  for (const auto& [status, count] : failedStatuses) {
    label += (label.empty() ? "failed " : ", ") + std::to_string(count) + " x " + std::to_string(status);
  }
  return label;
}

void RunLoad(benchmark::State& state, Load load, FrontEnd frontEnd) {
  Servers& servers = TheServers();
  const MeasuredServer& server = frontEnd == FrontEnd::EventDriven ? *servers.eventDriven
                                 : frontEnd == FrontEnd::Legacy    ? *servers.legacy
                                                                   : *servers.baseline;
  const int connections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const LoadFigures figures = MeasureLoad(server, servers.accounts, load, connections);
    state.SetIterationTime(figures.seconds);
    const std::vector<double>& all = figures.latencies;
    std::vector<int> counts = figures.answered;
    std::sort(counts.begin(), counts.end());
    const double total = static_cast<double>(all.size());
    state.counters["req_per_s"] = total / figures.seconds;
    state.counters["conn_min"] = counts.front();
    state.counters["conn_median"] = counts[counts.size() / 2];
    state.counters["conn_max"] = counts.back();
    state.counters["starved"] = static_cast<double>(std::count(counts.begin(), counts.end(), 0));
    state.counters["p50_ms"] = Quantile(all, 0.50);
    state.counters["p99_ms"] = Quantile(all, 0.99);
    state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
    state.counters["cpu_us_per_req"] = total > 0 ? figures.cpu / total : 0.0;
    state.counters["failures"] = figures.failures;
    state.SetLabel(FailureLabel(figures.failedStatuses));
  }
}

// Two loads in turns (three runs of each, so that the database's growth and the
// machine's load weigh on both alike): the server's CPU per answered request of each.
std::pair<double, double> CpuPerRequestInTurns(benchmark::State& state, Load first, Load second) {
  Servers& servers = TheServers();
  const int connections = static_cast<int>(state.range(0));
  std::map<Load, std::pair<double, double>> sums;  // load -> (cpu, requests)
  double seconds = 0;
  int failures = 0;
  for (int turn = 0; turn < 6; ++turn) {
    const Load load = turn % 2 == 0 ? first : second;
    const LoadFigures figures = MeasureLoad(*servers.eventDriven, servers.accounts, load, connections);
    sums[load].first += figures.cpu;
    sums[load].second += static_cast<double>(figures.latencies.size());
    seconds += figures.seconds;
    failures += figures.failures;
  }
  state.SetIterationTime(seconds);
  state.counters["failures"] = failures;
  const auto perRequest = [&sums](Load load) {
    return sums[load].second > 0 ? sums[load].first / sums[load].second : 0.0;
  };
  return {perRequest(first), perRequest(second)};
}

// Stores with and without a base version: the server's CPU per store of each and their ratio.
void RunStoreOnBase(benchmark::State& state) {
  for (auto _ : state) {
    const auto [without, onBase] = CpuPerRequestInTurns(state, Load::Store, Load::StoreOnBase);
    state.counters["cpu_us_per_store"] = without;
    state.counters["cpu_us_per_store_on_base"] = onBase;
    state.counters["on_base_to_without"] = without > 0 ? onBase / without : 0.0;
  }
}

// Reads of all five objects and unchanged change checks: the server's CPU per request of
// each and their ratio.
void RunCheck(benchmark::State& state) {
  for (auto _ : state) {
    const auto [read, check] = CpuPerRequestInTurns(state, Load::Read, Load::Check);
    state.counters["cpu_us_per_read"] = read;
    state.counters["cpu_us_per_check"] = check;
    state.counters["check_to_read"] = read > 0 ? check / read : 0.0;
  }
}

// GET /metrics over one kept-alive connection until `running` ends; counts the scrapes.
void Scrape(int port, const std::atomic<bool>& running, int& scrapes, std::size_t& bytes, int& failures) {
  asio::io_context context;
  beast::tcp_stream stream(context);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  Request request{http::verb::get, "/metrics", 11};
  request.set(http::field::host, "127.0.0.1");
  beast::flat_buffer buffer;
  while (running) {
    http::write(stream, request);
    Response response;
    http::read(stream, buffer, response);
    if (response.result_int() != 200) {
      ++failures;
      continue;
    }
    ++scrapes;
    bytes = response.body().size();
    // A scraper asks every few seconds; this asks far more often, but not back to back,
    // so that the reads, not the scrapes, keep the server busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RunScrapes(benchmark::State& state) {
  Servers& servers = TheServers();
  const MeasuredServer& server = *servers.eventDriven;
  const int connections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    LoadRun run(server.Port());
    std::atomic<long> reads{0};
    for (int c = 0; c < connections; ++c) {
      const Account& account = servers.accounts[static_cast<std::size_t>(c)];
      const Request prepared = JsonPost("/v1/objects/read", json{{"entity", account.entity}}.dump(), account.token);
      run.Add(
          [prepared](Request& request) {
            request = prepared;
            return true;
          },
          [&reads](const Response& response, double) { reads += response.result_int() == 200 ? 1 : 0; });
    }
    std::atomic<bool> running{false};
    int scrapes = 0;
    int failures = 0;
    std::size_t bytes = 0;
    std::thread scraper;
    double threadBefore = 0;
    double cpuBefore = 0;
    const double seconds = run.Run(RunTime, [&] {
      threadBefore = server.ThreadCpuMicros("vornik-metrics");
      cpuBefore = server.CpuMicros();
      running = true;
      scraper = std::thread([&] { Scrape(server.MetricsPort(), running, scrapes, bytes, failures); });
    });
    running = false;
    scraper.join();
    const double scrapeCpu = server.ThreadCpuMicros("vornik-metrics") - threadBefore;
    const double cpu = server.CpuMicros() - cpuBefore;
    state.SetIterationTime(seconds);
    const double perScrape = scrapes > 0 ? scrapeCpu / scrapes : 0.0;
    const double perRead = reads > 0 ? (cpu - scrapeCpu) / static_cast<double>(reads) : 0.0;
    state.counters["scrapes"] = scrapes;
    state.counters["reads_per_s"] = static_cast<double>(reads) / seconds;
    state.counters["cpu_us_per_scrape"] = perScrape;
    state.counters["cpu_us_per_read"] = perRead;
    state.counters["scrape_to_read"] = perRead > 0 ? perScrape / perRead : 0.0;
    state.counters["scrape_bytes"] = static_cast<double>(bytes);
    state.counters["failures"] = failures;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Every account's objects read once over 64 connections, so that the database's page
// caches hold what the idle connections read later and do not count as theirs.
void WarmUp(const MeasuredServer& server, const std::vector<Account>& accounts) {
  LoadRun run(server.Port());
  constexpr int warmers = 64;
  for (int w = 0; w < warmers; ++w) {
    auto next = std::make_shared<std::size_t>(static_cast<std::size_t>(w));
    run.Add(
        [&accounts, next](Request& request) {
          if (*next >= accounts.size()) return false;
          const Account& account = accounts[*next];
          *next += warmers;
          request = JsonPost("/v1/objects/read", json{{"entity", account.entity}}.dump(), account.token);
          return true;
        },
        [](const Response&, double) {});
  }
  run.Run(std::chrono::minutes(1));
}

// Connections that read their account's objects once and then stay open, idle: the
// server's resident memory before they open (after a warm-up read of every account),
// while they all wait (in MiB above the former), and the ratio to the former 2 s after
// they closed (the memory given back).
void RunIdle(benchmark::State& state, FrontEnd frontEnd) {
  Servers& servers = TheServers();
  const MeasuredServer& server = frontEnd == FrontEnd::EventDriven ? *servers.eventDriven : *servers.baseline;
  const int connections = static_cast<int>(state.range(0));
  WarmUp(server, servers.accounts);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (auto _ : state) {
    const double before = server.RssKib();
    double open = 0;
    std::atomic<int> answered{0};
    LoadRun run(server.Port());
    for (int c = 0; c < connections; ++c) {
      const Account& account = servers.accounts[static_cast<std::size_t>(c) % servers.accounts.size()];
      auto sent = std::make_shared<bool>(false);
      run.Add(
          [sent, request = JsonPost("/v1/objects/read", json{{"entity", account.entity}}.dump(), account.token)](
              Request& next) {
            if (*sent) return false;
            *sent = true;
            next = request;
            return true;
          },
          [&answered](const Response& response, double) { answered += response.result_int() == 200 ? 1 : 0; });
    }
    const double seconds = run.Run(std::chrono::seconds(60), {}, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every answer written, the buffers idle
      open = server.RssKib();
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    state.SetIterationTime(seconds);
    state.counters["rss_idle_mib"] = before / 1024;
    state.counters["rss_added_mib"] = (open - before) / 1024;
    state.counters["rss_after_close_ratio"] = server.RssKib() / before;
    state.counters["answered"] = answered.load();
  }
}

}  // namespace

int main(int argc, char** argv) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  benchmark::Initialize(&argc, argv);
  std::vector<std::pair<const char*, FrontEnd>> idleFrontEnds{{"event_driven", FrontEnd::EventDriven}};
  if (std::getenv("VORNIK_BENCH_BASELINE_SERVER") != nullptr)
    idleFrontEnds.emplace_back("baseline", FrontEnd::Baseline);
  for (const auto& [frontName, frontEnd] : idleFrontEnds) {
    benchmark::RegisterBenchmark((std::string("Idle/") + frontName).c_str(),
                                 [frontEnd = frontEnd](benchmark::State& state) { RunIdle(state, frontEnd); })
        ->ArgName("connections")
        ->Arg(10'000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& [loadName, load] : {std::pair{"Read", Load::Read}, std::pair{"Store", Load::Store}}) {
    std::vector<std::pair<const char*, FrontEnd>> frontEnds{{"event_driven", FrontEnd::EventDriven},
                                                            {"legacy_httplib", FrontEnd::Legacy}};
    if (std::getenv("VORNIK_BENCH_BASELINE_SERVER") != nullptr) frontEnds.emplace_back("baseline", FrontEnd::Baseline);
    for (const auto& [frontName, frontEnd] : frontEnds) {
      benchmark::RegisterBenchmark(
          (std::string(loadName) + "/" + frontName).c_str(),
          [load = load, frontEnd = frontEnd](benchmark::State& state) { RunLoad(state, load, frontEnd); })
          ->ArgName("connections")
          ->Arg(16)
          ->Arg(64)
          ->Arg(256)
          ->Arg(1024)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("StoreOnBase/event_driven", RunStoreOnBase)
      ->ArgName("connections")
      ->Arg(64)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Check/event_driven", RunCheck)
      ->ArgName("connections")
      ->Arg(64)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Scrape", RunScrapes)
      ->ArgName("connections")
      ->Arg(64)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

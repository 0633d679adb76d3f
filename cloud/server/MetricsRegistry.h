#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::cloud {

// Levels the scrape reads at the moment it runs (gauges), and counters that other parts
// keep themselves (the front end its refused connections, the pools their refusals).
struct MetricsSnapshot {
  std::size_t connectionsOpen = 0;
  std::uint64_t connectionsRefused = 0;  // over the connection cap
  std::size_t requestsInFlight = 0;      // first byte read, answer not yet written
  std::size_t bodyBudgetBytes = 0;       // request bodies held, charged to the shared budget
  std::size_t bodyBudgetLimitBytes = 0;
  std::uint64_t bodyBudgetRefusals = 0;
  std::size_t answerBudgetBytes = 0;  // answers made and not yet taken by their clients
  std::size_t answerBudgetLimitBytes = 0;
  std::uint64_t answerBudgetRefusals = 0;
  struct Pool {
    std::string_view name;  // "read", "store", "hashing", "register"
    std::size_t queued = 0;
    std::size_t threads = 0;
    std::uint64_t refused = 0;  // the queue was full
  };
  std::vector<Pool> pools;
  bool draining = false;
};

// The counters and histograms of vornik-server and their text in the Prometheus
// exposition format (version 0.0.4).
//
// Counting is a few relaxed atomic additions and never locks, so every request may count
// itself on its I/O thread. Labels hold only fixed words: a route is its path when the
// caller names it a known route, else "other" (so no label ever holds what a client
// sent, an address, an e-mail, an id or a token); status classes are "1xx" to "5xx".
// Routes take a slot the first time they are counted (the known routes are few), so a
// route added to the server shows up without a change here.
//
//   | series                                            | kind      | labels            |
//   |---------------------------------------------------|-----------|-------------------|
//   | vornik_http_requests_total                        | counter   | route, status     |
//   | vornik_http_request_duration_seconds              | histogram | route             |
//   | vornik_http_requests_in_flight                    | gauge     |                   |
//   | vornik_http_connections_open                      | gauge     |                   |
//   | vornik_http_connections_refused_total             | counter   |                   |
//   | vornik_body_budget_bytes / _limit_bytes           | gauge     |                   |
//   | vornik_answer_budget_bytes / _limit_bytes         | gauge     |                   |
//   | vornik_pool_queued_tasks, vornik_pool_threads     | gauge     | pool              |
//   | vornik_refusals_total                             | counter   | kind              |
//   | vornik_db_operation_duration_seconds              | histogram | kind (read/write) |
//   | vornik_db_errors_total                            | counter   | kind              |
//   | vornik_draining                                   | gauge     |                   |
//   | vornik_build_info, vornik_start_time_seconds      | gauge     | version, compiler |
class MetricsRegistry {
 public:
  // Upper bounds of the latency histograms, in seconds (+Inf is implied).
  static constexpr std::array<double, 14> Buckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                  0.1,    0.25,  0.5,    1,     2.5,  5,     10};
  static constexpr std::size_t MaxRoutes = 32;

  enum class DatabaseWork { Read, Write };
  enum class DatabaseError { Unavailable, OutcomeUnknown };

  MetricsRegistry();
  MetricsRegistry(const MetricsRegistry&) = delete;
  MetricsRegistry& operator=(const MetricsRegistry&) = delete;

  // One answered request. `knownRoute` false counts it under "other".
  void CountRequest(std::string_view path, bool knownRoute, int status, double seconds);
  void CountDatabase(DatabaseWork work, double seconds);
  void CountDatabaseError(DatabaseError error);

  // What the scrape reads besides the counters; set once before serving.
  void SetSnapshotSource(std::function<MetricsSnapshot()> source);

  // The exposition text; `out` is overwritten (its capacity is kept for the next scrape).
  void Render(std::string& out) const;
  std::string Render() const;

 private:
  struct Histogram {
    std::array<std::atomic<std::uint64_t>, Buckets.size() + 1> counts{};  // per bucket, not cumulative
    std::atomic<std::uint64_t> sumNanos{0};
    void Observe(double seconds);
  };
  struct Route {
    std::string name;  // written before the slot is published
    std::array<std::atomic<std::uint64_t>, 5> byClass{};
    Histogram latency;
  };

  Route& RouteOf(std::string_view path, bool knownRoute);

  std::array<Route, MaxRoutes> routes_;
  std::atomic<std::size_t> routesUsed_{0};
  std::mutex claim_;
  std::array<Histogram, 2> database_;
  std::array<std::atomic<std::uint64_t>, 2> databaseErrors_{};
  std::atomic<std::uint64_t> signInRefusals_{0};
  std::atomic<std::uint64_t> registerRefusals_{0};
  std::function<MetricsSnapshot()> source_;
  const std::int64_t startSeconds_;
};

}  // namespace vornik::cloud

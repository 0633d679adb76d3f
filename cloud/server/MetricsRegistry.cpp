/*
 * Counts requests and database work in fixed arrays of atomics and writes them out as Prometheus
 * text. A request finds its route's slot, then adds to a status class and a latency histogram;
 * Render later reads the same atomics and adds the levels it gets from source_. Slots are shared
 * without a lock once published: a name is written first, then routesUsed_ is raised with release,
 * and readers load it with acquire. Counters are read one by one, so a scrape under load is not a
 * picture of a single instant.
 */
#include "cloud/server/MetricsRegistry.h"

#include <charconv>
#include <chrono>
#include <initializer_list>

namespace vornik::cloud {
namespace {

#ifndef VORNIK_VERSION
// Has to be a string literal, because Render joins it to its neighbours at compile time, and it is
// written without escaping.
#define VORNIK_VERSION "unknown"
#endif

// The order is the index into Route::byClass, status / 100 - 1: a 404 gives 3, which is "4xx".
constexpr std::array<std::string_view, 5> Classes{"1xx", "2xx", "3xx", "4xx", "5xx"};
constexpr std::string_view Other = "other";

// The bucket bounds as the `le` label shows them, written once.
const std::array<std::string, MetricsRegistry::Buckets.size()>& BucketLabels() {
  // Built once, on first use, and kept until the process ends, so views of these strings stay
  // valid.
  static const auto labels = [] {
    std::array<std::string, MetricsRegistry::Buckets.size()> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
      char text[32];
      // The fixed format without a precision gives the shortest exact digits and no exponent:
      // 0.0005 stays "0.0005" and 10 becomes "10".
      const auto end =
          std::to_chars(text, text + sizeof text, MetricsRegistry::Buckets[i], std::chars_format::fixed).ptr;
      made[i].assign(text, end);
    }
    return made;
  }();
  return labels;
}

// The largest value has 20 digits, so the buffer always suffices and the error code needs no
// check. No terminator is written, hence the append by pointer range.
void AppendNumber(std::string& out, std::uint64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The shortest form has at most 24 characters and may use an exponent, such as 1e-09, which the
// format accepts.
void AppendNumber(std::string& out, double value) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void Header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

struct Label {
  std::string_view name;
  std::string_view value;
};

// One sample: NAME SUFFIX{LABEL="VALUE",...} NUMBER (no braces without labels).
template <class Number>
void Sample(std::string& out, std::string_view name, std::string_view suffix, std::initializer_list<Label> labels,
            Number number) {
  out += name;
  out += suffix;
  // Turns into a comma after the first label, so two labels give {route="other",status="2xx"}.
  char open = '{';
  for (const Label& label : labels) {
    out += open;
    out += label.name;
    out += "=\"";
    // Written as it is, so a value must not hold a quote, a backslash or a line break.
    out += label.value;
    out += '"';
    open = ',';
  }
  if (labels.size() > 0) {
    out += '}';
  }
  out += ' ';
  // Number must be exactly std::uint64_t or double: an int converts equally well to both, which
  // makes the call ambiguous. That is why callers wrap sizes in std::uint64_t{...}.
  AppendNumber(out, number);
  out += '\n';
}

std::string CompilerName() {
#if defined(__clang__)
  // Tested before GCC because clang defines __GNUC__ too.
  return "clang " __clang_version__;
#elif defined(__GNUC__)
  return "gcc " __VERSION__;
#else
  return "unknown";
#endif
}

std::string_view CompilerLabel() {
  static const std::string name = [] {
    std::string safe;
    for (const char c : CompilerName()) {
      // These three characters would end or escape the quoted label value.
      safe += c == '"' || c == '\\' || c == '\n' ? '_' : c;
    }
    return safe;
  }();
  return name;
}

}  // namespace

void MetricsRegistry::Histogram::Observe(double seconds) {
  std::size_t bucket = 0;
  // Bounds are inclusive, as `le` demands: 0.005 stops at index 3, while 12 passes all 14 bounds
  // and lands in the extra last slot, +Inf.
  while (bucket < Buckets.size() && seconds > Buckets[bucket]) {
    ++bucket;
  }
  counts[bucket].fetch_add(1, std::memory_order_relaxed);
  // Negative and NaN times add 0, since converting them to an unsigned integer is undefined; 0.25
  // adds 250000000.
  sumNanos.fetch_add(static_cast<std::uint64_t>(seconds > 0 ? seconds * 1e9 : 0), std::memory_order_relaxed);
}

MetricsRegistry::MetricsRegistry()
    : startSeconds_(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
              .count()) {
  // Slot 0 is taken before anything is counted, so RouteOf always has a fallback and its searches
  // start at 1.
  routes_[0].name = Other;
  routesUsed_.store(1, std::memory_order_release);
}

MetricsRegistry::Route& MetricsRegistry::RouteOf(std::string_view path, bool knownRoute) {
  if (!knownRoute) {
    return routes_[0];
  }
  // Pairs with the release store below: every slot under this count has its final name, so it can
  // be compared without the lock.
  std::size_t used = routesUsed_.load(std::memory_order_acquire);
  for (std::size_t i = 1; i < used; ++i) {
    if (routes_[i].name == path) {
      return routes_[i];
    }
  }
  std::lock_guard lock(claim_);
  // Another thread may have claimed the same path between the first search and the lock. Without
  // this second search one path could get two slots, and so two series with equal labels. Relaxed
  // is enough because slots are added only under claim_.
  used = routesUsed_.load(std::memory_order_relaxed);
  for (std::size_t i = 1; i < used; ++i) {
    if (routes_[i].name == path) {
      return routes_[i];
    }
  }
  // With 32 slots, 31 paths get a name of their own; later ones are counted under "other".
  if (used == routes_.size()) {
    return routes_[0];
  }
  // Copies the path, which is only a view, and must come before the store that publishes the slot.
  routes_[used].name.assign(path);
  routesUsed_.store(used + 1, std::memory_order_release);
  return routes_[used];
}

void MetricsRegistry::CountRequest(std::string_view path, bool knownRoute, int status, double seconds) {
  Route& route = RouteOf(path, knownRoute);
  const int statusClass = status / 100;
  // A status outside 100 to 599 is left out of the classes but still counts in the latency
  // histogram.
  if (statusClass >= 1 && statusClass <= 5) {
    route.byClass[static_cast<std::size_t>(statusClass - 1)].fetch_add(1, std::memory_order_relaxed);
  }
  route.latency.Observe(seconds);
  // A 429 on a path other than register counts as a sign-in refusal, so a new route that answers
  // 429 needs its own case here.
  if (status == 429) {
    // The attempt limits of sign-in and of register are the only 429s.
    (path == "/v1/register" ? registerRefusals_ : signInRefusals_).fetch_add(1, std::memory_order_relaxed);
  }
}

void MetricsRegistry::CountDatabase(DatabaseWork work, double seconds) {
  // The enum's order is the index: Read is 0 and Write is 1, and Render reads them by these
  // numbers. The database errors work the same way.
  database_[static_cast<std::size_t>(work)].Observe(seconds);
}

void MetricsRegistry::CountDatabaseError(DatabaseError error) {
  databaseErrors_[static_cast<std::size_t>(error)].fetch_add(1, std::memory_order_relaxed);
}

// Render reads source_ without a lock, so setting it during a scrape would be a data race.
void MetricsRegistry::SetSnapshotSource(std::function<MetricsSnapshot()> source) { source_ = std::move(source); }

namespace {

// The series of one histogram under `name`, with one fixed label before `le`.
template <class Counts>
void HistogramSamples(std::string& out, std::string_view name, Label label, const Counts& counts,
                      std::uint64_t sumNanos) {
  const auto& bounds = BucketLabels();
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i <= bounds.size(); ++i) {
    // Slots are stored singly but shown as running totals: counts of 2, 1, 0 come out as 2, 3, 3.
    // The loop runs one past the bounds to take in +Inf.
    cumulative += counts[i].load(std::memory_order_relaxed);
    const std::string_view bound = i < bounds.size() ? std::string_view(bounds[i]) : std::string_view("+Inf");
    Sample(out, name, "_bucket", {label, {"le", bound}}, cumulative);
  }
  Sample(out, name, "_sum", {label}, static_cast<double>(sumNanos) / 1e9);
  // Reuses the running total instead of loading again, so _count equals the +Inf bucket even while
  // requests are being counted.
  Sample(out, name, "_count", {label}, cumulative);
}

}  // namespace

void MetricsRegistry::Render(std::string& out) const {
  out.clear();
  // Taken once, so the refused connections agree in both series that show them. Without a source
  // the levels are 0 and no pool is listed.
  const MetricsSnapshot snapshot = source_ ? source_() : MetricsSnapshot{};
  // Loaded once, so both route metrics list the same routes even if a slot is claimed meanwhile.
  const std::size_t used = routesUsed_.load(std::memory_order_acquire);

  Header(out, "vornik_http_requests_total", "counter", "Requests answered, by route and status class.");
  for (std::size_t r = 0; r < used; ++r) {
    for (std::size_t c = 0; c < Classes.size(); ++c) {
      Sample(out, "vornik_http_requests_total", "", {{"route", routes_[r].name}, {"status", Classes[c]}},
             routes_[r].byClass[c].load(std::memory_order_relaxed));
    }
  }
  Header(out, "vornik_http_request_duration_seconds", "histogram",
         "Time from a request's last header byte to its answer, by route.");
  for (std::size_t r = 0; r < used; ++r) {
    HistogramSamples(out, "vornik_http_request_duration_seconds", {"route", routes_[r].name}, routes_[r].latency.counts,
                     routes_[r].latency.sumNanos.load(std::memory_order_relaxed));
  }
  Header(out, "vornik_http_requests_in_flight", "gauge", "Requests read in part or whole and not yet answered.");
  Sample(out, "vornik_http_requests_in_flight", "", {}, std::uint64_t{snapshot.requestsInFlight});
  Header(out, "vornik_http_connections_open", "gauge", "Open client connections.");
  Sample(out, "vornik_http_connections_open", "", {}, std::uint64_t{snapshot.connectionsOpen});
  Header(out, "vornik_http_connections_refused_total", "counter", "Connections refused past the connection cap.");
  Sample(out, "vornik_http_connections_refused_total", "", {}, snapshot.connectionsRefused);
  Header(out, "vornik_body_budget_bytes", "gauge", "Bytes of request bodies held, charged to the shared budget.");
  Sample(out, "vornik_body_budget_bytes", "", {}, std::uint64_t{snapshot.bodyBudgetBytes});
  Header(out, "vornik_body_budget_limit_bytes", "gauge", "The shared budget of request bodies.");
  Sample(out, "vornik_body_budget_limit_bytes", "", {}, std::uint64_t{snapshot.bodyBudgetLimitBytes});
  Header(out, "vornik_answer_budget_bytes", "gauge", "Bytes of answers made and not yet taken by their clients.");
  Sample(out, "vornik_answer_budget_bytes", "", {}, std::uint64_t{snapshot.answerBudgetBytes});
  Header(out, "vornik_answer_budget_limit_bytes", "gauge", "The shared budget of answers.");
  Sample(out, "vornik_answer_budget_limit_bytes", "", {}, std::uint64_t{snapshot.answerBudgetLimitBytes});

  Header(out, "vornik_pool_queued_tasks", "gauge", "Requests waiting for a thread of a worker pool.");
  for (const auto& pool : snapshot.pools) {
    Sample(out, "vornik_pool_queued_tasks", "", {{"pool", pool.name}}, std::uint64_t{pool.queued});
  }
  Header(out, "vornik_pool_threads", "gauge", "Threads of a worker pool.");
  for (const auto& pool : snapshot.pools) {
    Sample(out, "vornik_pool_threads", "", {{"pool", pool.name}}, std::uint64_t{pool.threads});
  }
  Header(out, "vornik_refusals_total", "counter", "Requests and connections refused by a limit, by the limit.");
  Sample(out, "vornik_refusals_total", "", {{"kind", "connections"}}, snapshot.connectionsRefused);
  Sample(out, "vornik_refusals_total", "", {{"kind", "body_budget"}}, snapshot.bodyBudgetRefusals);
  Sample(out, "vornik_refusals_total", "", {{"kind", "answer_budget"}}, snapshot.answerBudgetRefusals);
  for (const auto& pool : snapshot.pools) {
    // A pool named "read" gives "read_queue". Label holds only a view, so the string has to live
    // through the call.
    const std::string kind = std::string(pool.name) + "_queue";
    Sample(out, "vornik_refusals_total", "", {{"kind", kind}}, pool.refused);
  }
  Sample(out, "vornik_refusals_total", "", {{"kind", "sign_in_attempts"}},
         signInRefusals_.load(std::memory_order_relaxed));
  Sample(out, "vornik_refusals_total", "", {{"kind", "registrations"}},
         registerRefusals_.load(std::memory_order_relaxed));

  Header(out, "vornik_db_operation_duration_seconds", "histogram", "Time of one operation at the database.");
  HistogramSamples(out, "vornik_db_operation_duration_seconds", {"kind", "read"}, database_[0].counts,
                   database_[0].sumNanos.load(std::memory_order_relaxed));
  HistogramSamples(out, "vornik_db_operation_duration_seconds", {"kind", "write"}, database_[1].counts,
                   database_[1].sumNanos.load(std::memory_order_relaxed));
  Header(out, "vornik_db_errors_total", "counter",
         "Database failures: unavailable (nothing applied) and outcome_unknown (a commit cut off).");
  Sample(out, "vornik_db_errors_total", "", {{"kind", "unavailable"}},
         databaseErrors_[0].load(std::memory_order_relaxed));
  Sample(out, "vornik_db_errors_total", "", {{"kind", "outcome_unknown"}},
         databaseErrors_[1].load(std::memory_order_relaxed));

  Header(out, "vornik_draining", "gauge", "1 while the server drains before it stops.");
  Sample(out, "vornik_draining", "", {}, std::uint64_t{snapshot.draining ? 1u : 0u});
  Header(out, "vornik_start_time_seconds", "gauge", "When the server started, in seconds since the Unix epoch.");
  Sample(out, "vornik_start_time_seconds", "", {}, static_cast<std::uint64_t>(startSeconds_));
  Header(out, "vornik_build_info", "gauge", "The build of this server; the value is always 1.");
  out += "vornik_build_info{version=\"" VORNIK_VERSION "\",compiler=\"";
  out += CompilerLabel();
  out += "\"} 1\n";
}

// Starts with an empty buffer on each call; the other overload lets a caller reuse one.
std::string MetricsRegistry::Render() const {
  std::string out;
  Render(out);
  return out;
}

}  // namespace vornik::cloud

// The parts of vornik-server's operation that need no process: the metrics and their
// text, the request log line, the graceful stop's steps, the service-manager message,
// and where the metrics are served.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cloud/server/DrainController.h"
#include "cloud/server/MetricsRegistry.h"
#include "cloud/server/RequestLogLine.h"
#include "cloud/server/ServerOptions.h"
#include "cloud/server/SystemdNotify.h"
#include "Exposition.h"
#include "NotifyListener.h"
#include "TestSupport.h"

namespace vornik::cloud {
namespace {

using testing::ParseExposition;
using testing::SampleValue;

// Feeds seven requests through CountRequest and reads them back from the rendered text. The bool
// says whether the path is a route the server knows; with false the request is counted under
// "other", so client-made paths can't add series.
TEST(MetricsRegistry, CountsRequestsByRouteAndClassIntoCumulativeBuckets) {
  MetricsRegistry metrics;
  metrics.CountRequest("/v1/objects/store", true, 200, 0.0004);
  metrics.CountRequest("/v1/objects/store", true, 200, 0.003);
  metrics.CountRequest("/v1/objects/store", true, 503, 20.0);
  metrics.CountRequest("/v1/sign-in", true, 429, 0.001);
  metrics.CountRequest("/v1/register", true, 429, 0.001);
  metrics.CountRequest("/v1/register", true, 429, 0.001);
  metrics.CountRequest("/admin/../etc/passwd", false, 404, 0.0001);
  const auto samples = ParseExposition(metrics.Render());

  const auto requests = [&](const std::string& route, const std::string& status) {
    return SampleValue(samples, "vornik_http_requests_total", {{"route", route}, {"status", status}});
  };
  EXPECT_EQ(requests("/v1/objects/store", "2xx"), 2);
  EXPECT_EQ(requests("/v1/objects/store", "5xx"), 1);
  EXPECT_EQ(requests("/v1/objects/store", "4xx"), 0);
  EXPECT_EQ(requests("/v1/sign-in", "4xx"), 1);
  EXPECT_EQ(requests("other", "4xx"), 1);
  // Walks the labels of the whole output, not just the request counter, so a raw path that reached
  // another metric family would fail here too.
  for (const auto& sample : samples) {
    for (const auto& [label, value] : sample.labels) {
      EXPECT_EQ(value.find("passwd"), std::string::npos) << sample.name << " holds what a client sent";
    }
  }
  const auto bucket = [&](const std::string& le) {
    return SampleValue(samples, "vornik_http_request_duration_seconds_bucket",
                       {{"route", "/v1/objects/store"}, {"le", le}});
  };
  EXPECT_EQ(bucket("0.0005"), 1);  // 0.4 ms
  EXPECT_EQ(bucket("0.005"), 2);   // and 3 ms
  // 20 s lies past this 10 s bound, so the count stays at the two fast requests, and the slow one
  // shows up only in +Inf and in the count below.
  EXPECT_EQ(bucket("10"), 2);
  EXPECT_EQ(bucket("+Inf"), 3);  // and 20 s
  EXPECT_EQ(SampleValue(samples, "vornik_http_request_duration_seconds_count", {{"route", "/v1/objects/store"}}), 3);
  // 0.0004 + 0.003 + 20.0 = 20.0034, compared with a tolerance because the sum is built from
  // binary fractions.
  EXPECT_NEAR(SampleValue(samples, "vornik_http_request_duration_seconds_sum", {{"route", "/v1/objects/store"}}),
              20.0034, 1e-6);
  // A 429 adds to the refusals as well as to the route's 4xx count, and the route picks the kind:
  // one sign-in refusal gives sign_in_attempts 1, two registration refusals give registrations 2.
  EXPECT_EQ(SampleValue(samples, "vornik_refusals_total", {{"kind", "sign_in_attempts"}}), 1);
  EXPECT_EQ(SampleValue(samples, "vornik_refusals_total", {{"kind", "registrations"}}), 2);
}

TEST(MetricsRegistry, RoutesPastTheSlotsCountAsOther) {
  MetricsRegistry metrics;
  // Routes take slots in order of arrival, so /route/0 is sure of its own. The 6 expected below
  // doesn't depend on MaxRoutes: MaxRoutes + 5 routes less the MaxRoutes - 1 slots beside "other"
  // leaves 6.
  for (std::size_t i = 0; i < MetricsRegistry::MaxRoutes + 5; ++i) {
    metrics.CountRequest("/route/" + std::to_string(i), true, 200, 0.001);
  }
  const auto samples = ParseExposition(metrics.Render());
  EXPECT_EQ(SampleValue(samples, "vornik_http_requests_total", {{"route", "/route/0"}, {"status", "2xx"}}), 1);
  // Slot 0 is "other": 31 routes got their own, the last 6 went there.
  EXPECT_EQ(SampleValue(samples, "vornik_http_requests_total", {{"route", "other"}, {"status", "2xx"}}), 6);
}

// Render joins two sources here: values pulled from the snapshot callback when the text is made,
// and values pushed in by the CountDatabase calls.
TEST(MetricsRegistry, ShowsTheSnapshotDatabaseTimesAndErrors) {
  MetricsRegistry metrics;
  MetricsSnapshot snapshot;
  snapshot.connectionsOpen = 64;
  snapshot.connectionsRefused = 3;
  snapshot.bodyBudgetBytes = 1234;
  // Of the numbers, the first after the name is the queue length and the last the refusals: for
  // hashing, 16 appears as queued tasks and 9 as the hashing_queue refusals.
  snapshot.pools = {{"read", 7, 2, 1}, {"hashing", 16, 2, 9}};
  snapshot.draining = true;
  // The lambda refers to the local snapshot, so that has to outlive the last Render.
  metrics.SetSnapshotSource([&] { return snapshot; });
  metrics.CountDatabase(MetricsRegistry::DatabaseWork::Write, 0.002);
  metrics.CountDatabase(MetricsRegistry::DatabaseWork::Read, 0.00001);
  metrics.CountDatabaseError(MetricsRegistry::DatabaseError::OutcomeUnknown);
  const auto samples = ParseExposition(metrics.Render());
  EXPECT_EQ(SampleValue(samples, "vornik_http_connections_open"), 64);
  // Refused connections come from the snapshot, yet share the refusals family with those
  // CountRequest derives from a 429.
  EXPECT_EQ(SampleValue(samples, "vornik_refusals_total", {{"kind", "connections"}}), 3);
  EXPECT_EQ(SampleValue(samples, "vornik_body_budget_bytes"), 1234);
  EXPECT_EQ(SampleValue(samples, "vornik_pool_queued_tasks", {{"pool", "hashing"}}), 16);
  EXPECT_EQ(SampleValue(samples, "vornik_refusals_total", {{"kind", "hashing_queue"}}), 9);
  EXPECT_EQ(SampleValue(samples, "vornik_draining"), 1);
  EXPECT_EQ(SampleValue(samples, "vornik_db_operation_duration_seconds_count", {{"kind", "write"}}), 1);
  // The write took 2 ms, so the 1 ms bucket stays empty, while the 10 µs read already falls in the
  // 0.5 ms one.
  EXPECT_EQ(SampleValue(samples, "vornik_db_operation_duration_seconds_bucket", {{"kind", "write"}, {"le", "0.001"}}),
            0);
  EXPECT_EQ(SampleValue(samples, "vornik_db_operation_duration_seconds_bucket", {{"kind", "read"}, {"le", "0.0005"}}),
            1);
  EXPECT_EQ(SampleValue(samples, "vornik_db_errors_total", {{"kind", "outcome_unknown"}}), 1);
  EXPECT_EQ(SampleValue(samples, "vornik_db_errors_total", {{"kind", "unavailable"}}), 0);
  // The version is spelled out here and in the process test, so a change of the reported version
  // has to be made in both.
  EXPECT_EQ(SampleValue(samples, "vornik_build_info", {{"version", "0.1.0"}}), 1);
}

// The other tests rely on ParseExposition to notice malformed output, so its strictness is tested
// itself.
TEST(Exposition, TheParserRefusesWhatAScraperWould) {
  // In order: a sample without a TYPE line, an unclosed label block, an unquoted label value, a
  // value that is no number, a last line without its newline, and cumulative buckets that fall
  // from 5 to 4.
  const char* broken[] = {
      "no_type 1\n",
      "# TYPE x counter\nx{a=\"1\" 1\n",
      "# TYPE x counter\nx{a=1} 1\n",
      "# TYPE x counter\nx one\n",
      "# TYPE x counter\nx 1",
      "# TYPE x histogram\nx_bucket{le=\"1\"} 5\nx_bucket{le=\"+Inf\"} 4\n",
  };
  for (const char* text : broken) {
    EXPECT_THROW(ParseExposition(text), std::runtime_error) << text;
  }
  // An escaped quote inside a label value is valid, so the parser must not take it for the end of
  // the value.
  EXPECT_NO_THROW(ParseExposition("# TYPE x counter\nx{a=\"q\\\"uote\"} 1\n"));
}

struct LogCase {
  const char* name;
  RequestLogRecord record;
  // The complete text AppendRequestLogLine writes in this format: it holds neither the time nor
  // the request id, which are written only in the JSON form.
  std::string readable;
  nlohmann::json json;  // the JSON line's members other than time
};

TEST(RequestLogLine, TableOfLines) {
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'798'956'793'123));
  const LogCase cases[] = {
      {"store",
       {when, "POST", "/v1/objects/store", 200, 0.414, "ab-1"},
       "request POST /v1/objects/store 200 0.41ms",
       {{"method", "POST"},
        {"route", "/v1/objects/store"},
        {"status", 200},
        {"duration_ms", 0.41},
        {"request_id", "ab-1"}}},
      {"nothing read",
       {when, "-", "-", 400, std::nullopt, "ab-2"},
       "request - - 400 -",
       {{"method", "-"}, {"route", "-"}, {"status", 400}, {"duration_ms", nullptr}, {"request_id", "ab-2"}}},
      {"quotes and controls",
       {when, "GET", "/a\"b\\c\nd\x7f\xc3\xa9", 404, 1.0, "ab-3"},
       "request GET /a\"b\\c?d?\xc3\xa9 404 1.00ms",
       {{"method", "GET"}, {"route", "/a\"b\\c?d???"}, {"status", 404}, {"duration_ms", 1.0}, {"request_id", "ab-3"}}},
  };
  for (const auto& c : cases) {
    std::string readable;
    AppendRequestLogLine(LogFormat::Readable, c.record, readable);
    EXPECT_EQ(readable, c.readable) << c.name;
    std::string line;
    AppendRequestLogLine(LogFormat::Json, c.record, line);
    // One record has to stay one line, and the function adds no line end of its own, so that is
    // left to its caller.
    EXPECT_EQ(line.find('\n'), std::string::npos) << c.name;
    // With exceptions off, bad JSON gives a value that is not an object, so the assertion below
    // can print the offending line.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << c.name << ": " << line;
    EXPECT_EQ(parsed.value("time", ""), "2027-01-03T06:13:13.123Z") << c.name;
    // Time is checked apart and removed so that the remaining members can be compared as a whole;
    // an extra or missing member then fails too.
    parsed.erase("time");
    EXPECT_EQ(parsed, c.json) << c.name << ": " << line;
  }
  // A route longer than 200 characters is cut: of these 300, 200 remain, followed by three dots.
  std::string longPath(300, 'a');
  std::string line;
  AppendRequestLogLine(LogFormat::Json, {when, "GET", longPath, 404, 1.0, "x"}, line);
  EXPECT_EQ(nlohmann::json::parse(line)["route"], std::string(200, 'a') + "...");
}

TEST(RequestLogLine, ServerLinesBecomeJsonMessagesThatKeepTheirText) {
  // Unlike a request's route, a message keeps its newline and its \xc3\xa4, since JSON escaping
  // restores them on parsing. Only the stray \xff, which is not valid UTF-8, is replaced, by
  // U+FFFD (\xef\xbf\xbd).
  const auto line =
      JsonMessageLine(std::chrono::system_clock::time_point{}, "store unavailable: \"disk\" voll\n\xc3\xa4 \xff");
  const auto parsed = nlohmann::json::parse(line, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << line;
  EXPECT_EQ(parsed["time"], "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(parsed["message"], "store unavailable: \"disk\" voll\n\xc3\xa4 \xef\xbf\xbd");
}

// A target that records the drain's steps and whose requests finish when told.
struct RecordingTarget {
  std::vector<std::string> steps;
  std::size_t inFlight = 0;

  // The callbacks hold this object's address, so it must stay in place and outlive the controller.
  // The third one is read afresh at each call, which lets a test change inFlight during the run.
  DrainController::Target Target() {
    return {[this] { steps.push_back("drain"); }, [this] { steps.push_back("stop accepting"); },
            [this] { return inFlight; }, [this] { steps.push_back("stop"); }};
  }
};

struct DrainCase {
  const char* name;
  std::size_t inFlight;
  int signalAtWait;  // the wait (1, 2, ...) in which a second signal comes; 0: none
  int finishAtWait;  // the wait after which the requests in flight are answered; 0: never
  std::vector<std::string> steps;
  bool forced;
  // Requests still in flight when the server stopped, whether its time ran out or a second signal
  // came.
  std::size_t cut;
};

// The drain is a single wait: a signal in wait 1 skips "stop accepting", one in wait 2 comes after
// it. Waiting for requests takes several short waits, or "finish in time" could never see its
// count drop to 0 in wait 3. Outlasting the stop time cuts requests off without counting as
// forced.
TEST(DrainController, TableOfStops) {
  const std::vector<std::string> all{"drain", "stop accepting", "stop"};
  const DrainCase cases[] = {
      {"idle", 0, 0, 0, all, false, 0},
      {"requests finish in time", 3, 0, 3, all, false, 0},
      {"requests outlast the stop time", 2, 0, 0, all, false, 2},
      {"second signal while draining", 1, 1, 0, {"drain", "stop"}, true, 1},
      {"second signal while waiting for requests", 1, 2, 0, all, true, 1},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    target.inFlight = c.inFlight;
    std::vector<std::string> log;
    // The first duration is the drain's, the second the most time given to requests in flight
    // after it.
    DrainController controller({std::chrono::milliseconds(30), std::chrono::milliseconds(200)}, target.Target(),
                               [&log](std::string_view line) { log.emplace_back(line); });
    int waits = 0;
    // Stands in for waiting on a signal: true means a second one came, false that the timeout
    // passed.
    const auto outcome = controller.Run([&](std::chrono::milliseconds timeout) {
      ++waits;
      if (waits == c.signalAtWait) {
        return true;
      }
      if (waits == c.finishAtWait) {
        target.inFlight = 0;
      }
      std::this_thread::sleep_for(timeout);  // the real wait: no signal came within it
      return false;
    });
    EXPECT_EQ(target.steps, c.steps) << c.name;
    EXPECT_EQ(outcome.forced, c.forced) << c.name;
    EXPECT_EQ(outcome.cut, c.cut) << c.name;
    // Has to be an assertion that ends the test, since front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(log.empty()) << c.name;
    EXPECT_EQ(log.front().rfind("draining:", 0), 0u) << c.name;
    // The closing line depends on whether requests were cut, not on whether the stop was forced.
    EXPECT_NE(log.back().find(c.cut > 0 ? "cut off" : "every request in flight was answered"), std::string::npos)
        << c.name << ": " << log.back();
  }
}

TEST(SystemdNotify, SendsOneDatagramToAPathOrAnAbstractSocket) {
  testing::TempDir dir;
  // The "@" marks a name in Linux's abstract namespace, which has no file in the temporary
  // directory to keep it apart from others. The process id keeps test runs side by side from
  // claiming the same name.
  const std::string abstract = "@vornik-notify-test-" + std::to_string(getpid());
  for (const std::string& where : {dir.File("notify"), abstract}) {
    testing::NotifyListener listener(where);
    const SystemdNotify notify(where);
    ASSERT_TRUE(notify.Enabled());
    EXPECT_TRUE(notify.Send("READY=1").Ok()) << where;
    EXPECT_TRUE(notify.Send("STOPPING=1").Ok()) << where;
    // Both messages are sent before either is read. Datagrams keep their bounds, so each read must
    // give exactly one message, in the order sent.
    EXPECT_EQ(listener.Next(std::chrono::seconds(10)), "READY=1") << where;
    EXPECT_EQ(listener.Next(std::chrono::seconds(10)), "STOPPING=1") << where;
  }
}

TEST(SystemdNotify, NoSocketDropsAndABadOneSaysWhy) {
  // An empty path means that no service manager asked for messages: Send drops them and still
  // reports success, so callers need no check first.
  EXPECT_FALSE(SystemdNotify("").Enabled());
  EXPECT_TRUE(SystemdNotify("").Send("READY=1").Ok());
  testing::TempDir dir;
  const auto nobody = SystemdNotify(dir.File("nobody-listens")).Send("READY=1");
  ASSERT_FALSE(nobody.Ok());
  EXPECT_NE(nobody.Error().message.find("READY=1"), std::string::npos) << nobody.Error().message;
  const auto relative = SystemdNotify("relative/path").Send("READY=1");
  ASSERT_FALSE(relative.Ok());
  EXPECT_NE(relative.Error().message.find("NOTIFY_SOCKET"), std::string::npos) << relative.Error().message;
  // At 201 characters the path can't fit a Unix socket address, which holds about a hundred bytes,
  // so Send has to report an error.
  EXPECT_FALSE(SystemdNotify("/" + std::string(200, 'x')).Send("READY=1").Ok());
}

struct PlacementCase {
  const char* name;
  std::string listen;
  std::string metricsListen;
  bool allowPlain;
  // PlaceMetrics returns an error; the columns after this one are then not compared.
  bool refused;
  bool onMain;
  bool own;
  std::string address;
  int port;
};

TEST(PlaceMetrics, TableOfPlacements) {
  // Left empty, the option puts metrics on the main listener only if that is on loopback;
  // elsewhere they are served nowhere until "main" asks for it. An own listener off loopback needs
  // allowPlain. Brackets around an IPv6 address are removed, port 0 is accepted, and 65536 is one
  // past the largest port.
  const PlacementCase cases[] = {
      {"default on loopback", "127.0.0.1", "", false, false, true, false, "", 0},
      {"default off loopback", "10.0.0.5", "", true, false, false, false, "", 0},
      {"main", "10.0.0.5", "main", true, false, true, false, "", 0},
      {"off", "127.0.0.1", "off", false, false, false, false, "", 0},
      {"own loopback", "10.0.0.5", "127.0.0.1:9380", true, false, false, true, "127.0.0.1", 9380},
      {"own ipv6 loopback", "127.0.0.1", "[::1]:0", false, false, false, true, "::1", 0},
      {"own public needs plain http", "127.0.0.1", "0.0.0.0:9380", false, true, false, false, "", 0},
      {"own public allowed", "127.0.0.1", "0.0.0.0:9380", true, false, false, true, "0.0.0.0", 9380},
      {"no port", "127.0.0.1", "127.0.0.1", false, true, false, false, "", 0},
      {"port too large", "127.0.0.1", "127.0.0.1:65536", false, true, false, false, "", 0},
      {"port not a number", "127.0.0.1", "127.0.0.1:http", false, true, false, false, "", 0},
      {"no address", "127.0.0.1", ":9380", false, true, false, false, "", 0},
  };
  for (const auto& c : cases) {
    ServerOptions options;
    options.listen = c.listen;
    options.metricsListen = c.metricsListen;
    options.allowPlainHttp = c.allowPlain;
    const auto placed = PlaceMetrics(options);
    // Ends the test on a mismatch, because the lines below read either the error or the placement,
    // and only one of them exists.
    ASSERT_EQ(!placed, c.refused) << c.name;
    if (c.refused) {
      EXPECT_NE(placed.Error().message.find("--metrics-listen"), std::string::npos) << c.name;
      continue;
    }
    EXPECT_EQ(placed->onMain, c.onMain) << c.name;
    EXPECT_EQ(placed->ownListener, c.own) << c.name;
    EXPECT_EQ(placed->address, c.address) << c.name;
    EXPECT_EQ(placed->port, c.port) << c.name;
  }
}

}  // namespace
}  // namespace vornik::cloud
